#pragma once
// The simulated server's account model: the passports bound to each phone, the safety-check
// result of each passport and its login history, each answering its request (13 with 14,
// 50 with 51, an incremental 107 with 108).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

struct SimPassport
{
    std::string name;
    int state = 0; // 0 usable, 1 to be bound again
    bool current = false;
    bool securityKey = false;
    bool gameLock = false;
};

struct SimExam
{
    int errcode = 0;
    // logonLock, idCardStatus, secKey, secQuestion, pwdLevel, vip, accountLevel
    int values[7] = {};
    std::string secPhone;
    std::string secEmail;
};

struct SimLoginRecord
{
    int channel = 0;
    std::string ip;
    std::string server;
    uint32_t time = 0;
    int device = 0;
    std::string model;
};

class SimAccounts
{
public:
    void AddPassport(const std::string& phone, const SimPassport& passport) { m_Passports[phone].push_back(passport); }
    void ClearPassports(const std::string& phone) { m_Passports.erase(phone); }
    void SetExam(const std::string& passport, const SimExam& exam) { m_Exams[passport] = exam; }
    void AddRecord(const std::string& passport, const SimLoginRecord& record) { m_Records[passport].push_back(record); }

    // The reply frames of a request from the login of phone (empty when none is logged in);
    // false when the model has no answer for the id.
    bool Answer(uint16_t id, const std::string& payload, const std::string& phone, std::vector<SimFrame>& out) const;

    // A script line of the model ("passport", "exam", "record" or "taken"); false when malformed.
    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsModelLine(const std::string& word)
    {
        return word == "passport" || word == "exam" || word == "record" || word == "taken";
    }

    // ---- Binding and unbinding (SimBinding.cpp) ----
    // The replies and pushes of a bind or unbind request from the login of phone, whose SMS
    // code smsCode the code checks compare with; false when the id is not one of them.
    bool AnswerBinding(uint16_t id, const std::string& payload, const std::string& phone, const std::string& smsCode,
                       std::vector<SimFrame>& out);
    // A passport bound to another phone: binding it answers 13 with holder as its text.
    void SetTaken(const std::string& passport, const std::string& holder) { m_Taken[passport] = holder; }
    const std::vector<SimPassport>* Passports(const std::string& phone) const;

private:
    // A latest-login query (107 of record type 1): the newest login of the passport, or none.
    void AnswerLatestLogin(const std::string& passport, std::vector<SimFrame>& out) const;
    std::map<std::string, std::vector<SimPassport>> m_Passports;
    std::map<std::string, SimExam> m_Exams;
    std::map<std::string, std::vector<SimLoginRecord>> m_Records;
    std::map<std::string, std::string> m_Taken;
    // Per phone: the passport whose binding or unbinding waits for its SMS code.
    std::map<std::string, std::string> m_PendingBind;
    std::map<std::string, std::string> m_PendingUnbind;
};

} // namespace AppServerSim

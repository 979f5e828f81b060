#pragma once
// The passports bound to the current login, in bind-time order, and the name of the current
// (default) one. The passport handlers change it and publish it whole to the behaviours.
#include <memory>
#include <string>
#include <vector>

class MsgPassportInfo;

namespace LogicCpp
{

class PassportMgr
{
public:
    PassportMgr();
    ~PassportMgr();

    void ClearInfo();
    void AddInfo(const MsgPassportInfo& info);
    // By bind time, earliest first.
    void Sort();
    // Replaces the first record with the same name; adds nothing.
    void ModifyInfo(const MsgPassportInfo& info);
    // Removes the first record with the name.
    void DelInfo(const std::string& name);
    // Bridge id 104: the whole list.
    void ReflashPassportList();
    bool IsExistAndValid(const std::string& name) const;
    const char* GetCurrPassport() const { return m_CurrPassport.c_str(); }
    void SetCurrPassport(std::string name) { m_CurrPassport = std::move(name); }

    size_t Count() const { return m_Passports.size(); }
    const MsgPassportInfo& At(size_t index) const { return *m_Passports[index]; }

    // The record's state as the server sent it. A value this build's schema does not declare
    // is kept by the parser as an unknown field and would read as "valid"; it is taken from
    // there instead, so an unknown state never passes as a usable passport.
    static int StateOf(const MsgPassportInfo& info);

private:
    std::vector<std::unique_ptr<MsgPassportInfo>> m_Passports;
    std::string m_CurrPassport;
};

} // namespace LogicCpp

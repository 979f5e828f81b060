// One passport's last safety-check result: what the server reported, the pass/fail flags and
// counts derived from it, and its file in the passport's folder of the current login.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <cstdint>
#include <memory>
#include <string>

namespace AppLogic::MainScene::AppSafetyCheck
{
class PassportExamData
{
public:
    // Recomputes the flags and counts from the server's values.
    void ProcessData();
    // Writes the record to its file; nothing without a login or a passport name.
    void SaveFile() const;
    // The passport's stored record; null without a login, a name or a readable file.
    static std::shared_ptr<PassportExamData> LoadFromFile(const std::string& passport);
    // A record from a file's root (the fuzz target's entry); null for no root.
    static std::shared_ptr<PassportExamData> ReadDocument(const XMLParse::XMLTagPtr& root, const std::string& passport);
    // The passport's folder and file for the current login; empty without a login.
    static std::string FolderOf(const std::string& passport);
    static std::string FileOf(const std::string& passport);

    std::string passport;
    std::string secPhone;
    std::string secEmail;
    std::string checkTime; // whole UTC seconds since 1970, decimal
    int32_t logonLock = 0;
    int32_t idCardStatus = 0;
    int32_t secKey = 0;
    int32_t secQuestion = 0;
    int32_t pwdLevel = 0;
    int32_t vip = 0; // in memory only
    int32_t accountLevel = 0;
    int32_t failCount = 0;
    int32_t riskCount = 0;
    bool logonLockOn = false;
    bool idCardBound = false;
    bool secKeyBound = false;
    bool secQuestionSet = false;
    bool pwdStrong = false;
    bool phoneBound = false;
    bool emailBound = false;
    bool needCheckAgain = false;

    // The root shared with the login records of the same folder.
    static constexpr const char* kRootName = "PassportRecord";
    static constexpr const char* kFileName = "SafetyCheck.xml";
    static constexpr const char* kCheckTimeName = "CheckTime";
};
} // namespace AppLogic::MainScene::AppSafetyCheck

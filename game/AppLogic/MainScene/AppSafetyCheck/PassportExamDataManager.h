// The last safety-check result of every passport, cached by name and read from its file on
// first use, and the rules that say when a passport must be checked again. Reached through
// Singleton<PassportExamDataManager>.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgPassportExamS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::AppSafetyCheck
{
class PassportExamData;

class PassportExamDataManager
{
public:
    // The cached record, else the stored one (then cached); null when there is neither.
    std::shared_ptr<PassportExamData> GetExamData(const std::string& passport);
    // True without a record, when marked, or from the local day after the check on.
    bool IsNeedCheck(const std::string& passport);
    // Marks an existing record and saves it; creates none.
    void SetNeedChecKAgain(const std::string& passport);
    // Stores a reply with error code 0 and broadcasts event 81; other replies are logged and
    // dropped.
    void SaveCheckResult(const NetMsg::MsgPassportExamS2C& reply);
    // Drops the cache; the files stay for a later login.
    void Clear() { m_Records.clear(); }

private:
    std::map<std::string, std::shared_ptr<PassportExamData>> m_Records;
};
} // namespace AppLogic::MainScene::AppSafetyCheck

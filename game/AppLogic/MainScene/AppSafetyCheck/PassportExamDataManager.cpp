#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"

#include "GameMessages.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"

#include <ctime>

namespace AppLogic::MainScene::AppSafetyCheck
{
namespace
{
// The local calendar day of a Unix second (days since 1970 in the zone's time then).
int64_t LocalDay(int64_t unixSeconds)
{
    const int64_t local = unixSeconds + Base::TimeStamp::LocalOffsetAt(unixSeconds);
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}
} // namespace

std::shared_ptr<PassportExamData> PassportExamDataManager::GetExamData(const std::string& passport)
{
    const auto found = m_Records.find(passport);
    if (found != m_Records.end())
        return found->second;
    std::shared_ptr<PassportExamData> record = PassportExamData::LoadFromFile(passport);
    if (record)
        m_Records[passport] = record;
    return record;
}

bool PassportExamDataManager::IsNeedCheck(const std::string& passport)
{
    const std::shared_ptr<PassportExamData> record = GetExamData(passport);
    if (!record || record->needCheckAgain)
        return true;
    int64_t checked = 0;
    if (!AccountStoreFile::ParseInt64(record->checkTime, checked))
        checked = 0;
    const int64_t now = Base::TimeStamp::GetUtcNowTimeStampLong();
    return LocalDay(checked) != LocalDay(now);
}

void PassportExamDataManager::SetNeedChecKAgain(const std::string& passport)
{
    const std::shared_ptr<PassportExamData> record = GetExamData(passport);
    if (!record || record->needCheckAgain)
        return;
    record->needCheckAgain = true;
    record->SaveFile();
}

void PassportExamDataManager::SaveCheckResult(const NetMsg::MsgPassportExamS2C& reply)
{
    const int32_t code = reply.returnValue ? reply.returnValue->errcode : 0;
    const std::string name = reply.passport.value_or(std::string());
    if (code != 0)
    {
        LogModule::Warn("safety check: the server refused the check of {0} with code {1}", name, code);
        return;
    }
    if (!PassportInfoMgr::IsBound(name))
    {
        LogModule::Warn("safety check: a result for a passport that is not bound is not kept");
        return;
    }
    std::shared_ptr<PassportExamData> record = GetExamData(name);
    if (!record)
    {
        record = std::make_shared<PassportExamData>();
        m_Records[name] = record;
    }
    record->passport = name;
    record->logonLock = reply.logonLock;
    record->idCardStatus = reply.idCardStatus;
    record->secKey = reply.secKey;
    record->secQuestion = reply.secQuestion;
    record->pwdLevel = reply.pwdLevel;
    record->vip = reply.vip;
    record->accountLevel = reply.accountLevel;
    record->secPhone = reply.secPhone.value_or(std::string());
    record->secEmail = reply.secEmail.value_or(std::string());
    record->needCheckAgain = false;
    record->checkTime = Base::TimeStamp::GetUtcNowTimeStamp();
    record->ProcessData();
    record->SaveFile();
    MessageHelper::Broadcast<std::string>(MessageName::SafetyCheckSaved, name);
}
} // namespace AppLogic::MainScene::AppSafetyCheck

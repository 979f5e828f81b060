#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"

#include "GameMessages.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::SafetyNotice
{
void SafetyNoticeData::LoadData()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const bool changed = account != m_LoadedAccount;
    m_LoadedAccount = account;
    if (!changed || account.empty())
    {
        LogModule::LogDebug("SafetyNoticeData: the notices held stay");
        return;
    }
    LogModule::LogDebug("SafetyNoticeData: the notices of a new login are loaded");
}

void SafetyNoticeData::OpenDialg(const std::string& payload)
{
    LogModule::LogDebug("SafetyNoticeData: foreground notice {0} has no notice to open", payload);
}

void SafetyNoticeData::JumpNoticeInfoDlg(const std::string& payload)
{
    LogModule::LogDebug("SafetyNoticeData: notice jump {0} has no notice to open", payload);
}

void SafetyNoticeData::AddLogFormCpp(const CppMsg::CppMsgStrInfo& info)
{
    LogModule::LogDebug("SafetyNoticeData: a security event of {0} strings is not kept", info.infos.size());
}

void SafetyNoticeData::AutoLogJumpAction()
{
    m_IsOnLine = true;
    // Taken out first: the action may set a new one.
    std::function<void()> action = std::move(m_PendingJumpAction);
    m_PendingJumpAction = nullptr;
    if (action)
        action();
}

int SafetyNoticeData::GetNewNoticesID(int&) const
{
    return 0;
}
} // namespace AppLogic::MainScene::SafetyNotice

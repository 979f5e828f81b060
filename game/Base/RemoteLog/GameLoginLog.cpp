/*
 * Gathers login text in a bounded trace and hands it, with an account name asked for at report
 * time, to the crash-report client.
 */
#include "game/Base/RemoteLog/GameLoginLog.h"

#include "game/Base/CrashReportClient.h"

namespace Base::RemoteLog
{
namespace
{
std::function<std::string()>& AccountSource()
{
    static std::function<std::string()> source;
    return source;
}
} // namespace

void GameLoginLog::SetAccountSource(std::function<std::string()> source)
{
    AccountSource() = std::move(source);
}

void GameLoginLog::AddLogInfo(const std::string& text)
{
    // The size is tested before appending, so one long text can carry the trace past kLimit.
    if (m_Text.size() <= kLimit)
        m_Text += text;
}

void GameLoginLog::ReportLog()
{
    if (m_Text.empty())
        return;
    const std::string account = AccountSource() ? AccountSource()() : std::string();
    m_Text += "\naccount: " + account;
    CrashReportClient::ReportException(kReportName, kReportReason, m_Text);
    m_Text.clear();
}
} // namespace Base::RemoteLog

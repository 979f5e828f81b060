/*
 * Forwards a non-empty text to the crash-report client, with kReportName as the reason too.
 */
#include "game/Base/RemoteLog/RemoteLog.h"

#include "game/Base/CrashReportClient.h"

namespace Base::RemoteLog
{
void RemoteLog::Report(const std::string& text)
{
    if (!text.empty())
        CrashReportClient::ReportException(kReportName, kReportName, text);
}
} // namespace Base::RemoteLog

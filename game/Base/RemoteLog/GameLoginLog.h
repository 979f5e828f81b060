#pragma once
// A bounded trace of the game-server login, collected while the login runs so that a failed
// login can be reported as one text.
#include <functional>
#include <string>

namespace Base::RemoteLog
{
class GameLoginLog
{
public:
    static constexpr size_t kLimit = 1024;
    static constexpr const char* kReportName = "GameLoginLog";
    static constexpr const char* kReportReason = "game server login failed";

    // Appended while the trace holds at most kLimit characters; later lines are dropped.
    void AddLogInfo(const std::string& text);
    void ClearLogInfo() { m_Text.clear(); }
    const std::string& Text() const { return m_Text; }
    // Sends the trace with the current passport's name in one report and clears it; nothing
    // for an empty trace.
    void ReportLog();

    // The current passport's name (the empty text when there is none); the passport manager
    // installs it.
    static void SetAccountSource(std::function<std::string()> source);

private:
    std::string m_Text;
};
} // namespace Base::RemoteLog

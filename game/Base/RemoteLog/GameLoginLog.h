#pragma once
// A bounded trace of the game-server login, collected while the login runs so that a failed
// login can be reported as one text.
#include <string>

namespace Base::RemoteLog
{
class GameLoginLog
{
public:
    static constexpr size_t kLimit = 1024;

    // Appended while the trace holds at most kLimit characters; later lines are dropped.
    void AddLogInfo(const std::string& text);
    void ClearLogInfo() { m_Text.clear(); }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};
} // namespace Base::RemoteLog

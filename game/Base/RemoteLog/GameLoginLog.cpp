#include "game/Base/RemoteLog/GameLoginLog.h"

namespace Base::RemoteLog
{
void GameLoginLog::AddLogInfo(const std::string& text)
{
    if (m_Text.size() <= kLimit)
        m_Text += text;
}
} // namespace Base::RemoteLog

#include "game/CppInterface/CppMsgSender.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "game/Global/GameLog.h"
#include "game/Global/TestHook.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace CppInterface
{
namespace
{
TestHook<CppMsgSender::SendObserver>& SendObserverSlot()
{
    static TestHook<CppMsgSender::SendObserver> observer;
    return observer;
}
} // namespace

void CppMsgSender::SetObserverForTests(SendObserver observer)
{
    SendObserverSlot() = std::move(observer);
}

bool CppMsgSender::Send(const IExtensible* msg, CppMsgId id, bool secret)
{
    if (SendObserverSlot())
        SendObserverSlot()(msg, id);
    const short nativeId = static_cast<short>(id);
    if (msg == nullptr)
    {
        SendReqToCpp(nativeId, m_SendBuffer.data(), 0);
        return true;
    }
    try
    {
        m_Serializer.SerializeMessageTo(*msg, m_Stream);
    }
    catch (const std::exception& error)
    {
        GameLog(GameLogLevel::Error,
                "bridge message " + std::to_string(nativeId) + " cannot be serialised: " + error.what());
        return false;
    }
    if (m_Stream.size() > static_cast<size_t>(kMaxMessageLength))
    {
        // Its length would wrap in the 16-bit field and the native side would read garbage.
        GameLog(GameLogLevel::Error, "bridge message " + std::to_string(nativeId) + " of " +
                                         std::to_string(m_Stream.size()) + " bytes is too long and is not sent");
        return false;
    }
    const size_t length = m_Stream.size();
    if (length > m_SendBuffer.size())
        m_SendBuffer.assign(std::max(length, m_SendBuffer.size() + 1024), 0);
    if (length > 0)
        std::memcpy(m_SendBuffer.data(), m_Stream.data(), length);
    SendReqToCpp(nativeId, m_SendBuffer.data(), static_cast<short>(length));
    if (secret)
    {
        std::fill(m_SendBuffer.begin(), m_SendBuffer.begin() + static_cast<std::ptrdiff_t>(length), 0);
        std::fill(m_Stream.begin(), m_Stream.end(), '\0');
    }
    return true;
}
} // namespace CppInterface

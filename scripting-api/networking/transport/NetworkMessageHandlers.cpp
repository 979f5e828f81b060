/*
 * Edits the map of handlers by message id, where one way in guards the library's ids and replaces
 * an earlier handler, and the other skips the guard and keeps what is there.
 */
#include "scripting-api/networking/transport/NetworkMessageHandlers.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"

namespace OrvaneEngine::Networking
{
void NetworkMessageHandlers::RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler)
{
    if (!handler)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Handler for id %d is null; not registered", msgType));
        return;
    }
    // The limit itself is refused too: with a limit of 31, id 31 is rejected and 32 is the first
    // one accepted.
    if (msgType <= MsgType::HighestInternalId)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Id %d belongs to the library; handler not registered", msgType));
        return;
    }
    if (m_MsgHandlers.count(msgType) != 0)
    {
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Handler for id %d replaced", msgType));
        // The emplace below does not overwrite a key that is present, so without this erase the
        // old handler would stay.
        m_MsgHandlers.erase(msgType);
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Handler for id %d: %s", msgType, handler.MethodName().c_str()));
    m_MsgHandlers.emplace(msgType, handler);
}

void NetworkMessageHandlers::RegisterHandlerSafe(int16_t msgType, const NetworkMessageDelegate& handler)
{
    if (!handler)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Handler for id %d is null; not registered", msgType));
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Handler for id %d: %s", msgType, handler.MethodName().c_str()));
    // Does nothing when the id is already present, which is how the earlier handler is kept.
    m_MsgHandlers.emplace(msgType, handler);
}

NetworkMessageDelegate NetworkMessageHandlers::GetHandler(int16_t msgType) const
{
    const auto found = m_MsgHandlers.find(msgType);
    return found != m_MsgHandlers.end() ? found->second : NetworkMessageDelegate();
}
} // namespace OrvaneEngine::Networking

#include "game/CppInterface/CppMsgReceiver.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "game/Global/GameLog.h"

#include <exception>
#include <string>
#include <string_view>

namespace CppInterface
{
void CppMsgReceiver::OnUpdate()
{
    // A handler that polls again would take the next batch into the buffer being walked; the
    // records it would get wait for the next frame instead.
    if (m_Walking)
        return;
    const int size = GetReqBufSize();
    if (size <= 0)
        return;
    if (static_cast<size_t>(size) > m_ReceiveBuffer.size())
        m_ReceiveBuffer.assign(static_cast<size_t>(size), 0);
    GetReqFromCpp(m_ReceiveBuffer.data());
    m_Walking = true;
    DispatchBatch(m_ReceiveBuffer.data(), size);
    m_Walking = false;
}

void CppMsgReceiver::DispatchBatch(const unsigned char* batch, int size)
{
    int offset = 0;
    while (offset < size)
    {
        const int left = size - offset;
        const int recordLength = left >= 2 ? static_cast<int16_t>(batch[offset] | batch[offset + 1] << 8) : 0;
        if (left < kHeaderSize || recordLength < kHeaderSize || recordLength > left)
        {
            GameLog(GameLogLevel::Error, "bridge batch of " + std::to_string(size) + " bytes has a bad record at " +
                                             std::to_string(offset) + " (length " + std::to_string(recordLength) +
                                             "); the rest of the batch is dropped");
            break;
        }
        const int16_t id = static_cast<int16_t>(batch[offset + 2] | batch[offset + 3] << 8);
        Dispatch(id, batch + offset + kHeaderSize, recordLength - kHeaderSize);
        offset += recordLength;
    }
}

void CppMsgReceiver::Dispatch(int16_t id, const unsigned char* payload, int length)
{
    const std::type_info* type = m_MsgHandlerMgr.GetMessageType(id);
    if (type == nullptr)
        return;
    Network::MessageObject msg;
    try
    {
        msg = m_Serializer.DeserializeMessage(*type, std::string_view(reinterpret_cast<const char*>(payload), length));
    }
    catch (const std::exception& error)
    {
        GameLog(GameLogLevel::Error, "bridge record " + std::to_string(id) + " of " + std::to_string(length) +
                                         " bytes does not read: " + error.what());
        return;
    }
    try
    {
        m_MsgHandlerMgr.HandleMsg(id, msg);
    }
    catch (const std::exception& error)
    {
        GameLog(GameLogLevel::Error, "bridge record " + std::to_string(id) + " handler failed: " + error.what());
    }
}
} // namespace CppInterface

/*
 * Keeps one record in a fixed buffer that ParseFromArray fills from received bytes and GetBuf
 * copies out for sending. The two directions have separate lengths, so parsing a record does not
 * change what GetBuf would copy.
 */
#include "LogicCpp/Network/StructMsgBase.h"

#include <cstring>

namespace LogicCpp
{

StructMsgBase::StructMsgBase()
{
    Init();
}

void StructMsgBase::Init()
{
    // Clears the whole buffer and the send length; the receive length keeps its value.
    memset(m_Buf, 0, sizeof(m_Buf));
    m_SendSize = 0;
}

bool StructMsgBase::ParseFromArray(const unsigned char* data, short length)
{
    if (data == nullptr || length < 0 || length > kBufSize)
        return false;
    m_ReceiveSize = length;
    if (length > 0)
        memcpy(m_Buf, data, static_cast<size_t>(length));
    // Nothing is left to clear when the payload fills all 1024 bytes.
    memset(m_Buf + length, 0, static_cast<size_t>(kBufSize - length));
    return true;
}

bool StructMsgBase::GetBuf(unsigned char* destination, int capacity) const
{
    if (destination == nullptr || m_SendSize < 0 || m_SendSize > capacity)
        return false;
    if (m_SendSize > 0)
        memcpy(destination, m_Buf, static_cast<size_t>(m_SendSize));
    return true;
}

} // namespace LogicCpp

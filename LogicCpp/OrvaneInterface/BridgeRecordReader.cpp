/*
 * Steps through a block by each record's own length, checking that length against the bytes left
 * before handing the record out.
 */
#include "LogicCpp/OrvaneInterface/BridgeRecordReader.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"

namespace LogicCpp
{

bool BridgeRecordReader::Next(BridgeRecord& record)
{
    // m_Failed stays set, so after a damaged record each further call returns false without a
    // second error line.
    if (m_Failed || m_Data == nullptr || m_Offset >= m_Size)
        return false;
    size_t left = m_Size - m_Offset;
    const unsigned char* at = m_Data + m_Offset;
    if (left < 4)
    {
        m_Failed = true;
        Singleton<LogModule>::Instance()->Error("Bridge record truncated, Offset:%u, Left:%u",
                                                static_cast<unsigned>(m_Offset), static_cast<unsigned>(left));
        return false;
    }
    // Signed 16-bit length: a value past 32767 reads negative and is refused with the others.
    int length = static_cast<int16_t>(at[0] | (at[1] << 8));
    if (length < 4 || static_cast<size_t>(length) > left)
    {
        m_Failed = true;
        Singleton<LogModule>::Instance()->Error("Bridge record refused, Offset:%u, Length:%d, Left:%u",
                                                static_cast<unsigned>(m_Offset), length, static_cast<unsigned>(left));
        return false;
    }
    // Low byte first: the bytes 6, 0, 101, 0, 1, 2 give id 101 and a 2-byte payload.
    record.id = static_cast<short>(at[2] | (at[3] << 8));
    // Points into the caller's block, which must outlive the record; nothing is copied.
    record.payload = at + 4;
    record.payloadLength = length - 4;
    m_Offset += static_cast<size_t>(length);
    return true;
}

} // namespace LogicCpp

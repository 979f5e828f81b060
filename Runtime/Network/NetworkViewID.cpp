/*
 * Turns a view ID into bits and back, and into text for logs. The leading bits name the layout: 0
 * and the allocated flag open the 16-bit forms, 1, 0 and the allocated flag the 32-bit ones. Read
 * takes these flags in the order Write puts them, so the two must change together. Write picks the
 * short form whenever the values fit it. Both setters clear the level prefix, which equality also
 * compares.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Platform/Transport/BitStream.h"

#include <cstdio>

namespace
{
// Fields go on the wire as the low bits of the value's little-endian bytes, whole bytes first.
void WriteField(PeerKit::BitStream& stream, uint32_t value, uint32_t bits)
{
    // Ten bits of 677 (0x2A5) go out as the whole byte 0xA5 and then the low two bits of 0x02.
    // Building the bytes by shifts gives the same result on either host byte order.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.WriteBits(bytes, bits, true);
}

bool ReadField(PeerKit::BitStream& stream, uint32_t& value, uint32_t bits)
{
    // Zeroed because a 10-bit read fills only the first two bytes, while all four are joined
    // below.
    uint8_t bytes[4] = {};
    if (!stream.ReadBits(bytes, bits, true))
        return false;
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}
} // namespace

void NetworkViewID::SetSceneID(uint32_t id)
{
    m_LevelPrefix = 0;
    m_ID = id;
    m_Type = kSceneID;
}

void NetworkViewID::SetAllocatedID(uint32_t id)
{
    m_LevelPrefix = 0;
    m_ID = id;
    m_Type = kAllocatedID;
}

bool NetworkViewID::Write(PeerKit::BitStream& stream) const
{
    if (m_Type == kSceneID)
    {
        // Scene ID 1023 with prefix 15 still takes 2 + 4 + 10 = 16 bits; ID 1024 or prefix 16
        // needs the 3 + 15 + 14 = 32-bit form.
        if (m_ID <= 1023 && m_LevelPrefix <= 15)
        {
            stream.Write0();
            stream.Write0();
            WriteField(stream, m_LevelPrefix, 4);
            WriteField(stream, m_ID, 10);
            return true;
        }
        if (m_ID > kMaxSceneID || m_LevelPrefix > kMaxLevelPrefix)
            return false;
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteField(stream, m_LevelPrefix, 15);
        WriteField(stream, m_ID, 14);
        return true;
    }
    if (m_ID <= 16383)
    {
        stream.Write0();
        stream.Write1();
        WriteField(stream, m_ID, 14);
        return true;
    }
    if (m_ID > kMaxAllocatedID)
        return false;
    stream.Write1();
    stream.Write0();
    stream.Write1();
    WriteField(stream, m_ID, 29);
    return true;
}

bool NetworkViewID::Read(PeerKit::BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool isLong = false;
    stream.ReadBit(isLong);
    bool isWide = false;
    if (isLong)
    {
        stream.ReadBit(isWide);
        // Two flag bits are gone by now, so a 32-bit form needs 30 more and the 64-bit form 62.
        if (stream.GetNumberOfUnreadBits() < (isWide ? 62u : 30u))
            return false;
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    if (isWide)
        return true; // the reserved 64-bit form carries ID 0
    NetworkViewID read;
    bool ok = true;
    if (allocated)
    {
        read.m_Type = kAllocatedID;
        ok = ReadField(stream, read.m_ID, isLong ? 29 : 14);
    }
    else
    {
        read.m_Type = kSceneID;
        ok = ReadField(stream, read.m_LevelPrefix, isLong ? 15 : 4) && ReadField(stream, read.m_ID, isLong ? 14 : 10);
    }
    if (ok)
        *this = read;
    return ok;
}

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (m_Type == kSceneID)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

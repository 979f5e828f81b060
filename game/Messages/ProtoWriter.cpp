#include "game/Messages/ProtoWriter.h"

#include <cstring>

void ProtoWriter::WriteVarint(uint64_t value)
{
    while (value >= 0x80)
    {
        m_Out.push_back(char(uint8_t(value) | 0x80));
        value >>= 7;
    }
    m_Out.push_back(char(uint8_t(value)));
}

void ProtoWriter::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        m_Out.push_back(char(uint8_t(bits >> (8 * i))));
}

void ProtoWriter::WriteBytes(std::string_view bytes)
{
    WriteVarint(bytes.size());
    m_Out.append(bytes);
}

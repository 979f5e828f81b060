#include "LogicCpp/Network/CNetStringPacker.h"

#include <cstring>

namespace LogicCpp
{

void CNetStringPacker::SetBuf(unsigned char* area, unsigned int capacity)
{
    m_Area = area;
    m_Capacity = area != nullptr ? capacity : 0;
    if (m_Area != nullptr && m_Capacity > 0)
        memset(m_Area, 0, m_Capacity);
}

void CNetStringPacker::UseBuf(unsigned char* area, unsigned int capacity)
{
    m_Area = area;
    m_Capacity = area != nullptr ? capacity : 0;
}

unsigned int CNetStringPacker::GetStrAmount() const
{
    return m_Area != nullptr && m_Capacity > 0 ? m_Area[0] : 0;
}

unsigned int CNetStringPacker::StringOffset(unsigned int index) const
{
    unsigned int pos = 1;
    for (unsigned int i = 0;; ++i)
    {
        if (pos >= m_Capacity || pos + 1u + m_Area[pos] > m_Capacity)
            return 0;
        if (i == index)
            return pos;
        pos += 1u + m_Area[pos];
    }
}

unsigned int CNetStringPacker::GetSize() const
{
    if (m_Area == nullptr || m_Capacity == 0)
        return 0;
    unsigned int pos = 1;
    for (unsigned int i = 0; i < m_Area[0]; ++i)
    {
        if (pos >= m_Capacity || pos + 1u + m_Area[pos] > m_Capacity)
            break;
        pos += 1u + m_Area[pos];
    }
    return pos;
}

bool CNetStringPacker::AddString(const char* text)
{
    if (m_Area == nullptr || m_Capacity == 0 || m_Area[0] >= 255)
        return false;
    const unsigned int pos = GetSize();
    size_t n = text != nullptr ? strnlen(text, 256) : 0;
    if (n > 255 || pos + 1u + n > m_Capacity)
        return false;
    m_Area[pos] = static_cast<unsigned char>(n);
    if (n > 0)
        memcpy(m_Area + pos + 1, text, n);
    ++m_Area[0];
    return true;
}

bool CNetStringPacker::GetString(unsigned int index, char* destination, unsigned int capacity) const
{
    if (m_Area == nullptr || destination == nullptr)
        return false;
    if (capacity > 0)
        memset(destination, 0, capacity);
    if (index >= GetStrAmount())
        return false;
    const unsigned int at = StringOffset(index);
    if (at == 0)
        return false;
    const unsigned int length = m_Area[at];
    if (length >= capacity)
        return false;
    memcpy(destination, m_Area + at + 1, length);
    return true;
}

} // namespace LogicCpp

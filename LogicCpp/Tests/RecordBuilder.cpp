#include "LogicCpp/Tests/RecordBuilder.h"

namespace LogicCpp
{

RecordBuilder& RecordBuilder::Put(unsigned offset, unsigned width, uint64_t value)
{
    if (m_Bytes.size() < offset + width)
        m_Bytes.resize(offset + width, 0);
    for (unsigned i = 0; i < width; ++i)
        m_Bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    return *this;
}

RecordBuilder& RecordBuilder::Bytes(unsigned offset, const std::string& bytes)
{
    if (m_Bytes.size() < offset + bytes.size())
        m_Bytes.resize(offset + bytes.size(), 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        m_Bytes[offset + i] = static_cast<unsigned char>(bytes[i]);
    return *this;
}

RecordBuilder& RecordBuilder::Strings(unsigned offset, const std::vector<std::string>& strings, int count)
{
    Put(offset, 1, count < 0 ? strings.size() : static_cast<unsigned>(count));
    unsigned at = offset + 1;
    for (const std::string& s : strings)
    {
        Put(at, 1, s.size());
        Bytes(at + 1, s);
        at += 1 + static_cast<unsigned>(s.size());
    }
    return *this;
}

RecordBuilder& RecordBuilder::Resize(size_t size)
{
    m_Bytes.resize(size, 0);
    return *this;
}

uint64_t RecordValue(const std::vector<unsigned char>& bytes, unsigned offset, unsigned width)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
    return value;
}

namespace
{
bool ReadWireVarint(const std::string& payload, size_t& at, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7)
    {
        if (at >= payload.size())
            return false;
        const auto byte = static_cast<unsigned char>(payload[at++]);
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}
} // namespace

bool DecodeWire(const std::string& payload, WireFields& fields)
{
    fields.clear();
    size_t at = 0;
    while (at < payload.size())
    {
        uint64_t key = 0;
        if (!ReadWireVarint(payload, at, key))
            return false;
        WireField field;
        const int number = static_cast<int>(key >> 3);
        switch (key & 7)
        {
        case 0:
            if (!ReadWireVarint(payload, at, field.number))
                return false;
            break;
        case 1:
        case 5:
        {
            const size_t width = (key & 7) == 1 ? 8 : 4;
            if (payload.size() - at < width)
                return false;
            for (size_t i = 0; i < width; ++i)
                field.number |= static_cast<uint64_t>(static_cast<unsigned char>(payload[at + i])) << (8 * i);
            at += width;
            break;
        }
        case 2:
        {
            uint64_t length = 0;
            if (!ReadWireVarint(payload, at, length) || payload.size() - at < length)
                return false;
            field.bytes = payload.substr(at, length);
            at += length;
            break;
        }
        default:
            return false;
        }
        fields.emplace(number, std::move(field));
    }
    return true;
}

bool WireNumber(const WireFields& fields, int number, uint64_t& value)
{
    const auto found = fields.find(number);
    if (found == fields.end())
        return false;
    value = found->second.number;
    return true;
}

std::vector<std::string> WireBytesList(const WireFields& fields, int number)
{
    std::vector<std::string> list;
    const auto range = fields.equal_range(number);
    for (auto it = range.first; it != range.second; ++it)
        list.push_back(it->second.bytes);
    return list;
}

std::vector<uint64_t> WireNumbers(const WireFields& fields, int number)
{
    std::vector<uint64_t> values;
    const auto range = fields.equal_range(number);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second.number);
    return values;
}

} // namespace LogicCpp

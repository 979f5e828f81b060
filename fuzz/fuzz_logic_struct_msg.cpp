// A received game-server record with a counted-string list: parsed into the record area, the
// list read back whole, then strings added to it.
//
// Input: list offset (1 byte), list capacity (u16), the payload.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/StructMsgBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
class Record : public LogicCpp::StructMsgBase
{
public:
    unsigned char* Buf() { return m_Buf; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const unsigned offset = data[0];
    const unsigned capacity = (data[1] | (data[2] << 8)) % (LogicCpp::StructMsgBase::kBufSize - offset + 1);
    Record record;
    LogicCpp::CNetStringPacker strings;
    strings.SetBuf(record.Buf() + offset, capacity);
    const size_t payload = size - 3;
    const bool parsed = record.ParseFromArray(data + 3, static_cast<short>(payload > 0x7FFF ? 0x7FFF : payload));
    if (parsed != (payload <= static_cast<size_t>(LogicCpp::StructMsgBase::kBufSize)))
        __builtin_trap();
    if (strings.GetSize() > capacity && capacity > 0)
        __builtin_trap();
    char text[300];
    for (unsigned i = 0; i <= strings.GetStrAmount(); ++i)
    {
        if (strings.GetString(i, text, sizeof(text)) && strlen(text) > 255)
            __builtin_trap();
        strings.GetString(i, text, 1 + i % 17);
    }
    const char* added[] = {"", "abc", nullptr, "0123456789012345678901234567890123456789"};
    for (const char* s : added)
    {
        strings.AddString(s);
        if (strings.GetSize() > capacity && capacity > 0)
            __builtin_trap();
    }
    return 0;
}

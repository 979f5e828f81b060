// Game-server records and the bridge requests that build them, through the library as the
// connection drives them: the first byte picks the id (and whether the rest is a record from
// the game server or a bridge request from the behaviours), the rest is the payload. A
// selector past the id table fuzzes the counted-string list on its own instead.
//
// Counted-string input: list offset (1 byte), list capacity (u16), the payload.
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/StructMsgBase.h"
#include "fuzz/LogicFuzzSandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace LogicStructMsgFuzz
{
class Record : public LogicCpp::StructMsgBase
{
public:
    unsigned char* Buf() { return m_Buf; }
};

const short kStructMsgIds[] = {1012, 1123, 1015, 1004, 1128, 1041, 1006, 1014, 1053, 1009, 1008,
                               1108, 1040, 1102, 1117, 1052, 1066, 1010, 1017, 1019, 1032, 1106,
                               1107, 1112, 2036, 2037, 2038, 2045, 2051, 2053, 2056, 2059};
constexpr unsigned kStructMsgIdCount = sizeof(kStructMsgIds) / sizeof(kStructMsgIds[0]);

// Every queued bridge record is [i16 length][i16 id][payload] and lies wholly in the queue.
void DrainStructFuzzBridge()
{
    std::vector<unsigned char> queue(static_cast<size_t>(GetReqBufSize()));
    GetReqFromCpp(queue.data());
    size_t at = 0;
    while (at < queue.size())
    {
        if (queue.size() - at < 4)
            __builtin_trap();
        const size_t length = queue[at] | (queue[at + 1] << 8);
        if (length < 4 || length > queue.size() - at)
            __builtin_trap();
        at += length;
    }
}

void FuzzStructMsg(short id, bool fromBehaviours, const uint8_t* data, size_t size)
{
    const int game = LogicFuzzGameConnection();
    std::vector<unsigned char> payload(data, data + size);
    if (fromBehaviours)
    {
        LogicFuzzSend(id, payload.data(), payload.size());
    }
    else
    {
        const short length = static_cast<short>(size > 0x7FFF ? 0x7FFF : size);
        HandleNetMsg(game, id, payload.empty() ? nullptr : payload.data(), length, length);
        DrainStructFuzzBridge();
    }
    std::vector<unsigned char> sent(static_cast<size_t>(GetSendNetMsgSize(game)));
    GetSendNetBuf(game, sent.data());
}

void FuzzCountedStrings(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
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
}
} // namespace LogicStructMsgFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LogicStructMsgFuzz;
    if (size < 1)
        return 0;
    const unsigned selector = data[0] & 0x7F;
    if (selector < kStructMsgIdCount)
        FuzzStructMsg(kStructMsgIds[selector], (data[0] & 0x80) != 0, data + 1, size - 1);
    else
        FuzzCountedStrings(data + 1, size - 1);
    return 0;
}

/*
 * Holds the byte-level reads and writes, bounds and logging that the record conversions are built
 * on. Numbers are put together byte by byte, so the host's byte order and alignment play no part.
 * Counts taken from a record are cut to what was received before entries or strings are read. The
 * ids already noted as short are kept for the whole process.
 */
#include "LogicCpp/Network/StructMsg/RecordFields.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/NetWorkLogic.h"

#include <algorithm>
#include <cstring>
#include <google/protobuf/repeated_ptr_field.h>
#include <limits>
#include <set>

namespace LogicCpp
{

namespace
{
unsigned RecordKindWidth(RecordKind kind)
{
    switch (kind)
    {
    case RecordKind::U8:
    case RecordKind::S8:
        return 1;
    case RecordKind::U16:
    case RecordKind::S16:
        return 2;
    case RecordKind::U32:
    case RecordKind::S32:
        return 4;
    case RecordKind::U64:
        return 8;
    }
    return 0;
}

bool RecordKindSigned(RecordKind kind)
{
    return kind == RecordKind::S8 || kind == RecordKind::S16 || kind == RecordKind::S32;
}

// Ids whose short record was logged already.
std::set<short>& ShortRecordIds()
{
    static std::set<short> ids;
    return ids;
}
} // namespace

uint64_t ReadRecordValue(const unsigned char* record, unsigned offset, RecordKind kind)
{
    const unsigned width = RecordKindWidth(kind);
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(record[offset + i]) << (8 * i);
    // Fills the upper bits when the sign bit is set: S8 0xFE becomes 0xFF...FE, which is -2.
    // Signed kinds are at most 4 bytes wide, so the shift stays below 64.
    if (RecordKindSigned(kind) && (value >> (8 * width - 1)) != 0)
        value |= ~uint64_t{0} << (8 * width);
    return value;
}

void WriteRecordValue(unsigned char* record, unsigned offset, unsigned width, uint64_t value)
{
    for (unsigned i = 0; i < width; ++i)
        record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::string RecordText(const unsigned char* record, unsigned offset, unsigned width)
{
    const unsigned char* text = record + offset;
    const void* end = memchr(text, 0, width);
    // A field with no zero byte is taken at full width, so the text needs no terminator.
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(end) - text) : width;
    return std::string(reinterpret_cast<const char*>(text), length);
}

void NoteRecordLength(short id, int received, int head)
{
    // The id is inserted only for a short record, so full records do not use up its one log line.
    if (received >= head || !ShortRecordIds().insert(id).second)
        return;
    Singleton<LogModule>::Instance()->Error("Short record read with zeros, Id:%d, Length:%d of %d", id, received, head);
}

void ResetRecordLengthNotesForTests()
{
    ShortRecordIds().clear();
}

void ReadRecordStrings(unsigned char* record, int received, unsigned offset, unsigned capacity, short id,
                       google::protobuf::RepeatedPtrField<std::string>* out)
{
    // Signed on purpose: a record shorter than offset gives a negative number here instead of a
    // huge unsigned one.
    const int inside = received - static_cast<int>(offset);
    if (inside <= 0)
        return;
    CNetStringPacker list;
    list.UseBuf(record + offset, std::min(capacity, static_cast<unsigned>(inside)));
    const unsigned count = list.GetStrAmount();
    char text[256];
    unsigned read = 0;
    for (; read < count; ++read)
    {
        if (!list.GetString(read, text, sizeof(text)))
            break;
        out->Add()->assign(text, strnlen(text, sizeof(text)));
    }
    // Strings read before the failure stay in out.
    if (read < count)
        Singleton<LogModule>::Instance()->Error("Record string list cut, Id:%d, Counted:%u, Read:%u", id, count, read);
}

short WriteRecordStrings(unsigned char* record, CNetStringPacker& list, unsigned offset,
                         const google::protobuf::RepeatedPtrField<std::string>& texts, unsigned padding)
{
    // Zeroes the list's leading count byte before adding; list must already cover this part of the
    // record.
    record[offset] = 0;
    for (const std::string& text : texts)
        list.AddString(text.c_str());
    // Taken after the adds, so it counts just the texts that fitted: offset 20, a list of 10 bytes
    // and padding 3 return 33.
    const unsigned end = offset + list.GetSize();
    // Padding would otherwise carry bytes of an earlier, longer request.
    memset(record + end, 0, padding);
    return static_cast<short>(end + padding);
}

int BoundedEntryCount(short id, int count, int received, int head, int entrySize, int maxEntries)
{
    if (count < 1)
        return 0;
    // The division drops a partial entry: 30 bytes received with head 8 and entries of 8 give 22 /
    // 8 = 2. A record no longer than its head gives 0.
    const int inReceived = received > head ? (received - head) / entrySize : 0;
    const int inArea = (StructMsgBase::kBufSize - head) / entrySize;
    int read = std::min({count, inReceived, inArea});
    if (maxEntries > 0)
        read = std::min(read, maxEntries);
    if (read < count)
        Singleton<LogModule>::Instance()->Error("Record entries cut, Id:%d, Counted:%d, Read:%d, Length:%d", id, count,
                                                read, received);
    return read;
}

int BoundedEntryCount32(short id, uint32_t count, int received, int head, int entrySize, int maxEntries)
{
    // Without this cap 0xFFFFFFFF would become -1 and read nothing, with no log line; capped, it
    // is cut to what arrived and logged.
    const uint32_t limit = static_cast<uint32_t>(std::numeric_limits<int>::max());
    return BoundedEntryCount(id, static_cast<int>(std::min(count, limit)), received, head, entrySize, maxEntries);
}

void SendGameRecord(short id, const StructMsgBase* record)
{
    // Looked up on every send; with no connection the record is dropped and the caller is not
    // told.
    NetWorkLogic* network = Singleton<GameManager>::Instance()->GameNetwork();
    if (network != nullptr)
        network->SendStructMsg(id, record);
}

} // namespace LogicCpp

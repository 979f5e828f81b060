#pragma once
// The pieces every game-server record conversion shares: little-endian loads and stores at
// explicit offsets (no packed structs, no pointer casts, whatever the host), tables that copy
// a record's numbers into a bridge message's setters, texts cut at their first zero byte, and
// counted lists and entry runs bounded by what was received and by the record area.
#include "LogicCpp/Network/StructMsgBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace google::protobuf
{
template<typename T>
class RepeatedPtrField;
}

namespace LogicCpp
{

class CNetStringPacker;

enum class RecordKind : unsigned char
{
    U8,
    S8,
    U16,
    S16,
    U32,
    S32,
    U64,
};

// The value of kind at offset; signed kinds come sign-extended to 64 bits. The field must lie
// inside the record area.
uint64_t ReadRecordValue(const unsigned char* record, unsigned offset, RecordKind kind);
inline uint32_t ReadRecordU32(const unsigned char* record, unsigned offset)
{
    return static_cast<uint32_t>(ReadRecordValue(record, offset, RecordKind::U32));
}
inline uint16_t ReadRecordU16(const unsigned char* record, unsigned offset)
{
    return static_cast<uint16_t>(ReadRecordValue(record, offset, RecordKind::U16));
}
// Stores the low width bytes of value at offset, little-endian.
void WriteRecordValue(unsigned char* record, unsigned offset, unsigned width, uint64_t value);

// One number of a record and the bridge setter it goes to; a value is sign- or zero-extended
// by its record kind first, then cut to the setter's width.
template<typename M>
struct RecordFieldRow
{
    unsigned short offset;
    RecordKind kind;
    void (M::*setU32)(uint32_t) = nullptr;
    void (M::*setI32)(int32_t) = nullptr;
    void (M::*setU64)(uint64_t) = nullptr;
    void (M::*setI64)(int64_t) = nullptr;
};

template<typename M>
constexpr RecordFieldRow<M> Field(unsigned short offset, RecordKind kind, void (M::*set)(uint32_t))
{
    RecordFieldRow<M> row{offset, kind};
    row.setU32 = set;
    return row;
}
template<typename M>
constexpr RecordFieldRow<M> Field(unsigned short offset, RecordKind kind, void (M::*set)(int32_t))
{
    RecordFieldRow<M> row{offset, kind};
    row.setI32 = set;
    return row;
}
template<typename M>
constexpr RecordFieldRow<M> Field(unsigned short offset, RecordKind kind, void (M::*set)(uint64_t))
{
    RecordFieldRow<M> row{offset, kind};
    row.setU64 = set;
    return row;
}
template<typename M>
constexpr RecordFieldRow<M> Field(unsigned short offset, RecordKind kind, void (M::*set)(int64_t))
{
    RecordFieldRow<M> row{offset, kind};
    row.setI64 = set;
    return row;
}

// Copies every row's number from record (offsets relative to it) into message.
template<typename M, size_t N>
void ReadRecordFields(const unsigned char* record, const RecordFieldRow<M> (&rows)[N], M& message)
{
    for (const RecordFieldRow<M>& row : rows)
    {
        const uint64_t value = ReadRecordValue(record, row.offset, row.kind);
        if (row.setU32 != nullptr)
            (message.*row.setU32)(static_cast<uint32_t>(value));
        else if (row.setI32 != nullptr)
            (message.*row.setI32)(static_cast<int32_t>(static_cast<uint32_t>(value)));
        else if (row.setU64 != nullptr)
            (message.*row.setU64)(value);
        else if (row.setI64 != nullptr)
            (message.*row.setI64)(static_cast<int64_t>(value));
    }
}

// Fills entries elements, each made by add(), from the entries of entrySize that follow head.
template<typename E, size_t N, typename Add>
void ReadRecordEntries(const unsigned char* record, int head, int entrySize, int entries,
                       const RecordFieldRow<E> (&rows)[N], Add add)
{
    for (int i = 0; i < entries; ++i)
        ReadRecordFields(record + head + entrySize * i, rows, *add());
}

// The bytes of a text field of width bytes up to its first zero byte, at most the field.
std::string RecordText(const unsigned char* record, unsigned offset, unsigned width);

// Logs, once per id for the process (or until the reset hook), a received record shorter
// than its fixed head; the conversion goes on with the zeros the area holds past it.
void NoteRecordLength(short id, int received, int head);
void ResetRecordLengthNotesForTests();

// Appends the strings of the counted list at offset of the received record (capacity bytes at
// most, and never past the received length), each cut at its first zero byte. A count that
// promises more strings than lie whole inside those bounds gives one log line.
void ReadRecordStrings(unsigned char* record, int received, unsigned offset, unsigned capacity, short id,
                       google::protobuf::RepeatedPtrField<std::string>* out);

// Empties the counted list that list covers at offset of the record and adds the texts in
// order, each up to its first zero byte; a text that does not fit (or is longer than 255 bytes)
// is left out and the next is tried. padding zero bytes follow the list; the result is the
// send length, offset + the list + padding.
short WriteRecordStrings(unsigned char* record, CNetStringPacker& list, unsigned offset,
                         const google::protobuf::RepeatedPtrField<std::string>& texts, unsigned padding);

// How many whole entries of entrySize after a head of head bytes are read: count, cut at the
// received length, at the record area and at maxEntries (when not 0), with one log line when
// cut. A count below 1 gives 0.
int BoundedEntryCount(short id, int count, int received, int head, int entrySize, int maxEntries = 0);
// The same for an unsigned 32-bit count, which a signed one would turn negative.
int BoundedEntryCount32(short id, uint32_t count, int received, int head, int entrySize, int maxEntries = 0);

// Sends a record on the game connection (nothing, after the lookup's error line, without one).
void SendGameRecord(short id, const StructMsgBase* record);

} // namespace LogicCpp

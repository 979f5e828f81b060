// The typed synchronised lists and the one instantiation of each list template.
#include "scripting-api/networking/objects/SyncLists.h"

#include "scripting-api/networking/objects/SyncListImpl.h"

namespace OrvaneEngine::Networking
{
// Not a template, so lists of all element types share the same writer instead of getting one per
// type. It is built on first use.
NetworkWriter& SyncListWriter()
{
    static NetworkWriter s_Writer;
    return s_Writer;
}

// These match the extern template declarations in SyncLists.h, which stop other sources from
// instantiating the same lists. The member definitions must be visible here, hence the
// SyncListImpl.h include. A typed list of a new element type needs a line in both places.
template class SyncList<std::string>;
template class SyncList<float>;
template class SyncList<int32_t>;
template class SyncList<uint32_t>;
template class SyncList<bool>;

namespace
{
// The largest count that the 16-bit field can carry.
constexpr uint32_t kMaxWholeListItems = 65535;

// The count of a whole list, refused when the bytes left cannot hold that many items.
uint16_t ReadWholeListCount(NetworkReader& reader, uint32_t leastItemBytes, const char* what)
{
    // Multiplied in 64 bits and compared before any item is read. A count of 1000 floats needs
    // 4000 bytes, so with 3000 left it raises, while exactly 4000 passes. This is a lower bound
    // only: 10 strings pass with 20 bytes left, even if their text turns out to need more.
    const uint16_t count = reader.ReadUInt16();
    if (static_cast<uint64_t>(count) * leastItemBytes > reader.Remaining())
        throw System::IndexOutOfRangeException(
            Format("%s: %u items need at least %u bytes, %u are left", what, static_cast<unsigned>(count),
                   static_cast<unsigned>(count * leastItemBytes), static_cast<unsigned>(reader.Remaining())));
    return count;
}
} // namespace

// Defines the whole-list write and the two reads for one list class; LEAST is the smallest number
// of bytes an item can take. The write checks the size first, so an oversized list puts out
// neither count nor items. Both reads fill through AddInternal, so the items cause no operation
// messages or callbacks of their own. ReadReference takes the count before it clears, so a refused
// count leaves the existing list untouched. The 16-bit loop index cannot wrap, since it stops on
// reaching a count of at most 65535.
#define ORVANE_SYNC_LIST_WHOLE(NAME, LEAST)                                                                            \
    void NAME::WriteInstance(NetworkWriter& writer, const NAME& items)                                                 \
    {                                                                                                                  \
        if (items.get_Count() > static_cast<int>(kMaxWholeListItems))                                                  \
        {                                                                                                              \
            writer.RefuseField(Format(#NAME " of %d items (at most 65535)", items.get_Count()));                       \
            return;                                                                                                    \
        }                                                                                                              \
        writer.Write(static_cast<uint16_t>(items.get_Count()));                                                        \
        for (const auto& item : items.get_items())                                                                     \
            items.SerializeItem(writer, item);                                                                         \
    }                                                                                                                  \
    std::unique_ptr<NAME> NAME::ReadInstance(NetworkReader& reader)                                                    \
    {                                                                                                                  \
        auto result = std::make_unique<NAME>();                                                                        \
        const uint16_t count = ReadWholeListCount(reader, LEAST, #NAME);                                               \
        for (uint16_t i = 0; i < count; ++i)                                                                           \
            result->AddInternal(result->DeserializeItem(reader));                                                      \
        return result;                                                                                                 \
    }                                                                                                                  \
    void NAME::ReadReference(NetworkReader& reader, NAME& syncList)                                                    \
    {                                                                                                                  \
        const uint16_t count = ReadWholeListCount(reader, LEAST, #NAME);                                               \
        syncList.Clear();                                                                                              \
        for (uint16_t i = 0; i < count; ++i)                                                                           \
            syncList.AddInternal(syncList.DeserializeItem(reader));                                                    \
    }

// The byte figures must not exceed an item's real minimum, or valid lists would be refused: 10
// floats occupy exactly 40 bytes and would fail with a figure of 5. A figure that is too low only
// weakens the check. Each one has to be revisited when the matching SerializeItem below changes.
ORVANE_SYNC_LIST_WHOLE(SyncListString, 2)
ORVANE_SYNC_LIST_WHOLE(SyncListFloat, 4)
ORVANE_SYNC_LIST_WHOLE(SyncListInt, 1)
ORVANE_SYNC_LIST_WHOLE(SyncListUInt, 1)
ORVANE_SYNC_LIST_WHOLE(SyncListBool, 1)
#undef ORVANE_SYNC_LIST_WHOLE

std::string SyncListString::DeserializeItem(NetworkReader& reader) const
{
    // This format serves single list operations as well as whole lists, so each read here must
    // consume exactly what the paired SerializeItem writes; otherwise every later field is
    // misread.
    return reader.ReadString();
}

void SyncListString::SerializeItem(NetworkWriter& writer, const std::string& item) const
{
    // Passed as a view, so the string is not copied for the call.
    writer.Write(std::string_view(item));
}

float SyncListFloat::DeserializeItem(NetworkReader& reader) const
{
    return reader.ReadSingle();
}

void SyncListFloat::SerializeItem(NetworkWriter& writer, const float& item) const
{
    writer.Write(item);
}

int32_t SyncListInt::DeserializeItem(NetworkReader& reader) const
{
    // The cast undoes the one in SerializeItem: -1 is written as 4294967295 and comes back as -1.
    return static_cast<int32_t>(reader.ReadPackedUInt32());
}

void SyncListInt::SerializeItem(NetworkWriter& writer, const int32_t& item) const
{
    // The packed form takes unsigned values, so the sign travels as part of the bit pattern.
    writer.WritePackedUInt32(static_cast<uint32_t>(item));
}

uint32_t SyncListUInt::DeserializeItem(NetworkReader& reader) const
{
    // The same wire form as the signed list, but without a cast, so values above 2147483647 stay
    // positive.
    return reader.ReadPackedUInt32();
}

void SyncListUInt::SerializeItem(NetworkWriter& writer, const uint32_t& item) const
{
    writer.WritePackedUInt32(item);
}

bool SyncListBool::DeserializeItem(NetworkReader& reader) const
{
    return reader.ReadBoolean();
}

void SyncListBool::SerializeItem(NetworkWriter& writer, const bool& item) const
{
    // The argument's bool type selects the writer's overload, which has to stay the counterpart of
    // ReadBoolean above.
    writer.Write(item);
}
} // namespace OrvaneEngine::Networking

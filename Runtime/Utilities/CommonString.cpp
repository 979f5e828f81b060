/*
 * Holds the common names in one buffer and finds the buffer's copy of a given text through a hash
 * table of 19 buckets. The offsets of the single literals and the whole table are derived from the
 * buffer by walking it from NUL to NUL, so the buffer is the one place where names are spelt for
 * lookup. BuildTable and FindCommonString must use the same hash and bucket rule, which is why
 * both go through ElfHash and kBucketCount. All the data is constant, so lookups share no changing
 * state.
 */
#include "Runtime/Utilities/CommonString.h"

namespace Orvane
{
namespace CommonString
{
// Order and spelling are part of the type-tree format: append nothing, reorder nothing.
// The literal's own terminator is the NUL of the final empty string.
constexpr char gStringBuffer[kBufferSize] = "AABB\0"
                                            "AnimationClip\0"
                                            "AnimationCurve\0"
                                            "AnimationState\0"
                                            "Array\0"
                                            "Base\0"
                                            "BitField\0"
                                            "bitset\0"
                                            "bool\0"
                                            "char\0"
                                            "ColorRGBA\0"
                                            "Component\0"
                                            "data\0"
                                            "deque\0"
                                            "double\0"
                                            "dynamic_array\0"
                                            "FastPropertyName\0"
                                            "first\0"
                                            "float\0"
                                            "Font\0"
                                            "GameObject\0"
                                            "Generic Mono\0"
                                            "GradientNEW\0"
                                            "GUID\0"
                                            "GUIStyle\0"
                                            "int\0"
                                            "list\0"
                                            "long long\0"
                                            "map\0"
                                            "Matrix4x4f\0"
                                            "MdFour\0"
                                            "MonoBehaviour\0"
                                            "MonoScript\0"
                                            "m_ByteSize\0"
                                            "m_Curve\0"
                                            "m_EditorClassIdentifier\0"
                                            "m_EditorHideFlags\0"
                                            "m_Enabled\0"
                                            "m_ExtensionPtr\0"
                                            "m_GameObject\0"
                                            "m_Index\0"
                                            "m_IsArray\0"
                                            "m_IsStatic\0"
                                            "m_MetaFlag\0"
                                            "m_Name\0"
                                            "m_ObjectHideFlags\0"
                                            "m_PrefabInternal\0"
                                            "m_PrefabParentObject\0"
                                            "m_Script\0"
                                            "m_StaticEditorFlags\0"
                                            "m_Type\0"
                                            "m_Version\0"
                                            "Object\0"
                                            "pair\0"
                                            "PPtr<Component>\0"
                                            "PPtr<GameObject>\0"
                                            "PPtr<Material>\0"
                                            "PPtr<MonoBehaviour>\0"
                                            "PPtr<MonoScript>\0"
                                            "PPtr<Object>\0"
                                            "PPtr<Prefab>\0"
                                            "PPtr<Sprite>\0"
                                            "PPtr<TextAsset>\0"
                                            "PPtr<Texture>\0"
                                            "PPtr<Texture2D>\0"
                                            "PPtr<Transform>\0"
                                            "Prefab\0"
                                            "Quaternionf\0"
                                            "Rectf\0"
                                            "RectInt\0"
                                            "RectOffset\0"
                                            "second\0"
                                            "set\0"
                                            "short\0"
                                            "size\0"
                                            "SInt16\0"
                                            "SInt32\0"
                                            "SInt64\0"
                                            "SInt8\0"
                                            "staticvector\0"
                                            "string\0"
                                            "TextAsset\0"
                                            "TextMesh\0"
                                            "Texture\0"
                                            "Texture2D\0"
                                            "Transform\0"
                                            "TypelessData\0"
                                            "UInt16\0"
                                            "UInt32\0"
                                            "UInt64\0"
                                            "UInt8\0"
                                            "unsigned int\0"
                                            "unsigned long long\0"
                                            "unsigned short\0"
                                            "vector\0"
                                            "Vector2f\0"
                                            "Vector3f\0"
                                            "Vector4f\0"
                                            "m_ScriptingClassIdentifier\0";

// The header's extern declarations give these const objects external linkage; without them a const
// at namespace scope would be private to this file.
const char* const BufferBegin = gStringBuffer;
const char* const BufferEnd = gStringBuffer + kBufferSize;
// Offset 1042, the last byte of the buffer: the literal's own terminator, which follows the NUL of
// the last name at 1041.
const char* const gLiteralEmpty = gStringBuffer + kBufferSize - 1;

namespace
{
// Goes on until both texts have ended, so a prefix does not match: "Texture" against "Texture2D"
// differs where the NUL meets the '2'. It therefore never reads past the end of the shorter text.
constexpr bool SameText(const char* a, const char* b)
{
    for (; *a != 0 || *b != 0; ++a, ++b)
        if (*a != *b)
            return false;
    return true;
}

// Byte offset of a name in the buffer, found at compile time: a misspelt name fails the build.
constexpr size_t OffsetOf(const char* name)
{
    // Tests only the starts of strings, so a name inside a longer one is not found by mistake. For
    // "Array" it tries the offsets 0, 5, 19 and 34 and returns 49.
    for (size_t at = 0; at < kBufferSize;)
    {
        if (SameText(gStringBuffer + at, name))
            return at;
        while (gStringBuffer[at] != 0)
            ++at;
        // Steps over the NUL to the start of the next string; without this the walk would stay on
        // the same terminator.
        ++at;
    }
    throw "not a common string";
}
} // namespace

// Each pointer leads into the buffer itself, not to a separate literal, so IsInBuffer holds for it
// and subtracting BufferBegin gives its offset. The first one is gStringBuffer + 49.
const char* const gLiteral_Array = gStringBuffer + OffsetOf("Array");
const char* const gLiteral_bool = gStringBuffer + OffsetOf("bool");
const char* const gLiteral_char = gStringBuffer + OffsetOf("char");
const char* const gLiteral_ColorRGBA = gStringBuffer + OffsetOf("ColorRGBA");
const char* const gLiteral_double = gStringBuffer + OffsetOf("double");
const char* const gLiteral_first = gStringBuffer + OffsetOf("first");
const char* const gLiteral_float = gStringBuffer + OffsetOf("float");
const char* const gLiteral_int = gStringBuffer + OffsetOf("int");
const char* const gLiteral_map = gStringBuffer + OffsetOf("map");
const char* const gLiteral_pair = gStringBuffer + OffsetOf("pair");
const char* const gLiteral_PPtr_Material = gStringBuffer + OffsetOf("PPtr<Material>");
const char* const gLiteral_PPtr_Object = gStringBuffer + OffsetOf("PPtr<Object>");
const char* const gLiteral_PPtr_Sprite = gStringBuffer + OffsetOf("PPtr<Sprite>");
const char* const gLiteral_Quaternionf = gStringBuffer + OffsetOf("Quaternionf");
const char* const gLiteral_Rectf = gStringBuffer + OffsetOf("Rectf");
const char* const gLiteral_second = gStringBuffer + OffsetOf("second");
const char* const gLiteral_set = gStringBuffer + OffsetOf("set");
const char* const gLiteral_SInt16 = gStringBuffer + OffsetOf("SInt16");
const char* const gLiteral_SInt32 = gStringBuffer + OffsetOf("SInt32");
const char* const gLiteral_SInt64 = gStringBuffer + OffsetOf("SInt64");
const char* const gLiteral_SInt8 = gStringBuffer + OffsetOf("SInt8");
const char* const gLiteral_staticvector = gStringBuffer + OffsetOf("staticvector");
const char* const gLiteral_string = gStringBuffer + OffsetOf("string");
const char* const gLiteral_UInt16 = gStringBuffer + OffsetOf("UInt16");
const char* const gLiteral_UInt32 = gStringBuffer + OffsetOf("UInt32");
const char* const gLiteral_UInt64 = gStringBuffer + OffsetOf("UInt64");
const char* const gLiteral_UInt8 = gStringBuffer + OffsetOf("UInt8");
const char* const gLiteral_unsigned_int = gStringBuffer + OffsetOf("unsigned int");
const char* const gLiteral_vector = gStringBuffer + OffsetOf("vector");
const char* const gLiteral_Vector2f = gStringBuffer + OffsetOf("Vector2f");
const char* const gLiteral_Vector3f = gStringBuffer + OffsetOf("Vector3f");
const char* const gLiteral_Vector4f = gStringBuffer + OffsetOf("Vector4f");
} // namespace CommonString
} // namespace Orvane

namespace
{
// Worked through for "int": 0x69, then 0x690 + 0x6E = 0x6FE, then 0x6FE0 + 0x74 = 0x7054. That is
// 28,756, which leaves 9 when divided by 19, so the name belongs in bucket 9. The empty text
// hashes to 0.
constexpr uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (; *text != 0; ++text)
    {
        // The cast through signed char gives the same hash whether plain char is signed or not. A
        // byte of 0xFF adds 0xFFFFFFFF, which takes 1 away, since unsigned arithmetic wraps. ASCII
        // text such as the names in the buffer is not affected.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
        const uint32_t g = h & 0xF0000000u;
        // Clears the top four bits and folds them into bits 4 to 7. The value stays below 2^28
        // after each character, so the next shift by four loses no bits.
        h = h ^ g ^ (g >> 24);
    }
    return h;
}

// Every string of the buffer, the final empty one included, in buffer order within its bucket.
constexpr CommonStringTable BuildTable()
{
    using namespace Orvane::CommonString;
    CommonStringTable table{};
    uint32_t offsets[kStringCount] = {};
    uint32_t count = 0;
    // One round per string. The last name starts at 1015 and its NUL is at 1041; the next round
    // records the empty string at 1042, and the step over its NUL makes the offset 1043, which
    // ends the loop.
    for (uint32_t at = 0; at < kBufferSize; ++count)
    {
        // Checked before the store, so that offsets is never written past its last element. A
        // buffer text shorter than kBufferSize is also caught here or below, as the zero bytes
        // that fill it up count as extra empty strings.
        if (count >= kStringCount)
            throw "more common strings than expected";
        offsets[count] = at;
        while (gStringBuffer[at] != 0)
            ++at;
        ++at;
    }
    if (count != kStringCount)
        throw "fewer common strings than expected";

    uint32_t filled = 0;
    // Goes through all the strings once per bucket, so entries are written in their final place
    // without a sort or a counting pass. This costs 19 times 100 hashes, but only during
    // compilation.
    for (uint32_t bucket = 0; bucket < CommonStringTable::kBucketCount; ++bucket)
    {
        // Recorded before the bucket's entries are added. A bucket without entries gets the same
        // start as the one after it, which a lookup sees as an empty range.
        table.m_BucketStart[bucket] = filled;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t hash = ElfHash(gStringBuffer + offsets[i]);
            if (hash % CommonStringTable::kBucketCount != bucket)
                continue;
            table.m_Entries[filled++] = {hash, offsets[i]};
        }
    }
    // The end mark of the last bucket: a lookup in bucket 18 reads element 19 as its limit. Each
    // string falls into exactly one bucket, so the value is 100.
    table.m_BucketStart[CommonStringTable::kBucketCount] = filled;
    return table;
}

// Being constexpr, the table has to be computed by the compiler, so a throw reached in BuildTable
// stops the build. A change to the buffer must therefore keep kBufferSize and kStringCount in
// step.
constexpr CommonStringTable kCommonStringTable = BuildTable();

// Leaves the loop at the first difference or returns at a shared NUL, so neither text is read past
// its terminator.
bool SameBytes(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == 0)
            return true;
    return false;
}
} // namespace

// Gives callers the very hash stored in the table's entries. The text is read at once, so it must
// not be null.
uint32_t CommonStringHash(const char* text)
{
    return ElfHash(text);
}

const char* CommonStringTable::FindCommonString(const char* text) const
{
    using namespace Orvane::CommonString;
    if (text == nullptr)
        return nullptr;
    // Looks only at where the pointer lies, not at whether a string starts there: BufferBegin + 2
    // comes back unchanged and reads "BB".
    if (IsInBuffer(text))
        return text;
    const uint32_t hash = ElfHash(text);
    const uint32_t bucket = hash % kBucketCount;
    for (uint32_t i = m_BucketStart[bucket]; i < m_BucketStart[bucket + 1]; ++i)
    {
        const Entry& entry = m_Entries[i];
        // The stored hash rules out most other names of the bucket cheaply; the bytes still
        // decide, since different texts can share a hash. The result is the buffer's pointer, not
        // the caller's, so it stays valid after the caller's text is gone. An empty text from
        // outside finds the entry at offset 1042.
        if (entry.hash == hash && SameBytes(gStringBuffer + entry.offset, text))
            return gStringBuffer + entry.offset;
    }
    return nullptr;
}

// The one table, shared by all callers; it is constant, so lookups from several threads need no
// lock.
const CommonStringTable& GetCommonStringTable()
{
    return kCommonStringTable;
}

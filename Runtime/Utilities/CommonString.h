#pragma once
// The built-in common strings: one constant buffer of NUL-terminated type and field names,
// followed by the empty string. A string's byte offset in the buffer is part of the
// serialised type-tree format (a name or type reference with bit 31 set is such an
// offset), so the order of the strings must never change.
//
// CommonStringTable finds the buffer's copy of a text. The table is built at compile time,
// so lookups are valid from the first static initialiser on.
#include <cstddef>
#include <cstdint>

namespace Orvane
{
namespace CommonString
{
enum : size_t
{
    kBufferSize = 1043,
    kStringCount = 100, // 99 names and the empty string
};

extern const char gStringBuffer[kBufferSize];
extern const char* const BufferBegin;
extern const char* const BufferEnd; // one past the final NUL
extern const char* const gLiteralEmpty;

extern const char* const gLiteral_Array;
extern const char* const gLiteral_bool;
extern const char* const gLiteral_char;
extern const char* const gLiteral_ColorRGBA;
extern const char* const gLiteral_double;
extern const char* const gLiteral_first;
extern const char* const gLiteral_float;
extern const char* const gLiteral_int;
extern const char* const gLiteral_map;
extern const char* const gLiteral_pair;
extern const char* const gLiteral_PPtr_Material;
extern const char* const gLiteral_PPtr_Object;
extern const char* const gLiteral_PPtr_Sprite;
extern const char* const gLiteral_Quaternionf;
extern const char* const gLiteral_Rectf;
extern const char* const gLiteral_second;
extern const char* const gLiteral_set;
extern const char* const gLiteral_SInt16;
extern const char* const gLiteral_SInt32;
extern const char* const gLiteral_SInt64;
extern const char* const gLiteral_SInt8;
extern const char* const gLiteral_staticvector;
extern const char* const gLiteral_string;
extern const char* const gLiteral_UInt16;
extern const char* const gLiteral_UInt32;
extern const char* const gLiteral_UInt64;
extern const char* const gLiteral_UInt8;
extern const char* const gLiteral_unsigned_int;
extern const char* const gLiteral_vector;
extern const char* const gLiteral_Vector2f;
extern const char* const gLiteral_Vector3f;
extern const char* const gLiteral_Vector4f;

inline bool IsInBuffer(const char* text)
{
    return text >= BufferBegin && text < BufferEnd;
}
} // namespace CommonString
} // namespace Orvane

// The hash of the common-string table: the classic ELF hash over bytes taken as signed.
uint32_t CommonStringHash(const char* text);

class CommonStringTable
{
public:
    enum : uint32_t
    {
        kBucketCount = 19
    };

    struct Entry
    {
        uint32_t hash;
        uint32_t offset; // of the string in the common-string buffer
    };

    // The buffer's copy of the text, or null: null for null; the text itself when it
    // already points into the buffer (no hashing).
    const char* FindCommonString(const char* text) const;

    // Bucket i holds its entries at m_Entries[m_BucketStart[i] .. m_BucketStart[i + 1]).
    uint32_t m_BucketStart[kBucketCount + 1];
    Entry m_Entries[Orvane::CommonString::kStringCount];
};

const CommonStringTable& GetCommonStringTable();

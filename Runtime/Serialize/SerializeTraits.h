#pragma once
// SerializeTraits<T>: how the transfer functions treat one type: its type name in type trees,
// whether it is a basic value, whether its memory layout is its stream layout (arrays of it
// are then copied as a block), whether it may hold object references, and its Transfer.
// Classes get theirs from their own members (SerializeUtility.h); basic values, strings and
// the containers are described here.
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ConstantString;

template<class T>
concept SerializeObjectReference = requires
{
    requires T::IsObjectReference();
};

template<class T>
constexpr bool ClassAllowsTransferOptimization()
{
    if constexpr (requires { T::AllowTransferOptimization(); })
        return T::AllowTransferOptimization();
    else
        return false;
}

template<class T>
constexpr bool ClassMightContainPPtr()
{
    if constexpr (SerializeObjectReference<T>)
        return true;
    else if constexpr (requires { T::MightContainPPtr(); })
        return T::MightContainPPtr();
    else
        return !ClassAllowsTransferOptimization<T>();
}

// Classes, structs and object references: their own members.
template<class T>
struct SerializeTraits
{
    using value_type = T;
    static const char* GetTypeString(const void* = nullptr) { return T::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return ClassAllowsTransferOptimization<T>(); }
    static constexpr bool MightContainPPtr() { return ClassMightContainPPtr<T>(); }
    static constexpr bool IsObjectReference() { return SerializeObjectReference<T>; }
    // Matched field by field by the safe reader, so a differing stored type name is tolerated.
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// ---- Basic values ------------------------------------------------------------------------

template<class T>
struct SerializeTraitsBasic
{
    using value_type = T;
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return false; }
    // Always inline: a record's many small values would otherwise each cost a call.
    template<class TransferFunction>
    [[gnu::always_inline]] static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define ORVANE_SERIALIZE_BASIC_TYPE(Type, Name)                                                                        \
    template<>                                                                                                         \
    struct SerializeTraits<Type> : SerializeTraitsBasic<Type>                                                          \
    {                                                                                                                  \
        static const char* GetTypeString(const void* = nullptr) { return Name; }                                       \
    };

// A stored bool byte may hold any value: it is read as a byte and tested, never copied into
// a bool, so arrays of bool are not block-copied.
template<>
struct SerializeTraits<bool> : SerializeTraitsBasic<bool>
{
    static const char* GetTypeString(const void* = nullptr) { return "bool"; }
    static constexpr bool AllowTransferOptimization() { return false; }
};
ORVANE_SERIALIZE_BASIC_TYPE(signed char, "SInt8")
ORVANE_SERIALIZE_BASIC_TYPE(unsigned char, "UInt8")
ORVANE_SERIALIZE_BASIC_TYPE(char, "char")
ORVANE_SERIALIZE_BASIC_TYPE(short, "SInt16")
ORVANE_SERIALIZE_BASIC_TYPE(unsigned short, "UInt16")
ORVANE_SERIALIZE_BASIC_TYPE(int, "int")
ORVANE_SERIALIZE_BASIC_TYPE(unsigned int, "unsigned int")
ORVANE_SERIALIZE_BASIC_TYPE(long, "SInt64")
ORVANE_SERIALIZE_BASIC_TYPE(unsigned long, "UInt64")
ORVANE_SERIALIZE_BASIC_TYPE(long long, "SInt64")
ORVANE_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64")
ORVANE_SERIALIZE_BASIC_TYPE(float, "float")
ORVANE_SERIALIZE_BASIC_TYPE(double, "double")
#undef ORVANE_SERIALIZE_BASIC_TYPE

static_assert(sizeof(long) == 8, "SInt64 is long on this host");

// ---- Containers ------------------------------------------------------------------------

// Sequence containers: element count (int32), then the elements. Contiguous ones of
// optimisable elements are read with one block copy.
template<class Container, class Element, bool kContiguous>
struct SerializeTraitsArray
{
    using value_type = Element;
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return true; }
    static constexpr bool IsContinousMemoryArray() { return kContiguous; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<Element>::MightContainPPtr(); }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class T, size_t A>
struct SerializeTraits<dynamic_array<T, A>> : SerializeTraitsArray<dynamic_array<T, A>, T, true>
{
    static void ResizeSTLStyleArray(dynamic_array<T, A>& data, size_t size, MemLabelIdentifier label)
    {
        if (data.data() == nullptr)
            data.set_memory_label(label);
        if constexpr (std::is_trivially_default_constructible_v<T>)
            data.resize_uninitialized(size);
        else
            data.resize_initialized(size);
    }
};

template<class T, class Alloc>
struct SerializeTraits<std::vector<T, Alloc>> : SerializeTraitsArray<std::vector<T, Alloc>, T, !std::is_same_v<T, bool>>
{
    static void ResizeSTLStyleArray(std::vector<T, Alloc>& data, size_t size, MemLabelIdentifier) { data.resize(size); }
};

// Strings: "string" holding an "Array" of "char" (meta flag 1), aligned to 4 afterwards.
template<class String>
struct SerializeTraitsString : SerializeTraitsArray<String, char, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool MightContainPPtr() { return false; }
    // Plain strings are basic to the safe reader: a differing stored type is converted or left.
    static constexpr bool TolerateTypeMismatch() { return false; }
    template<class TransferFunction>
    static void Transfer(String& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
    static void ResizeSTLStyleArray(String& data, size_t size, MemLabelIdentifier) { data.resize(size); }
};

template<class Traits, class Alloc>
struct SerializeTraits<std::basic_string<char, Traits, Alloc>>
    : SerializeTraitsString<std::basic_string<char, Traits, Alloc>>
{
};
class OrvaneStr;
template<>
struct SerializeTraits<OrvaneStr> : SerializeTraitsString<OrvaneStr>
{
};

// Maps and sets: count, then the entries in container order; a map entry is a "pair".
template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    using value_type = std::pair<First, Second>;
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<First>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

template<class Map, class Key, class Value>
struct SerializeTraitsMap
{
    // The entry as transferred: the key is not const while it is read.
    using value_type = std::pair<Key, Value>;
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<value_type>::MightContainPPtr(); }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(Map& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>> : SerializeTraitsMap<std::map<K, V, C, A>, K, V>
{
};
template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>> : SerializeTraitsMap<std::multimap<K, V, C, A>, K, V>
{
};

template<class Set, class Key>
struct SerializeTraitsSet
{
    using value_type = Key;
    static const char* GetTypeString(const void* = nullptr) { return "set"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<Key>::MightContainPPtr(); }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(Set& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template<class K, class C, class A>
struct SerializeTraits<std::set<K, C, A>> : SerializeTraitsSet<std::set<K, C, A>, K>
{
};
template<class K, class C, class A>
struct SerializeTraits<std::multiset<K, C, A>> : SerializeTraitsSet<std::multiset<K, C, A>, K>
{
};

// ConstantString: read through a temporary string, matched like a class by the safe reader.
void TransferConstantStringRead(ConstantString& data, const std::string& text, MemLabelIdentifier label);
const char* ConstantStringText(const ConstantString& data);

template<>
struct SerializeTraits<ConstantString>
{
    using value_type = char;
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(ConstantString& data, TransferFunction& transfer)
    {
        std::string text;
        if (!TransferFunction::IsReading())
            text = ConstantStringText(data);
        transfer.TransferSTLStyleArray(text, kHideInEditorMask);
        transfer.Align();
        if (TransferFunction::IsReading())
            TransferConstantStringRead(data, text, kMemString);
    }
};

// Smallest number of stream bytes one element can take: counts read from a stream are
// refused when count times this exceeds what is left.
template<class T>
constexpr size_t MinimumStreamedSize()
{
    using Traits = SerializeTraits<T>;
    if constexpr (Traits::IsBasicType() || Traits::AllowTransferOptimization())
        return sizeof(T);
    else if constexpr (Traits::IsArray())
        return 4;
    else
        return 1;
}

// Byte reversal of 2-, 4- and 8-byte values; single bytes stay.
template<class T>
inline void SwapEndianBytes(T& data)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v;
        std::memcpy(&v, &data, 2);
        v = __builtin_bswap16(v);
        std::memcpy(&data, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v;
        std::memcpy(&v, &data, 4);
        v = __builtin_bswap32(v);
        std::memcpy(&data, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v;
        std::memcpy(&v, &data, 8);
        v = __builtin_bswap64(v);
        std::memcpy(&data, &v, 8);
    }
}

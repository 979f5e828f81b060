#pragma once
// What the JSON reader and writer share: the meta flags they act on and the value kinds
// their conversions tell apart.
#include "Runtime/JSONSerialize/MonoPPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

#include <string>
#include <type_traits>

class OrvaneStr;

enum : TransferMetaFlags
{
    // The field is neither written nor read.
    kJSONIgnoreField = 0x00080000,
    // A 64-bit integer as 16 hexadecimal digits, its bytes in memory order.
    kJSONHex64 = 0x01000000,
};

// Initial capacity of a document's parse stack, in bytes.
constexpr size_t kJSONParseStackCapacity = 1024;

namespace JSONTransferDetail
{
template<class T>
constexpr bool kIsString = std::is_same_v<T, std::string> || std::is_same_v<T, OrvaneStr>;
template<class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template<class T>
constexpr bool kIsScriptReference = std::is_same_v<T, MonoPPtr>;
template<class T>
constexpr bool kIsEngineReference = std::is_base_of_v<PPtrBase, T> && !std::is_same_v<T, MonoPPtr>;
template<class T>
constexpr bool kIsContainer =
    !kIsString<T> && !std::is_arithmetic_v<T> && !std::is_base_of_v<PPtrBase, T> && SerializeTraits<T>::IsArray();
} // namespace JSONTransferDetail

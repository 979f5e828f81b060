/*
 * Converts between the script hash and its hex text by handing both directions to the engine's
 * hash functions. Parse and the managed call meet in INTERNAL_CALL_Parse, which overwrites the
 * caller's value.
 */
#include "scripting-api/Hash128.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptString.h"

namespace OrvaneEngine
{
namespace
{
MonoString* Hash128_Internal_Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3)
{
    return ScriptStringResult(Hash128::Internal_Hash128ToString(d0, d1, d2, d3));
}

// A null text parses as the empty one: the invalid, all-zero hash.
void Hash128_INTERNAL_CALL_Parse(MonoString* hashString, Hash128& value)
{
    Hash128::INTERNAL_CALL_Parse(hashString != nullptr ? std::string_view(hashString->text) : std::string_view(),
                                 value);
}
} // namespace

Hash128 Hash128::Parse(std::string_view hashString)
{
    Hash128 value;
    INTERNAL_CALL_Parse(hashString, value);
    return value;
}

std::string Hash128::Internal_Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3)
{
    return Hash128ToString(d0, d1, d2, d3);
}

void Hash128::INTERNAL_CALL_Parse(std::string_view hashString, Hash128& value)
{
    // Pointer and length are passed together because a string_view need not end in a null
    // character.
    value = ToScript(StringToHash128(hashString.data(), hashString.size()));
}

void Hash128::Register()
{
    // The adapters above are bound instead of the methods because managed strings cross this
    // border as MonoString pointers.
    InternalCallBinder<void>("OrvaneEngine.Hash128")
        .Static<&Hash128_Internal_Hash128ToString>("Internal_Hash128ToString")
        .Static<&Hash128_INTERNAL_CALL_Parse>("INTERNAL_CALL_Parse");
}
} // namespace OrvaneEngine

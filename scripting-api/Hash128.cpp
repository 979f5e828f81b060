#include "scripting-api/Hash128.h"

#include "scripting-api/InternalCalls.h"
#include "scripting-api/NativeLayout.h"

namespace OrvaneEngine
{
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
    AsNative(value) = StringToHash128(hashString.data(), hashString.size());
}

void Hash128::Register()
{
    const InternalCallEntry entries[] = {
        {"Internal_Hash128ToString", InternalCallAddress(&Internal_Hash128ToString)},
        {"INTERNAL_CALL_Parse", InternalCallAddress(&INTERNAL_CALL_Parse)},
    };
    RegisterInternalCalls("OrvaneEngine.Hash128", entries);
}
} // namespace OrvaneEngine

/*
 * Fills the safe reader's converter table with one template instance for each pair of stored and
 * requested type, keyed by the two type strings from SerializeTraits. A float is registered only
 * for a double request and a double only for a float one, so no stored floating value turns into
 * an integer here.
 */
#include "Runtime/Serialize/StdConverters.h"

#include "Runtime/Serialize/SafeBinaryRead.h"

#include <cstdint>

template<class Stored, class Expected>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    Stored value;
    transfer.ReadStoredValue(value);
    Expected result;
    // A stored int32_t of 256 requested as bool gives true, while the cast below to uint8_t keeps
    // the low byte, 0. A stored -1 requested as uint16_t gives 65535.
    if constexpr (std::is_same_v<Expected, bool>)
        result = value != Stored(0);
    else
        result = static_cast<Expected>(value);
    // Exactly sizeof(Expected) bytes are written, so data must point to a field of the requested
    // type, not the stored one.
    std::memcpy(data, &result, sizeof(Expected));
    return true;
}

namespace
{
template<class Stored, class Expected>
void Register()
{
    SafeBinaryRead::RegisterConverter(SerializeTraits<Stored>::GetTypeString(),
                                      SerializeTraits<Expected>::GetTypeString(),
                                      &StdTemplateConversionFunction<Stored, Expected>);
}

// The nine integer and bool types a stored integer or bool may be requested as.
template<class Stored>
void RegisterIntegerTargets()
{
    Register<Stored, uint64_t>();
    Register<Stored, int64_t>();
    Register<Stored, int32_t>();
    Register<Stored, uint32_t>();
    Register<Stored, uint16_t>();
    Register<Stored, int16_t>();
    Register<Stored, uint8_t>();
    Register<Stored, int8_t>();
    Register<Stored, bool>();
}
} // namespace

void InitializeStdConverters()
{
    Register<float, double>();
    Register<double, float>();
    Register<int32_t, float>();
    RegisterIntegerTargets<uint64_t>();
    RegisterIntegerTargets<int32_t>();
    RegisterIntegerTargets<uint32_t>();
    RegisterIntegerTargets<uint16_t>();
    RegisterIntegerTargets<int16_t>();
    RegisterIntegerTargets<uint8_t>();
    RegisterIntegerTargets<int8_t>();
    RegisterIntegerTargets<bool>();
}

void CleanupStdConverters()
{
    SafeBinaryRead::CleanupConverterTable();
}

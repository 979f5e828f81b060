/*
 * Builds event identifiers by joining a fresh random GUID and a payload name, and binds the
 * internal call for the global event queue. GenerateEventIdForPayload draws the bytes from
 * NewRandomGuid and formats them with kEventIdPattern. The only state is a random generator kept
 * per thread.
 */
#include "scripting-api/OrvaneEventQueueSystem.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "scripting-api/OrvaneString.h"

#include <array>
#include <cstdint>
#include <random>

namespace
{
// Arguments 0 to 15 are the GUID bytes, each as two upper-case hex digits, so 10 prints as 0A.
// Argument 16 is the payload name, after a last hyphen.
constexpr std::string_view kEventIdPattern = "{0:X2}{1:X2}{2:X2}{3:X2}-{4:X2}{5:X2}-{6:X2}{7:X2}-{8:X2}{9:X2}-"
                                             "{10:X2}{11:X2}{12:X2}{13:X2}{14:X2}{15:X2}-{16}";

std::array<uint8_t, 16> NewRandomGuid()
{
    // Seeded once per thread and then reused, so threads share no generator and need no lock.
    thread_local std::mt19937_64 t_Generator{std::random_device{}()};
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8)
    {
        const uint64_t word = t_Generator();
        // Spreads a word lowest byte first: 0x1122334455667788 puts 0x88 in the first byte and
        // 0x11 in the eighth. Two words fill the array.
        for (size_t b = 0; b < 8; ++b)
            bytes[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    // A version-4 (random) GUID of the standard variant.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to binary 10, so 0xFF becomes 0xBF and 0x00
    // becomes 0x80.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}
} // namespace

namespace OrvaneEngine
{
std::string OrvaneEventQueueSystem::GenerateEventIdForPayload(std::string_view eventPayloadName)
{
    const std::array<uint8_t, 16> guid = NewRandomGuid();
    const FormatArgument args[17] = {guid[0],  guid[1],  guid[2],  guid[3],  guid[4],         guid[5],
                                     guid[6],  guid[7],  guid[8],  guid[9],  guid[10],        guid[11],
                                     guid[12], guid[13], guid[14], guid[15], eventPayloadName};
    // The explicit span selects the overload that takes a list. A bare array would match the
    // variadic template as one single argument.
    return OrvaneString::Format(kEventIdPattern, std::span<const FormatArgument>(args));
}

void OrvaneEventQueueSystem::Register()
{
    InternalCallBinder<void>("OrvaneEngine.OrvaneEventQueueSystem").Static<&GetGlobalEventQueue>("GetGlobalEventQueue");
}
} // namespace OrvaneEngine

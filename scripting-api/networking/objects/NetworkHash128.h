#pragma once
// NetworkHash128: the 128-bit asset id that names the prefab a client spawns an object from;
// all zero means no asset id. Text form: 32 lower-case hex digits, byte0 first, which Parse
// reads back (a short text is padded with "0" in front, a long one read to its 32nd character).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace OrvaneEngine::Networking
{
struct NetworkHash128
{
    uint8_t byte0 = 0, byte1 = 0, byte2 = 0, byte3 = 0, byte4 = 0, byte5 = 0, byte6 = 0, byte7 = 0;
    uint8_t byte8 = 0, byte9 = 0, byte10 = 0, byte11 = 0, byte12 = 0, byte13 = 0, byte14 = 0, byte15 = 0;

    void Reset() { *this = NetworkHash128(); }
    bool IsValid() const;
    // The text is UTF-8; its characters are counted as the script strings count them.
    static NetworkHash128 Parse(std::string_view text);
    std::string ToString() const;
    static int HexToNumber(char16_t c);

    // Byte N of the value (0 to 15), in field order.
    uint8_t& Byte(size_t index);
    uint8_t Byte(size_t index) const { return const_cast<NetworkHash128*>(this)->Byte(index); }

    friend bool operator==(const NetworkHash128& a, const NetworkHash128& b) = default;
};
} // namespace OrvaneEngine::Networking

// Over all sixteen bytes, for the spawn tables keyed by asset id.
template<>
struct std::hash<OrvaneEngine::Networking::NetworkHash128>
{
    size_t operator()(const OrvaneEngine::Networking::NetworkHash128& value) const noexcept;
};

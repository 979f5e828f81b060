// The layout of a pigeon (world message) text: two marker characters, the sender's id in
// decimal, a two-character separator, then the body: "<#12345#>hello".
#pragma once

#include <cstdint>
#include <string>

namespace Network::StructMsg
{
constexpr const char* kPigeonMarker = "<#";
constexpr const char* kPigeonSeparator = "#>";

// false when the text does not start with the markers, has no separator after them or the id
// is not a decimal number.
bool ParsePigeonText(const std::string& text, uint64_t& senderId, std::string& body);
} // namespace Network::StructMsg

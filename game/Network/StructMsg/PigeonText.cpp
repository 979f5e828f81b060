/*
 * Splits a pigeon text at its marker and the first separator after it, writing the body only when
 * the id has parsed.
 */
#include "game/Network/StructMsg/PigeonText.h"

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstring>

namespace Network::StructMsg
{
bool ParsePigeonText(const std::string& text, uint64_t& senderId, std::string& body)
{
    const size_t kMarkerLength = std::strlen(kPigeonMarker);
    if (text.compare(0, kMarkerLength, kPigeonMarker) != 0)
        return false;
    // In "<#12345#>hello" the separator is at 7, the id takes 2 to 6 and the body starts at 9.
    const size_t separator = text.find(kPigeonSeparator, kMarkerLength);
    if (separator == std::string::npos)
        return false;
    if (!ParseUInt64(text.substr(kMarkerLength, separator - kMarkerLength), senderId))
        return false;
    body = text.substr(separator + std::strlen(kPigeonSeparator));
    return true;
}
} // namespace Network::StructMsg

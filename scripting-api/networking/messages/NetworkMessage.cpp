/*
 * Formats the leading bytes of a payload as decimal text.
 */
#include "scripting-api/networking/messages/NetworkMessage.h"

#include "scripting-api/networking/messages/MsgType.h"

namespace OrvaneEngine::Networking
{
std::string NetworkMessage::Dump(const ByteArray& payload, int sz)
{
    std::string text = kMsgTypeOpening;
    // Null matters only when there is a byte to read: with sz of 0 or less the result is "[]".
    if (sz > 0 && payload == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    for (int i = 0; i < sz; ++i)
    {
        if (static_cast<size_t>(i) >= payload->size())
            throw System::IndexOutOfRangeException("Index was outside the bounds of the array.");
        // The separator follows the last byte too: bytes 1 and 2 give "[1 2 ]".
        text += std::to_string((*payload)[static_cast<size_t>(i)]);
        text += kDumpSeparator;
    }
    text += kMsgTypeClosing;
    return text;
}
} // namespace OrvaneEngine::Networking

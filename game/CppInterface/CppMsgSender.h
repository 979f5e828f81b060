// Hands one message at a time to the native library, which handles it within the call.
#pragma once

#include "game/CppInterface/CppMsgId.h"
#include "game/Messages/AOTDataConfig.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IExtensible;

namespace CppInterface
{
class CppMsgSender
{
public:
    // The longest payload the record format's 16-bit length can carry.
    static constexpr int kMaxMessageLength = 32767;

    // Serialises msg and passes it to the native library; a null msg sends the id alone.
    // A message that cannot be serialised or is too long is refused with an error line.
    // Returns whether the message was handed over.
    // A secret message (a password) is zeroed in the send buffer once the native library has
    // copied it, so no stale copy of it stays in the process.
    bool Send(const IExtensible* msg, CppMsgId id, bool secret = false);

    // Sees every message before it is handed over (tests of the windows that send); null
    // removes it. The message is only valid during the call.
    using SendObserver = std::function<void(const IExtensible* msg, CppMsgId id)>;
    static void SetObserverForTests(SendObserver observer);

    size_t SendBufferCapacity() const { return m_SendBuffer.size(); }
    const std::vector<unsigned char>& SendBuffer() const { return m_SendBuffer; }

private:
    std::vector<unsigned char> m_SendBuffer = std::vector<unsigned char>(1024);
    AOTDataConfig m_Serializer;
    std::string m_Stream;
};
} // namespace CppInterface

// Polls the native library's queue of bridge records once a frame and dispatches every record
// to what is registered for its id on the public handler table.
#pragma once

#include "game/Messages/AOTDataConfig.h"
#include "game/Network/MessageHandlerMgr.h"

#include <vector>

namespace CppInterface
{
class CppMsgReceiver
{
public:
    static constexpr int kHeaderSize = 4; // i16 record length (header included), i16 id

    // Callers register and remove their handlers and delegates here directly.
    Network::MessageHandlerMgr m_MsgHandlerMgr;

    // Takes the whole queue and dispatches every record of it. A record that does not read as
    // its id's message, or whose handler throws, is logged and the walk goes on; a record
    // header that cannot be right ends the walk.
    void OnUpdate();

    // The walk over a batch already taken from the queue.
    void DispatchBatch(const unsigned char* batch, int size);

    size_t ReceiveBufferCapacity() const { return m_ReceiveBuffer.size(); }

private:
    void Dispatch(int16_t id, const unsigned char* payload, int length);

    std::vector<unsigned char> m_ReceiveBuffer = std::vector<unsigned char>(1024);
    AOTDataConfig m_Serializer;
    bool m_Walking = false;
};
} // namespace CppInterface

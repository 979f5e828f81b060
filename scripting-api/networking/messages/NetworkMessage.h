#pragma once
// NetworkMessage: the record a connection hands a handler for each message it receives: the id,
// the connection, a reader at the first byte of the body and the channel. The connection keeps
// one record and refills it for every message, so a handler must not keep it (or its reader)
// beyond its call.
#include "scripting-api/Delegate.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkReader.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
class NetworkConnection;

class NetworkMessage
{
public:
    int16_t msgType = 0;
    NetworkConnection* conn = nullptr;
    // The connection's reader, positioned after the 4-byte header; valid during the call.
    NetworkReader* reader = nullptr;
    int32_t channelId = 0;

    // "[b0 b1 ... ]" of the first sz bytes; raises the index-out-of-range error for a sz past the
    // array's end.
    static std::string Dump(const ByteArray& payload, int sz);

    // A new message of the class, read on from the reader's position (no rewind).
    template<class TMsg>
    TMsg ReadMessage()
    {
        return Reader().ReadMessage<TMsg>();
    }
    template<class TMsg>
    void ReadMessage(TMsg& message)
    {
        message.Deserialize(Reader());
    }

private:
    NetworkReader& Reader()
    {
        if (reader == nullptr)
            throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
        return *reader;
    }
};

// The handler of one message id, bound with its method's name (which the handler table's debug
// lines carry).
class NetworkMessageDelegate : public Delegate<void(NetworkMessage&)>
{
public:
    using Base = Delegate<void(NetworkMessage&)>;
    NetworkMessageDelegate() = default;
    NetworkMessageDelegate(Base bound, std::string methodName)
        : Base(std::move(bound)), m_MethodName(std::move(methodName))
    {
    }
    // A member bound to its object: NetworkMessageDelegate::Bind<&Game::OnScore>(game, "OnScore").
    template<auto Method, class T>
    static NetworkMessageDelegate Bind(T* target, std::string methodName)
    {
        return NetworkMessageDelegate(Base::template Bind<Method>(target), std::move(methodName));
    }
    // A function without a target.
    template<auto Function>
    static NetworkMessageDelegate Bind(std::string methodName)
    {
        return NetworkMessageDelegate(Base::template Bind<Function>(), std::move(methodName));
    }
    const std::string& MethodName() const { return m_MethodName; }

private:
    std::string m_MethodName;
};

// The default channels: plain sends go on the reliable one, unreliable sends on the other.
struct Channels
{
    static constexpr int DefaultReliable = 0;
    static constexpr int DefaultUnreliable = 1;
};
} // namespace OrvaneEngine::Networking

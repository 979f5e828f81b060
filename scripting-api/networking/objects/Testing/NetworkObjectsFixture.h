#pragma once
// The networked objects' test fixture: the behaviour fixture with the library's classes and the
// test behaviours registered, their invokers in the table, a fake transport, connections over
// it, a script clock the test sets, and game objects carrying an identity and behaviours.
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace OrvaneEngine::Networking::Testing
{
class NetworkObjectsTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    struct Networked
    {
        GameObjectRef gameObject;
        NetworkIdentity* identity = nullptr;
        std::vector<NetworkBehaviour*> behaviours;
        template<class T>
        T& Get(size_t index) const
        {
            return *static_cast<T*>(behaviours.at(index));
        }
    };
    // A game object with an identity (unless withIdentity is false) and behaviours of the
    // classes, in that order.
    Networked MakeNetworked(const char* name, std::initializer_list<MonoClass*> behaviourClasses,
                            bool withIdentity = true);
    GameObjectRef MakePlainObject(const char* name);
    // A connection over the fake transport with the id; maxDelay 0 sends each message at once.
    std::shared_ptr<NetworkConnection> MakeConnection(int connectionId, bool ready);
    // The same over channels of the test's choosing.
    std::shared_ptr<NetworkConnection> MakeConnection(int connectionId, bool ready, const ConnectionConfig& config);
    // The messages the fake sent to a connection: each sent packet's frames as (id, body).
    struct SentFrame
    {
        int connectionId;
        int channelId;
        int16_t msgType;
        std::vector<uint8_t> body;
    };
    std::vector<SentFrame> SentFrames() const;
    // The frames of one message type.
    std::vector<SentFrame> SentFrames(int16_t msgType) const;
    // The body handed to the handler (a function, or a member function of the object) as a
    // message that came from the connection (null for none), over exactly the bytes written, as a
    // received message is; or the rest of a reader the test has started.
    template<class Handler, class... Object>
    static void Deliver(const std::shared_ptr<NetworkConnection>& from, const NetworkWriter& body, Handler handler,
                        Object&... object)
    {
        NetworkReader reader(body.ToArray());
        Deliver(from, reader, handler, object...);
    }
    template<class Handler, class... Object>
    static void Deliver(const std::shared_ptr<NetworkConnection>& from, NetworkReader& reader, Handler handler,
                        Object&... object)
    {
        NetworkMessage message;
        message.conn = from.get();
        message.reader = &reader;
        std::invoke(handler, object..., message);
    }
    static void SetClock(float seconds);

    TestClasses m_Classes;
    MonoClass* m_Identity = nullptr;
    std::optional<FakeTransportScope> m_Fake;
};
} // namespace OrvaneEngine::Networking::Testing

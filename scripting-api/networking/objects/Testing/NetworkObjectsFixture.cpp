/*
 * Sets up the world a networked-object test runs in and turns what was sent back into readable
 * frames. SetUp registers classes from the bottom up, engine, library, then test behaviours with
 * their invokers, and last puts the fake transport in place. The Make functions build objects and
 * connections on top of that, and the connections send through the fake, whose list of sent
 * packets SentFrames splits into messages. Script time comes from one file-level clock that
 * SetClock moves, so time stands still unless a test changes it.
 */
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <algorithm>

namespace OrvaneEngine::Networking::Testing
{
namespace
{
// The library takes the address of a plain function as its time source, which can carry no state
// of its own, so the value sits here and SetUp puts it back to 0 for the next test.
float s_Clock = 0.0f;
float ClockNow()
{
    return s_Clock;
}
} // namespace

void NetworkObjectsTest::SetUp()
{
    BehaviourScriptTest::SetUp();
    // As the player does before the library registers: the engine's declared classes (the
    // serialization callbacks the stored settings use), then the core table over them.
    RegisterManagedEngineAssemblyDescriptors(mono_orvane_register_image("OrvaneEngine.dll"));
    {
        CapturedLog missingCoreEntries;
        ClearCoreScriptingClasses();
        FillCoreScriptingClasses();
    }
    ResetNetworkingForTests();
    RegisterNetworkingClasses();
    m_Identity = mono_orvane_class_for_cpp_type(typeid(NetworkIdentity));
    m_Classes = RegisterTestBehaviourClasses(m_TestImage);
    RegisterTestInvokers(m_Classes);
    TestCalls().lines.clear();
    s_Clock = 0.0f;
    SetNetworkScriptTimeForTests(&ClockNow);
    m_Fake.emplace();
}

void NetworkObjectsTest::TearDown()
{
    // The library's state is dropped while the fake transport is still in place; the fake goes
    // only after that.
    ResetNetworkingForTests();
    m_Fake.reset();
    TestCalls().lines.clear();
    BehaviourScriptTest::TearDown();
}

void NetworkObjectsTest::SetClock(float seconds)
{
    s_Clock = seconds;
}

NetworkObjectsTest::Networked NetworkObjectsTest::MakeNetworked(const char* name,
                                                                std::initializer_list<MonoClass*> behaviourClasses,
                                                                bool withIdentity)
{
    Orvane::GameObject& go = MakeObject(name);
    Networked made;
    made.gameObject = GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    if (withIdentity)
        made.identity = &Script<NetworkIdentity>(Attach(go, m_Identity));
    // Attached in list order after the identity, so Get(i) on the result is the i-th class asked
    // for.
    for (MonoClass* klass : behaviourClasses)
        made.behaviours.push_back(&Script<NetworkBehaviour>(Attach(go, klass)));
    return made;
}

GameObjectRef NetworkObjectsTest::MakePlainObject(const char* name)
{
    Orvane::GameObject& go = MakeObject(name);
    return GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
}

std::shared_ptr<NetworkConnection> NetworkObjectsTest::MakeConnection(int connectionId, bool ready)
{
    ConnectionConfig config;
    config.AddChannel(Zarnet::kQosReliable);
    config.AddChannel(Zarnet::kQosUnreliable);
    config.AddChannel(Zarnet::kQosReliable);
    return MakeConnection(connectionId, ready, config);
}

std::shared_ptr<NetworkConnection> NetworkObjectsTest::MakeConnection(int connectionId, bool ready,
                                                                      const ConnectionConfig& config)
{
    auto connection = std::make_shared<NetworkConnection>();
    connection->Initialize("127.0.0.1", 1, connectionId, HostTopology(&config, 8));
    connection->SetMaxDelay(0.0f);
    connection->isReady = ready;
    return connection;
}

std::vector<NetworkObjectsTest::SentFrame> NetworkObjectsTest::SentFrames() const
{
    std::vector<SentFrame> frames;
    for (const FakeTransport::Sent& sent : (*m_Fake)->sent)
    {
        // A packet may hold several messages, each with a four-byte header: body length, then id,
        // both low byte first. Bytes 02 00 0F 00 01 01 give length 2, id 15 and body {1, 1}, with
        // at moving from 0 to 4 to 6.
        size_t at = 0;
        while (at + 4 <= sent.bytes.size())
        {
            const size_t length = sent.bytes[at] | (sent.bytes[at + 1] << 8);
            const int16_t id = static_cast<int16_t>(sent.bytes[at + 2] | (sent.bytes[at + 3] << 8));
            at += 4;
            // A length that runs past the packet is cut to what is there, so the body comes out
            // short and the loop ends. Fewer than four bytes left over are ignored.
            const size_t end = std::min(sent.bytes.size(), at + length);
            frames.push_back({sent.connectionId, sent.channelId, id,
                              std::vector<uint8_t>(sent.bytes.begin() + static_cast<long>(at),
                                                   sent.bytes.begin() + static_cast<long>(end))});
            at = end;
        }
    }
    return frames;
}

std::vector<NetworkObjectsTest::SentFrame> NetworkObjectsTest::SentFrames(int16_t msgType) const
{
    std::vector<SentFrame> frames = SentFrames();
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [msgType](const SentFrame& frame) { return frame.msgType != msgType; }),
                 frames.end());
    return frames;
}
} // namespace OrvaneEngine::Networking::Testing

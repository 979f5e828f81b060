// Fuzzes the game server's handlers of received frames: two connections, the first holding a
// player (object 1), the second owning object 2, object 3 nobody's; the input is a list of data
// events, each [sender byte][length, 16 bits][bytes], fed to the sender's receive loop, which
// dispatches frames of ids 5 (command), 35 (ready), 38 (remove player) and any other id. After
// every event no command may have run on an object its sender has no authority over: the test
// command records the tag of the behaviour it ran on, and each sender may reach only its own.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ServerMessagesFuzz
{
namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

// Events one input may carry; the rest is ignored.
constexpr int kMaxEvents = 64;
constexpr const char* kTags[3] = {"P1", "O2", "N"};

struct World
{
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld world;
    std::vector<OrvaneEngine::Networking::Testing::HeadlessNetworkWorld::Made> objects;
    World() : objects(3) { Refresh(); }
    // A remove-player destroys its object: made again for the next input.
    void Refresh()
    {
        using namespace OrvaneEngine::Networking;
        for (int i = 0; i < 3; ++i)
        {
            if (objects[static_cast<size_t>(i)].gameObject)
                continue;
            auto& made = objects[static_cast<size_t>(i)];
            made = world.MakeNetworked(kTags[i], {world.classes.a});
            made.identity->SetNetworkInstanceId(NetworkInstanceId(static_cast<uint32_t>(i + 1)));
            made.identity->CacheBehaviours();
            static_cast<Testing::TestBehaviourA*>(made.behaviours[0])->tag = kTags[i];
        }
    }
};

bool AllowedFor(int sender, const std::string& line)
{
    const std::string own = std::string(sender == 1 ? kTags[0] : kTags[1]) + ".";
    return line.compare(0, own.size(), own) == 0;
}
} // namespace
} // namespace ServerMessagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace ServerMessagesFuzz;
    static World* s_World = new World();
    SetLogEntryHandler(&QuietLog);

    // A fresh server fed only by these connections: no transport host.
    NetworkServer::ResetForTests();
    NetworkServer::set_dontListen(true);
    NetworkServer::Listen(0);
    auto first = std::make_shared<NetworkConnection>();
    first->connectionId = 1;
    auto second = std::make_shared<NetworkConnection>();
    second->connectionId = 2;
    NetworkServer::AddConnectionForTests(first);
    NetworkServer::AddConnectionForTests(second);
    s_World->world.Frame();
    s_World->Refresh();
    for (auto& made : s_World->objects)
    {
        NetworkServer::get_instance().get_networkScene().SetLocalObject(made.identity->get_netId(), made.gameObject,
                                                                        false, true);
        made.identity->ClearClientOwner();
    }
    first->SetPlayerController(PlayerController(s_World->objects[0].gameObject, 0));
    s_World->objects[1].identity->SetClientOwner(second);

    size_t at = 0;
    for (int event = 0; event < kMaxEvents && at + 3 <= size; ++event)
    {
        const int sender = (data[at] & 1) != 0 ? 2 : 1;
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at)
            length = size - at;
        ByteArray bytes = MakeByteArray(length);
        if (length > 0)
            std::memcpy(bytes->data(), data + at, length);
        at += length;
        Testing::TestCalls().lines.clear();
        (sender == 1 ? first : second)->TransportRecieve(bytes, static_cast<int>(length), 0);
        for (const std::string& line : Testing::TestCalls().lines)
            if (!AllowedFor(sender, line))
                std::abort();
    }
    Testing::TestCalls().lines.clear();
    NetworkServer::ResetForTests();
    SetLogEntryHandler(nullptr);
    return 0;
}

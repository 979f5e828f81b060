// Fuzzes the networked object's handling of received bodies: a command, remote call, event or
// list operation dispatched by hash, or a state update (initial or not), on an identity carrying
// the test behaviours (A, its subclass B, a plain one). The first byte picks the operation, the
// second the hash (each test hash, an unknown one, or four raw bytes). Refusals are logged; a
// read past the body raises the reader's index-out-of-range error, which the receive loop
// catches; anything else is a fault.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ObjectMessagesFuzz
{
namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

struct World
{
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld world;
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld::Made object;
    World()
    {
        object = world.MakeNetworked("Fuzzed", {world.classes.a, world.classes.b, world.classes.plain});
        object.identity->SetNetworkInstanceId(OrvaneEngine::Networking::NetworkInstanceId(5));
        object.identity->CacheBehaviours();
    }
};
} // namespace
} // namespace ObjectMessagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace ObjectMessagesFuzz;
    if (size < 2)
        return 0;
    static World* s_World = new World();
    SetLogEntryHandler(&QuietLog);
    const uint8_t operation = data[0] % 6;
    size_t at = 2;
    int32_t hash = 0;
    switch (data[1] % 6)
    {
    case 0:
        hash = Testing::kCmdSetValueHash;
        break;
    case 1:
        hash = Testing::kRpcShowHash;
        break;
    case 2:
        hash = Testing::kEventFiredHash;
        break;
    case 3:
        hash = Testing::kListChangedHash;
        break;
    case 4:
        hash = -7;
        break;
    default:
        if (size < 6)
            return 0;
        hash = static_cast<int32_t>(uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                                    uint32_t(data[5]) << 24);
        at = 6;
        break;
    }
    NetworkReader reader(std::make_shared<std::vector<uint8_t>>(data + at, data + size));
    NetworkIdentity& identity = *s_World->object.identity;
    try
    {
        switch (operation)
        {
        case 0:
            identity.HandleCommand(hash, reader);
            break;
        case 1:
            identity.HandleRPC(hash, reader);
            break;
        case 2:
            identity.HandleSyncEvent(hash, reader);
            break;
        case 3:
            identity.HandleSyncList(hash, reader);
            break;
        case 4:
            identity.OnUpdateVars(reader, true);
            break;
        default:
            identity.OnUpdateVars(reader, false);
            break;
        }
    }
    catch (const System::IndexOutOfRangeException&)
    {
        // A body cut short: the receive loop logs it and goes on with the next frame.
    }
    SetLogEntryHandler(nullptr);
    return 0;
}

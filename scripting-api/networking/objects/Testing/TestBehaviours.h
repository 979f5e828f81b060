#pragma once
// Hand-written networked behaviours for the tests and tools, with the registration code a
// generator would write for them: an int and a GameObject synchronised variable on dirty bits 1
// and 2, a command, a remote call, an event and a list operation, each with its invoke
// function, and the classes' script-check routines.
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/SyncLists.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking::Testing
{
// The hashes of the test invokers.
inline constexpr int32_t kCmdSetValueHash = 0x1001;
inline constexpr int32_t kRpcShowHash = 0x1002;
inline constexpr int32_t kEventFiredHash = 0x1003;
inline constexpr int32_t kListChangedHash = 0x1004;
inline constexpr int32_t kNumbersListHash = 0x1005;
inline constexpr int32_t kNamesListHash = 0x1006;

struct Calls
{
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
};
Calls& TestCalls();

class TestBehaviourA : public NetworkBehaviour
{
public:
    static constexpr uint32_t kValueBit = 1;
    static constexpr uint32_t kTargetBit = 2;

    void set_value(int32_t newValue) { SetSyncVar(newValue, value, kValueBit); }
    void set_target(const GameObjectRef& newTarget)
    {
        SetSyncVarGameObject(newTarget, target, kTargetBit, targetNetId);
    }

    float GetNetworkSendInterval() override { return sendInterval; }
    int GetNetworkChannel() override { return channel; }
    bool OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;
    void OnStartServer() override;
    void OnStartClient() override;
    void PreStartClient() override;
    void OnStartAuthority() override;
    void OnStopAuthority() override;
    void OnStartLocalPlayer() override;
    void OnNetworkDestroy() override;
    bool OnRebuildObservers(ConnectionSet& observers, bool initialize) override;
    void OnSetLocalVisibility(bool visible) override;

    // The calls the invoke functions run.
    void CmdSetValue(int32_t newValue);
    void RpcShow(int32_t shown);

    std::string tag = "A";
    int32_t value = 0;
    GameObjectRef target;
    NetworkInstanceId targetNetId;
    int channel = 0;
    float sendInterval = 0.1f;
    // A behaviour that decides the observers: it claims and adds these.
    bool claimObservers = false;
    std::vector<std::shared_ptr<NetworkConnection>> chosenObservers;
    bool raiseOnStartServer = false;
    // OnSerialize answers this when set (else: whether anything dirty was written).
    int forcedResult = -1;
    // Extra bytes written into every not-initial part (an oversized part).
    int padding = 0;
    // Two synchronised lists, bound to this behaviour under their hashes by BindLists (the
    // list invokers bind them too, before the first received operation).
    SyncListInt numbers;
    SyncListString names;
    void BindLists();
};

// A subclass: commands of the base class reach it, list operations do not.
class TestBehaviourB : public TestBehaviourA
{
};

// A behaviour with nothing of its own: the base class's serialisation.
class PlainBehaviour : public NetworkBehaviour
{
};

// The invoke functions, as registration code writes them.
void InvokeCmdSetValue(NetworkBehaviour& target, NetworkReader& reader);
void InvokeRpcShow(NetworkBehaviour& target, NetworkReader& reader);
void InvokeEventFired(NetworkBehaviour& target, NetworkReader& reader);
void InvokeListChanged(NetworkBehaviour& target, NetworkReader& reader);
void InvokeNumbersList(NetworkBehaviour& target, NetworkReader& reader);
void InvokeNamesList(NetworkBehaviour& target, NetworkReader& reader);

// Registers the classes in the image ("Tests" namespace) and returns them.
struct TestClasses
{
    MonoClass* a = nullptr;
    MonoClass* b = nullptr;
    MonoClass* plain = nullptr;
};
TestClasses RegisterTestBehaviourClasses(MonoImage* image);
// Hash, kind, class, function and name of each test invoker.
void RegisterTestInvokers(const TestClasses& classes);
// The script-check routines of the classes.
void RegisterTestBehaviourACRC();
void RegisterTestBehaviourBCRC();
void RegisterPlainBehaviourCRC();
} // namespace OrvaneEngine::Networking::Testing

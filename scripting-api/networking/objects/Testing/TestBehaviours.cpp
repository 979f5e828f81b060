/*
 * Gives the networked tests behaviours whose callbacks leave a trace: start-up, authority and
 * other callbacks add a line with the behaviour's tag to one shared list, which a test then
 * compares in order. A received call arrives as a hash, is looked up in the table
 * RegisterTestInvokers fills, and reaches an invoke function that reads the arguments and acts on
 * them. RegisterTestBehaviourClasses has to run before that, as the table stores the class beside
 * the function. Serialising and deserialising must stay mirror images, since the data carries no
 * field names.
 */
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking::Testing
{
// One list for the whole process, built on first use and handed out by reference, so lines stay
// until someone clears them; the fixture does so before and after a test.
Calls& TestCalls()
{
    static Calls s_Calls;
    return s_Calls;
}

// The initial form is value then target with no mask. An update starts with the dirty mask and
// holds only the marked fields: with mask 1 and value 8 it writes 1, then 8, and no target.
bool TestBehaviourA::OnSerialize(NetworkWriter& writer, bool initialState)
{
    if (initialState)
    {
        writer.WritePackedUInt32(static_cast<uint32_t>(value));
        writer.Write(target);
        return true;
    }
    const uint32_t dirty = get_syncVarDirtyBits();
    writer.WritePackedUInt32(dirty);
    if ((dirty & kValueBit) != 0)
        writer.WritePackedUInt32(static_cast<uint32_t>(value));
    if ((dirty & kTargetBit) != 0)
        writer.Write(target);
    // Padding comes after the fields and in updates only. The receiving behaviour needs the same
    // padding count, or its reader stops at the wrong place for what follows.
    for (int i = 0; i < padding; ++i)
        writer.Write(uint8_t(0xEE));
    // The forced answer changes only the return value: 0 gives false, other values but -1 give
    // true, and the bytes written above stay in the writer.
    if (forcedResult != -1)
        return forcedResult != 0;
    return dirty != 0;
}

// Fields are assigned directly and not through set_value or set_target, so receiving a value marks
// nothing dirty here, and targetNetId is left as it was.
void TestBehaviourA::OnDeserialize(NetworkReader& reader, bool initialState)
{
    if (initialState)
    {
        value = static_cast<int32_t>(reader.ReadPackedUInt32());
        target = reader.ReadGameObject();
        TestCalls().Add(tag + ".OnDeserialize initial " + std::to_string(value));
        return;
    }
    const uint32_t dirty = reader.ReadPackedUInt32();
    if ((dirty & kValueBit) != 0)
        value = static_cast<int32_t>(reader.ReadPackedUInt32());
    if ((dirty & kTargetBit) != 0)
        target = reader.ReadGameObject();
    for (int i = 0; i < padding; ++i)
        reader.ReadByte();
    TestCalls().Add(tag + ".OnDeserialize " + std::to_string(value));
}

void TestBehaviourA::OnStartServer()
{
    TestCalls().Add(tag + ".OnStartServer");
    // Thrown after the line is added, so a test can see that the call was made although it failed.
    if (raiseOnStartServer)
        throw System::InvalidOperationException("start failed");
}

void TestBehaviourA::OnStartClient()
{
    TestCalls().Add(tag + ".OnStartClient");
}

void TestBehaviourA::PreStartClient()
{
    TestCalls().Add(tag + ".PreStartClient");
}

void TestBehaviourA::OnStartAuthority()
{
    TestCalls().Add(tag + ".OnStartAuthority");
}

void TestBehaviourA::OnStopAuthority()
{
    TestCalls().Add(tag + ".OnStopAuthority");
}

void TestBehaviourA::OnStartLocalPlayer()
{
    TestCalls().Add(tag + ".OnStartLocalPlayer");
}

void TestBehaviourA::OnNetworkDestroy()
{
    TestCalls().Add(tag + ".OnNetworkDestroy");
}

bool TestBehaviourA::OnRebuildObservers(ConnectionSet& observers, bool)
{
    if (!claimObservers)
        return false;
    for (const auto& connection : chosenObservers)
        observers.Add(connection);
    return true;
}

void TestBehaviourA::OnSetLocalVisibility(bool visible)
{
    TestCalls().Add(tag + ".OnSetLocalVisibility " + (visible ? "true" : "false"));
}

void TestBehaviourA::CmdSetValue(int32_t newValue)
{
    TestCalls().Add(tag + ".CmdSetValue " + std::to_string(newValue));
    set_value(newValue);
}

void TestBehaviourA::RpcShow(int32_t shown)
{
    TestCalls().Add(tag + ".RpcShow " + std::to_string(shown));
}

// The cast is unchecked: the target must be a TestBehaviourA or derive from it, which the class
// stored with the invoker is there to settle. The int travels as packed unsigned, so -1 goes as
// 4294967295 and comes back as -1.
void InvokeCmdSetValue(NetworkBehaviour& target, NetworkReader& reader)
{
    static_cast<TestBehaviourA&>(target).CmdSetValue(static_cast<int32_t>(reader.ReadPackedUInt32()));
}

void InvokeRpcShow(NetworkBehaviour& target, NetworkReader& reader)
{
    static_cast<TestBehaviourA&>(target).RpcShow(static_cast<int32_t>(reader.ReadPackedUInt32()));
}

// Does not touch the target, so it runs on a behaviour of another class too. The number is a fixed
// four-byte int, low byte first: {5, 0, 0, 0} adds "EventFired 5".
void InvokeEventFired(NetworkBehaviour&, NetworkReader& reader)
{
    TestCalls().Add("EventFired " + std::to_string(reader.ReadInt32()));
}

void InvokeListChanged(NetworkBehaviour& target, NetworkReader& reader)
{
    const uint8_t operation = reader.ReadByte();
    const uint32_t index = reader.ReadPackedUInt32();
    TestCalls().Add(static_cast<TestBehaviourA&>(target).tag + ".ListChanged " + std::to_string(operation) + " " +
                    std::to_string(index));
}

void TestBehaviourA::BindLists()
{
    numbers.InitializeBehaviour(this, kNumbersListHash);
    names.InitializeBehaviour(this, kNamesListHash);
}

void InvokeNumbersList(NetworkBehaviour& target, NetworkReader& reader)
{
    auto& behaviour = static_cast<TestBehaviourA&>(target);
    behaviour.BindLists();
    behaviour.numbers.HandleMsg(reader);
}

void InvokeNamesList(NetworkBehaviour& target, NetworkReader& reader)
{
    auto& behaviour = static_cast<TestBehaviourA&>(target);
    behaviour.BindLists();
    behaviour.names.HandleMsg(reader);
}

TestClasses RegisterTestBehaviourClasses(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    MonoClass* base = NetworkBehaviour::Class();
    // A is built before B because B names it as parent; the base class must already be registered.
    TestClasses classes;
    classes.a = ManagedClassBuilder(image, "Tests", "TestBehaviourA")
                    .Parent(base)
                    .CppType<TestBehaviourA>()
                    .Method<&RegisterTestBehaviourACRC>(kRegisterScriptCRCRoutine, kStatic);
    // Derives from A, not directly from NetworkBehaviour: the script check passes it over.
    classes.b = ManagedClassBuilder(image, "Tests", "TestBehaviourB")
                    .Parent(classes.a)
                    .CppType<TestBehaviourB>()
                    .Method<&RegisterTestBehaviourBCRC>(kRegisterScriptCRCRoutine, kStatic);
    classes.plain = ManagedClassBuilder(image, "Tests", "PlainBehaviour")
                        .Parent(base)
                        .CppType<PlainBehaviour>()
                        .Method<&RegisterPlainBehaviourCRC>(kRegisterScriptCRCRoutine, kStatic);
    return classes;
}

void RegisterTestInvokers(const TestClasses& classes)
{
    NetworkBehaviour::RegisterCommandDelegate(classes.a, kCmdSetValueHash,
                                              CmdDelegate(&InvokeCmdSetValue, "RunCmdSetValue"));
    NetworkBehaviour::RegisterRpcDelegate(classes.a, kRpcShowHash, CmdDelegate(&InvokeRpcShow, "RunRpcShow"));
    NetworkBehaviour::RegisterEventDelegate(classes.a, kEventFiredHash,
                                            CmdDelegate(&InvokeEventFired, "RunEventFired"));
    NetworkBehaviour::RegisterSyncListDelegate(classes.a, kListChangedHash,
                                               CmdDelegate(&InvokeListChanged, "RunListChanged"));
    NetworkBehaviour::RegisterSyncListDelegate(classes.a, kNumbersListHash,
                                               CmdDelegate(&InvokeNumbersList, "RunNumbersList"));
    NetworkBehaviour::RegisterSyncListDelegate(classes.a, kNamesListHash,
                                               CmdDelegate(&InvokeNamesList, "RunNamesList"));
}

void RegisterTestBehaviourACRC()
{
    NetworkCRC::RegisterBehaviour("TestBehaviourA", 0);
}

void RegisterTestBehaviourBCRC()
{
    // B is not a direct subclass of NetworkBehaviour, so refilling the script table from the image
    // does not reach this entry and channel 2 does not appear there.
    NetworkCRC::RegisterBehaviour("TestBehaviourB", 2);
}

void RegisterPlainBehaviourCRC()
{
    NetworkCRC::RegisterBehaviour("PlainBehaviour", 1);
}
} // namespace OrvaneEngine::Networking::Testing

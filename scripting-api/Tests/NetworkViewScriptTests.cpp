// The script faces of the legacy network layer's views: the view ID value type with its boxed
// equality and text forms, and the view handle's members over a native view, refusing a group
// outside 0 to 31 and raising on a destroyed view.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/Transport/BitStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BitStream.h"
#include "scripting-api/Network.h"
#include "scripting-api/NetworkViewRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace NetworkViewScriptTests
{
using OrvaneEngine::NetworkViewID;
using OrvaneEngine::NetworkViewRef;
using NetworkViewScriptTest = ScriptingApiTesting::ScriptingApiTest;

// Equality covers all three fields, and Equals takes a boxed object of whatever type, so the
// checks vary one field or the boxed type at a time.
TEST_F(NetworkViewScriptTest, ViewIDsCompareFieldForFieldAndOnlyWithBoxedViewIDs)
{
    EXPECT_EQ(NetworkViewID::get_unassigned(), NetworkViewID());
    EXPECT_EQ(NetworkViewID::get_unassigned().ToString(), "AllocatedID: 0");
    // The last field picks the kind of ID: with 1 the text reads as a scene ID, with the second
    // field as the number and the first as the level prefix, while the all-zero ID reads as an
    // allocated one.
    const NetworkViewID scene{3, 7, 1};
    EXPECT_EQ(scene.ToString(), "SceneID: 7 Level Prefix: 3");
    // The hash is the exclusive or of the three fields: 3 ^ 7 is 4, and 4 ^ 1 gives 5.
    EXPECT_EQ(scene.GetHashCode(), 3 ^ 7 ^ 1);
    EXPECT_NE(scene, (NetworkViewID{3, 7, 0}));

    // The boxed integer has the same value as the ID's middle field, so Equals has to look at the
    // boxed class before it compares contents.
    const int32_t seven = 7;
    MonoObject* boxedInt = mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(int32_t)), &seven);
    EXPECT_FALSE(scene.Equals(boxedInt));
    EXPECT_FALSE(scene.Equals(nullptr));
    MonoObject* boxedView = mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkViewID, &scene);
    EXPECT_TRUE(scene.Equals(boxedView));
    // Only the first field differs from scene (0 against 3), which shows that the boxed comparison
    // takes in the level prefix too.
    const NetworkViewID other{0, 7, 1};
    MonoObject* boxedOther = mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkViewID, &other);
    EXPECT_FALSE(scene.Equals(boxedOther));
    // Without a network manager nobody owns anything.
    EXPECT_FALSE(scene.get_isMine());
    // An index of -1 stands for no player, since 0 is already the index of the server's own
    // player.
    EXPECT_EQ(scene.get_owner().index, -1);
}

// The handle is const throughout, yet its setters work: they change the native view behind it and
// not the handle itself.
TEST_F(NetworkViewScriptTest, TheViewHandleReachesTheNativeViewAndRefusesGroupsPast31)
{
    // The trailing nullptr ends the list of component names.
    Orvane::GameObject& object = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
    ::NetworkView& native = *object.QueryComponent<::NetworkView>();
    native.Reset();
    const NetworkViewRef view = OrvaneEngine::FaceOf<NetworkViewRef>(&native);
    ASSERT_TRUE(view);

    // The last field is 1, so the native side must report a scene ID with the value 12, and
    // reading it back must give an equal value.
    const NetworkViewID id{0, 12, 1};
    view.set_viewID(id);
    EXPECT_EQ(native.GetViewID().GetIDValue(), 12u);
    EXPECT_TRUE(native.GetViewID().IsSceneID());
    EXPECT_EQ(view.get_viewID(), id);

    // A group other than the default goes in first, so that a refused write can be told apart from
    // one that reset the group.
    view.set_group(5);
    EXPECT_EQ(view.get_group(), 5);
    // These are the nearest values outside either end of the range. Each pass has its own captured
    // log, so the message for -1 can't satisfy the check for 32.
    for (int bad : {-1, 32})
    {
        CapturedLog log;
        view.set_group(bad);
        EXPECT_TRUE(log.Contains("Network groups are 0 to 31")) << log.Text();
        EXPECT_EQ(view.get_group(), 5);
    }

    // The native view holds the mode as a plain integer, so the enumerator has to keep the value
    // 2.
    view.set_stateSynchronization(OrvaneEngine::NetworkStateSynchronization::Unreliable);
    EXPECT_EQ(native.GetStateSynchronization(), 2);
    // Nothing in this test set the observed component, yet it is already the object's transform.
    // Comparing wrappers checks that the script gets the very same script object and not just an
    // equal one.
    EXPECT_EQ(view.get_observed().GetWrapper(), ::Scripting::ScriptingWrapperFor(object.QueryComponentTransform()));
    // An empty reference is a valid argument here and clears the observed component.
    view.set_observed(OrvaneEngine::ComponentRef());
    EXPECT_EQ(native.GetObserved(), nullptr);

    // Without a manager no view is found; a destroyed view raises.
    EXPECT_FALSE(NetworkViewRef::Find(id));
    // The view goes with its game object, so the native reference must not be used after this
    // line. The handle may still be used, because it raises instead of reaching the dead view. The
    // check asks only that something was raised, not which exception.
    DestroyObjectHighLevel(&object);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { view.get_group(); }), "");
}
// The static face over a manager in the context: removal forms pass their masks, service
// addresses keep or drop their ports, and a game object without a view is not destroyed.
TEST_F(NetworkViewScriptTest, TheStaticFaceReachesTheManager)
{
    // The test makes the manager itself and puts it in the context by hand, so it also has to take
    // it out and destroy it at the end. The static members below reach the manager through that
    // context slot.
    auto* manager = static_cast<NetworkManager*>(
        Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    using OrvaneEngine::Network;
    EXPECT_FALSE(Network::get_isServer());
    // A result of 0 means the server started. The server then counts as player 0 and has no
    // connections yet.
    ASSERT_EQ(Network::InitializeServer(2, 0), 0);
    EXPECT_TRUE(Network::get_isServer());
    EXPECT_EQ(Network::get_player().index, 0);
    EXPECT_TRUE(Network::get_connections().empty());

    ::NetworkViewID id;
    // All the calls buffered below carry this one view ID, so the last removal can find them by
    // view alone.
    id.SetAllocatedID(5);
    PeerKit::BitStream call;
    call.Write(int32_t(1));
    // Group 3 is buffered twice to show that a removal takes each match and not just the first. Of
    // the four calls two are left, and they keep their order: group 0, then group 4.
    for (uint32_t group : {0u, 3u, 3u, 4u})
        ASSERT_TRUE(manager->AddRPC("Call" + std::to_string(group), 0, id, group, call));
    Network::RemoveRPCsInGroup(3); // the mask 8
    ASSERT_EQ(manager->GetRPCBuffer().size(), 2u);
    EXPECT_EQ(manager->GetRPCBuffer()[0].group, 0u);
    EXPECT_EQ(manager->GetRPCBuffer()[1].group, 4u);
    // The 4 is a group number and not a mask. Read as a mask it would mean group 2, nothing would
    // match and both calls would stay; as a group it takes one and leaves the call in group 0.
    Network::RemoveRPCs(OrvaneEngine::NetworkPlayer{0}, 4);
    ASSERT_EQ(manager->GetRPCBuffer().size(), 1u);
    // This form names no group, so it also takes the remaining call in group 0.
    Network::RemoveRPCs(OrvaneEngine::NetworkViewID::FromNative(id));
    EXPECT_TRUE(manager->GetRPCBuffer().empty());

    // The proxy getter gives back the bare address even though a port is set as well.
    Network::set_proxyIP("10.1.2.3");
    Network::set_proxyPort(4000);
    EXPECT_EQ(Network::get_proxyIP(), "10.1.2.3");
    EXPECT_EQ(Network::get_proxyPort(), 4000);
    Network::set_connectionTesterIP("10.1.2.4");
    EXPECT_EQ(Network::get_connectionTesterIP(), "10.1.2.4");
    Network::set_natFacilitatorIP("10.1.2.5");
    // Unlike the proxy's, the facilitator's address getter joins the port on after a colon, so a
    // caller must not add it again.
    Network::set_natFacilitatorPort(5000);
    EXPECT_EQ(Network::get_natFacilitatorIP(), "10.1.2.5:5000");

    // This object has a transform but no network view, so Destroy logs the reason and has no view
    // to work on.
    Orvane::GameObject& plain = CreateGameObject("Plain", "Transform", nullptr);
    {
        CapturedLog log;
        Network::Destroy(OrvaneEngine::FaceOf<OrvaneEngine::GameObjectRef>(&plain));
        EXPECT_TRUE(log.Contains("no network view is attached")) << log.Text();
    }
    // A message's view: none for the unassigned ID; the view itself otherwise.
    Orvane::GameObject& viewed = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
    ::NetworkViewID scene;
    scene.SetSceneID(9);
    viewed.QueryComponent<::NetworkView>()->SetViewID(scene);
    // A default message info carries the unassigned ID, which gives an empty reference and a log
    // line, not an exception.
    OrvaneEngine::NetworkMessageInfo info;
    {
        CapturedLog log;
        EXPECT_FALSE(OrvaneEngine::NetworkViewOf(info));
        EXPECT_TRUE(log.Contains("its view ID is unassigned")) << log.Text();
    }
    // The ID is looked up among the live views, so this needs the manager in the context and the
    // ID already set on the view.
    info.networkView = OrvaneEngine::NetworkViewID::FromNative(scene);
    EXPECT_EQ(OrvaneEngine::NetworkViewOf(info).GetWrapper(),
              ::Scripting::ScriptingWrapperFor(viewed.QueryComponent<::NetworkView>()));

    // The order matters: the server is shut down while the static members can still reach the
    // manager, then the context slot is cleared, and only then is the manager destroyed, so that
    // the context never points to a dead object.
    Network::Disconnect();
    EXPECT_FALSE(Network::get_isServer());
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyObjectHighLevel(manager);
}

// A script's own state: OnSerializeNetworkView writes its fields on one end and reads them on
// the other; the stream it kept raises once the call is over.
struct StateScript : OrvaneEngine::MonoBehaviour
{
    // One method serves both directions: each Serialize call writes its argument or overwrites it,
    // depending on the stream. Both ends therefore have to go through the same fields in the same
    // order.
    void OnSerializeNetworkView(OrvaneEngine::BitStream* stream, OrvaneEngine::NetworkMessageInfo info)
    {
        const OrvaneEngine::BitStreamRef s(stream);
        writing = s.get_isWriting();
        s.Serialize(number);
        s.Serialize(speed);
        s.Serialize(at);
        s.Serialize(letter);
        s.Serialize(label);
        // Keeping the stream object past the call is done on purpose, so that the test can use it
        // once its native stream has gone.
        kept = stream;
        sender = info.sender.index;
    }
    int32_t number = 0;
    float speed = 0;
    OrvaneEngine::Vector3 at;
    char16_t letter = 0;
    std::string label;
    bool writing = false;
    int sender = -2;
    ScriptRef<OrvaneEngine::BitStream> kept;
};

class StateScriptTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    // The scripting classes are registered before StateScript is built, because its parent is
    // looked up by name. The map from class IDs is rebuilt in between to take in the new classes.
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        RegisterScriptingApiClasses();
        m_Manager->RebuildClassIDToScriptingClass();
        // The callback is bound by its name, so the string has to match the one the network view
        // calls.
        m_StateScript = ManagedClassBuilder(m_TestImage, "Tests", "StateScript")
                            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                            .CppType<StateScript>()
                            .Method<&StateScript::OnSerializeNetworkView>("OnSerializeNetworkView");
    }

    // A game object whose view observes its StateScript.
    StateScript& Viewed(const char* name, ::NetworkView*& view)
    {
        Orvane::GameObject& object = CreateGameObject(name, "Transform", "NetworkView", nullptr);
        MonoBehaviour& behaviour = Attach(object, m_StateScript);
        view = object.QueryComponent<::NetworkView>();
        view->SetObserved(&behaviour);
        return Script<StateScript>(behaviour);
    }

    MonoClass* m_StateScript = nullptr;
};

TEST_F(StateScriptTest, AScriptSerialisesItsStateAndAKeptStreamRaisesAfterwards)
{
    ::NetworkView* senderView = nullptr;
    ::NetworkView* receiverView = nullptr;
    StateScript& sender = Viewed("sender", senderView);
    StateScript& receiver = Viewed("receiver", receiverView);
    sender.number = -7;
    sender.speed = 2.5f;
    sender.at = OrvaneEngine::Vector3(1, 2, 3);
    sender.letter = u'\u0141'; // only its low byte, 0x41, travels
    sender.label = "hello";
    // The high byte 0x22 must survive the read: with the low byte 0x41 from the sender, 0x2200
    // becomes 0x2241.
    receiver.letter = u'\u2200';

    PeerKit::BitStream stream;
    std::vector<uint8_t> state;
    ASSERT_TRUE(senderView->Pack(stream, &state, nullptr, 0, 128));
    EXPECT_TRUE(sender.writing);
    // The receiver reads after the message header, as the manager hands it on.
    uint8_t byte = 0;
    uint64_t stamp = 0;
    ::NetworkViewID id;
    // The header is a byte, a 64-bit stamp, another byte and the view ID. They have to be read in
    // this order, or Unpack would take header bits for the script's fields.
    ASSERT_TRUE(stream.Read(byte) && stream.Read(stamp) && stream.Read(byte) && id.Read(stream));
    receiverView->Unpack(stream, ::NetworkMessageInfo(), 128);
    EXPECT_FALSE(receiver.writing);
    EXPECT_EQ(receiver.number, -7);
    EXPECT_EQ(receiver.speed, 2.5f);
    EXPECT_EQ(receiver.at.y, 2.0f);
    EXPECT_EQ(receiver.letter, u'\u2241');
    EXPECT_EQ(receiver.label, "hello");

    // The script object is still there, so the exception below comes from its stream having ended
    // with the call and not from an empty reference.
    ASSERT_NE(sender.kept.Get(), nullptr);
    const OrvaneEngine::BitStreamRef kept(sender.kept.Get());
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { kept.Serialize(sender.number); }),
              "NullReferenceException: Object reference not set to an instance of an object");
}
} // namespace NetworkViewScriptTests

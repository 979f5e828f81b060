// The network animator over a real animator: a lamp whose controller has "Speed", "Mode", "Lit"
// and "Flash" and the states "Dim" and "Lit". An owner's trigger goes to the server and fires
// only when it comes back; an owner's own state coming back changes nothing, while a copy takes
// it; without a ready connection a trigger sends nothing and fires nothing.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace NetworkAnimatorLampTests
{
using OrvaneEngine::AnimatorRef;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkAnimator;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

class NetworkAnimatorLampTest : public OrvaneEngine::Networking::Testing::NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        m_OwnAnimation = GetIAnimation() == nullptr;
        if (m_OwnAnimation)
            SetIAnimation(&m_Animation);
        m_Controller = ObjectTransferTesting::Produce<AnimatorController>();
        std::string error;
        ASSERT_TRUE(FillAndWakeAnimatorController(LampController(false), *m_Controller, error)) << error;
        m_Connection = MakeConnection(1, true);
    }
    void TearDown() override
    {
        NetworkClient::SetActive(false);
        NetworkObjectsTest::TearDown();
        if (m_OwnAnimation)
            SetIAnimation(nullptr);
    }

public:
    struct Lamp
    {
        Networked object;
        NetworkAnimator* network = nullptr;
        ::Animator* native = nullptr;
    };
    // A client's lamp with id 5 in the client scene: the owner's (authority, local player
    // authority) or another's copy.
    Lamp MakeLamp(bool owner)
    {
        NetworkClient::SetActive(true);
        Lamp lamp;
        lamp.object = MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
        auto& go = *static_cast<Orvane::GameObject*>(lamp.object.gameObject.GetCachedPtr());
        lamp.native = static_cast<::Animator*>(AddComponent(go, "Animator"));
        lamp.native->SetRuntimeAnimatorController(m_Controller);
        lamp.network = &lamp.object.Get<NetworkAnimator>(0);
        lamp.network->set_animator(OrvaneEngine::FaceOf<AnimatorRef>(lamp.native));
        lamp.object.identity->set_localPlayerAuthority(true);
        lamp.object.identity->SetNetworkInstanceId(NetworkInstanceId(5));
        ClientScene::SetLocalObject(NetworkInstanceId(5), lamp.object.gameObject);
        if (owner)
        {
            lamp.object.identity->ForceAuthority(true);
            lamp.network->OnStartAuthority();
        }
        Frames(lamp, 2);
        return lamp;
    }
    static void Frames(const Lamp& lamp, int count)
    {
        for (int i = 0; i < count; ++i)
            lamp.native->UpdateWithDelta(1.0f / 30.0f);
    }
    static bool Flag(const Lamp& lamp, const char* name)
    {
        bool value = false;
        lamp.native->GetBool(AnimatorRef::StringToHash(name), value);
        return value;
    }
    static int32_t StateHash(const Lamp& lamp)
    {
        AnimatorStateInfo info{};
        lamp.native->GetAnimatorStateInfo(0, kCurrentState, info);
        return info.m_FullPathHash;
    }
    // The frames the fake sent with the id, in order.
    // A body as it comes back from the server, handed to the client scene's handler.
    static void Receive(const std::vector<uint8_t>& body, void (*handler)(NetworkMessage&))
    {
        NetworkReader reader(std::make_shared<std::vector<uint8_t>>(body));
        Deliver(nullptr, reader, handler);
    }

    TorvikAnimation m_Animation;
    bool m_OwnAnimation = false;
    AnimatorController* m_Controller = nullptr;
    std::shared_ptr<NetworkConnection> m_Connection;
};

TEST_F(NetworkAnimatorLampTest, WithoutAReadyConnectionAnOwnersTriggerSendsNothingAndFiresNothing)
{
    NetworkClient client;
    Lamp lamp = MakeLamp(true);
    lamp.network->SetTrigger("Flash");
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_FALSE(Flag(lamp, "Flash"));
}

TEST_F(NetworkAnimatorLampTest, AnOwnersTriggerFiresOnlyWhenItComesBackFromTheServer)
{
    NetworkClient client;
    Lamp lamp = MakeLamp(true);
    ClientScene::SetReady(m_Connection);
    lamp.network->SetTrigger("Flash");
    const std::vector<SentFrame> sent = SentFrames(MsgType::AnimationTrigger);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(Flag(lamp, "Flash")) << "a trigger is not set where it is fired";
    Receive(sent[0].body, &NetworkAnimator::OnAnimationTriggerClientMessage);
    EXPECT_TRUE(Flag(lamp, "Flash")) << "the trigger coming back sets it, authority or not";
}

// The owner's state message (the lamp switched on, "Lit" set) comes back to the owner and to a
// copy: the owner, whose lamp has since been switched off, keeps its own state; the copy takes it.
TEST_F(NetworkAnimatorLampTest, AnOwnerIgnoresItsOwnStateComingBackAndACopyTakesIt)
{
    NetworkClient client;
    Lamp owner = MakeLamp(true);
    ClientScene::SetReady(m_Connection);
    SetClock(1.0f);
    owner.network->FixedUpdate(); // the first state observed
    owner.native->SetBool(AnimatorRef::StringToHash("Lit"), true);
    const int32_t dim = StateHash(owner);
    Frames(owner, 6);
    ASSERT_NE(StateHash(owner), dim) << "the 0.1 s transition has brought the lamp to \"Lit\"";
    owner.network->FixedUpdate(); // the state "Lit"
    const std::vector<SentFrame> states = SentFrames(MsgType::Animation);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(owner.network->GetTrackingText(2), "Sent: Lit:True");

    owner.native->SetBool(AnimatorRef::StringToHash("Lit"), false);
    const int32_t ownState = StateHash(owner);
    Receive(states[1].body, &NetworkAnimator::OnAnimationClientMessage);
    EXPECT_FALSE(Flag(owner, "Lit")) << "the owner's own state coming back is ignored";
    EXPECT_EQ(StateHash(owner), ownState);
    EXPECT_EQ(owner.network->GetTrackingText(2), "Sent: Lit:True");

    ClientScene::ResetForTests();
    Lamp copy = MakeLamp(false);
    EXPECT_FALSE(Flag(copy, "Lit"));
    Receive(states[1].body, &NetworkAnimator::OnAnimationClientMessage);
    EXPECT_TRUE(Flag(copy, "Lit")) << "a copy takes the owner's parameters";
    EXPECT_EQ(copy.network->GetTrackingText(2), "Recv: Lit:True");
}
// The state message's hash, as the Part's rules give it: 0 for the first state observed, for a
// transition and for the state a transition reaches; the state's own hash (and its time) only
// for a change from one state to another without a transition.
TEST_F(NetworkAnimatorLampTest, StateMessagesCarryHashZeroExceptForAStateChangeWithoutATransition)
{
    NetworkClient client;
    Lamp lamp = MakeLamp(true);
    ClientScene::SetReady(m_Connection);
    SetClock(1.0f);
    const int lit = AnimatorRef::StringToHash("Lit");
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool sends;
        int32_t stateHash;
    };
    const int32_t dim = AnimatorRef::StringToHash("Base Layer.Dim");
    const std::vector<Step> steps = {
        {"the first state", [] {}, true, 0},
        {"no change", [&] { Frames(lamp, 1); }, false, 0},
        {"a transition", [&] { lamp.native->SetBool(lit, true), Frames(lamp, 1); }, true, 0},
        {"the state it reached", [&] { Frames(lamp, 6); }, true, 0},
        {"a jump without a transition",
         [&]
         {
             lamp.native->SetBool(lit, false);
             lamp.network->get_animator().Play(dim, 0, 0.25f);
             Frames(lamp, 1);
         },
         true, dim},
    };
    size_t sent = 0;
    for (const Step& step : steps)
    {
        step.change();
        lamp.network->FixedUpdate();
        const std::vector<SentFrame> states = SentFrames(MsgType::Animation);
        ASSERT_EQ(states.size(), sent + (step.sends ? 1 : 0)) << step.what;
        if (!step.sends)
            continue;
        NetworkReader reader(std::make_shared<std::vector<uint8_t>>(states.back().body));
        EXPECT_EQ(reader.ReadPackedUInt32(), 5u) << step.what;
        EXPECT_EQ(int32_t(reader.ReadPackedUInt32()), step.stateHash) << step.what;
        const float time = reader.ReadSingle();
        EXPECT_EQ(time > 0.0f, step.stateHash != 0) << step.what << ": time " << time;
        sent = states.size();
    }
}

// A state or parameter message replaces the one before it and says nothing of its age: over a
// plain reliable channel an older one resent after a loss lands after a newer one and turns the
// copy's lamp back off. Where the configuration has a reliable sequenced channel they travel on
// it (the transport holds a later one until the earlier has arrived); otherwise on the plain one.
// A trigger is an event of its own and stays on the plain channel.
TEST_F(NetworkAnimatorLampTest, StatesAndParametersTravelOnTheOrderedChannelWhereThereIsOne)
{
    using OrvaneEngine::Networking::ConnectionConfig;
    struct Case
    {
        const char* what;
        std::vector<Zarnet::QosType> channels;
        int stateChannel;
    };
    const Case cases[] = {
        {"reliable, unreliable, reliable", {Zarnet::kQosReliable, Zarnet::kQosUnreliable, Zarnet::kQosReliable}, 0},
        {"reliable, unreliable sequenced, reliable sequenced",
         {Zarnet::kQosReliable, Zarnet::kQosUnreliableSequenced, Zarnet::kQosReliableSequenced},
         2},
    };
    NetworkClient client;
    Lamp lamp = MakeLamp(true);
    const int lit = AnimatorRef::StringToHash("Lit");
    int connectionId = 10;
    float clock = 1.0f;
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        for (const Zarnet::QosType qos : c.channels)
            config.AddChannel(qos);
        const std::shared_ptr<NetworkConnection> connection = MakeConnection(++connectionId, true, config);
        ClientScene::SetReady(connection);
        // The lamp switched on and back off: two states, each with its parameters, and the
        // periodic parameter update each time the interval has passed.
        for (const bool on : {true, false})
        {
            SetClock(clock += 1.0f);
            lamp.native->SetBool(lit, on);
            Frames(lamp, 6);
            lamp.network->FixedUpdate();
        }
        lamp.network->SetTrigger("Flash");
        std::vector<int16_t> types;
        for (const SentFrame& frame : SentFrames())
        {
            if (frame.connectionId != connectionId)
                continue;
            types.push_back(frame.msgType);
            const int expected = frame.msgType == MsgType::AnimationTrigger ? 0 : c.stateChannel;
            EXPECT_EQ(frame.channelId, expected) << c.what << ": message " << frame.msgType;
        }
        EXPECT_EQ(types, (std::vector<int16_t>{MsgType::AnimationParameters, MsgType::Animation,
                                               MsgType::AnimationParameters, MsgType::Animation,
                                               MsgType::AnimationTrigger}))
            << c.what;
    }
}

// With no parameter selected the periodic update still goes out at every interval, with an
// empty block.
TEST_F(NetworkAnimatorLampTest, WithNothingSelectedAnEmptyBlockGoesOutEveryInterval)
{
    NetworkClient client;
    Lamp lamp = MakeLamp(true);
    ClientScene::SetReady(m_Connection);
    for (const float clock : {1.0f, 1.05f, 1.11f, 1.2f, 1.25f})
    {
        SetClock(clock);
        lamp.network->FixedUpdate();
    }
    const std::vector<SentFrame> parameters = SentFrames(MsgType::AnimationParameters);
    ASSERT_EQ(parameters.size(), 3u) << "at 1.0, 1.11 and 1.25: each send sets the next 0.1 after itself";
    for (const SentFrame& frame : parameters)
        EXPECT_EQ(frame.body, (std::vector<uint8_t>{5, 0, 0})) << "the id, then a block of length 0";
}

// A client spawns its copies from a prefab: the copy's network animator drives the copy's own
// animator, not the prefab's.
TEST_F(NetworkAnimatorLampTest, ACopyOfALampDrivesItsOwnAnimator)
{
    Lamp lamp = MakeLamp(false);
    const OrvaneEngine::GameObjectRef copy(
        OrvaneEngine::ObjectRefBase::Instantiate(lamp.object.gameObject).GetWrapper());
    const auto copied = copy.GetComponent<NetworkAnimator>();
    ASSERT_TRUE(copied);
    const AnimatorRef driven = copied.GetWrapper()->get_animator();
    ASSERT_TRUE(driven);
    const auto& copiedObject = *static_cast<Orvane::GameObject*>(copy.GetCachedPtr());
    EXPECT_EQ(&driven.Native(), copiedObject.QueryComponent<::Animator>());
    EXPECT_NE(&driven.Native(), lamp.native);
}
} // namespace NetworkAnimatorLampTests

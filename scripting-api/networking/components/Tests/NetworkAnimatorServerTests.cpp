// The network animator's server handlers: a message for an object is taken only from the
// connection that owns it and is then forwarded to every ready client; any other sender is
// warned about and nothing goes out.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace NetworkAnimatorServerTests
{
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkAnimator;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkWriter;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class NetworkAnimatorServerTest : public OrvaneEngine::Networking::Testing::NetworkObjectsTest
{
};

// Delivers the same two messages first from a connection that merely observes the lamp and then
// from its owner, so the sender is the only difference between refusal and forwarding.
TEST_F(NetworkAnimatorServerTest, OnlyTheOwnersMessagesAreTakenAndForwarded)
{
    NetworkServer::SetActiveForTests(true);
    const std::shared_ptr<NetworkConnection> owner = MakeConnection(1, true);
    const std::shared_ptr<NetworkConnection> other = MakeConnection(2, true);
    NetworkServer::AddConnectionForTests(owner);
    NetworkServer::AddConnectionForTests(other);
    Networked lamp = MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
    // The identity is started on the server before its id is read below, because the messages must
    // carry the id under which the server finds the lamp.
    lamp.identity->OnStartServer(false);
    lamp.identity->SetClientOwner(owner);
    lamp.identity->AddObserver(owner);
    lamp.identity->AddObserver(other);
    const NetworkInstanceId id = lamp.identity->get_netId();

    // A trigger message is the object's id followed by the trigger's hash as a 32-bit integer. The
    // hash can be any number here, since the lamp has no animator and only the forwarding is
    // checked.
    NetworkWriter trigger;
    trigger.Write(id);
    trigger.Write(int32_t(1234));
    NetworkWriter parameters;
    parameters.Write(id);
    // Writes a block of length 0: the length is still sent, with no parameter bytes after it.
    parameters.WriteBytesAndSize(nullptr, 0);
    {
        CapturedLog log;
        Deliver(other, trigger, &NetworkAnimator::OnAnimationTriggerServerMessage);
        Deliver(other, parameters, &NetworkAnimator::OnAnimationParametersServerMessage);
        EXPECT_TRUE(log.Contains("connection 2 does not own object " + id.ToString())) << log.Text();
    }
    // Both counts must be zero before the owner sends, so that the counts of 2 further down can
    // come from the owner's messages alone.
    EXPECT_EQ(SentFrames(MsgType::AnimationTrigger).size(), 0u);
    EXPECT_EQ(SentFrames(MsgType::AnimationParameters).size(), 0u);
    Deliver(owner, trigger, &NetworkAnimator::OnAnimationTriggerServerMessage);
    Deliver(owner, parameters, &NetworkAnimator::OnAnimationParametersServerMessage);
    // The sender is among the receivers. An owner's client depends on this, as it fires its
    // trigger only when the message comes back.
    EXPECT_EQ(SentFrames(MsgType::AnimationTrigger).size(), 2u) << "the owner's trigger goes to both ready observers";
    EXPECT_EQ(SentFrames(MsgType::AnimationParameters).size(), 2u);
}
// The server forwards state and parameter messages on the configuration's reliable sequenced
// channel where it has one, so what it passes on keeps the order it applied; triggers on the
// plain reliable channel.
TEST_F(NetworkAnimatorServerTest, ForwardedStatesKeepTheirOrderOnTheOrderedChannelWhereThereIsOne)
{
    using OrvaneEngine::Networking::ConnectionConfig;
    struct Case
    {
        const char* what;
        bool ordered;
        int stateChannel;
    };
    // Channel numbers follow the order of the AddChannel calls: the plain reliable channel is 0
    // and the second one is 1. In the first case the second channel is unreliable, so states must
    // fall back to 0; in the second it is reliable sequenced, so they must use 1.
    for (const Case& c : {Case{"reliable, unreliable", false, 0}, Case{"reliable, reliable sequenced", true, 1}})
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(c.ordered ? Zarnet::kQosReliableSequenced : Zarnet::kQosUnreliable);
        NetworkServer::Configure(config, 8);
        NetworkServer::SetActiveForTests(true);
        // Each round uses its own connection ids, 1 and 2, then 3 and 4, so the filter on the id
        // below cannot count frames sent in the other round.
        const std::shared_ptr<NetworkConnection> owner = MakeConnection(c.ordered ? 3 : 1, true, config);
        const std::shared_ptr<NetworkConnection> other = MakeConnection(c.ordered ? 4 : 2, true, config);
        NetworkServer::AddConnectionForTests(owner);
        NetworkServer::AddConnectionForTests(other);
        Networked lamp = MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
        lamp.identity->OnStartServer(false);
        lamp.identity->SetClientOwner(owner);
        lamp.identity->AddObserver(owner);
        lamp.identity->AddObserver(other);
        const NetworkInstanceId id = lamp.identity->get_netId();

        // A state message holds, in this order, the object's id, the packed state hash, the
        // state's time and the length-prefixed parameter block. The handler reads them in
        // sequence, so the order matters.
        NetworkWriter state;
        state.Write(id);
        state.WritePackedUInt32(0);
        state.Write(0.0f);
        state.WriteBytesAndSize(nullptr, 0);
        NetworkWriter parameters;
        parameters.Write(id);
        parameters.WriteBytesAndSize(nullptr, 0);
        NetworkWriter trigger;
        trigger.Write(id);
        trigger.Write(int32_t(1234));
        Deliver(owner, state, &NetworkAnimator::OnAnimationServerMessage);
        Deliver(owner, parameters, &NetworkAnimator::OnAnimationParametersServerMessage);
        Deliver(owner, trigger, &NetworkAnimator::OnAnimationTriggerServerMessage);
        size_t forwarded = 0;
        for (const SentFrame& frame : SentFrames())
        {
            // Looks at one receiver only, so each forwarded message counts once, and skips message
            // types outside the animation range.
            if (frame.connectionId != other->connectionId || frame.msgType < MsgType::Animation ||
                frame.msgType > MsgType::AnimationTrigger)
                continue;
            ++forwarded;
            const int expected = frame.msgType == MsgType::AnimationTrigger ? 0 : c.stateChannel;
            EXPECT_EQ(frame.channelId, expected) << c.what << ": message " << frame.msgType;
        }
        // Without this count the channel check above would also pass if nothing had been
        // forwarded. The three are the state, the parameters and the trigger.
        EXPECT_EQ(forwarded, 3u) << c.what;
    }
}

// Follows the bit mask through each step: index 33 wraps to 33 - 32 = 1 and gives 2, adding index
// 0 gives 3, and clearing index 1 leaves 1. Index 33 then reads as off because it shares its bit
// with index 1.
TEST_F(NetworkAnimatorServerTest, AutoSendBitsWrapAt32AndResettingClearsThemWithALogLine)
{
    Networked lamp = MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
    NetworkAnimator& animator = lamp.Get<NetworkAnimator>(0);
    EXPECT_EQ(animator.get_parameterSendBits(), 0u);
    animator.SetParameterAutoSend(33, true);
    EXPECT_EQ(animator.get_parameterSendBits(), 2u) << "index 33 is bit 1";
    EXPECT_TRUE(animator.GetParameterAutoSend(1));
    animator.SetParameterAutoSend(0, true);
    animator.SetParameterAutoSend(1, false);
    EXPECT_EQ(animator.get_parameterSendBits(), 1u);
    EXPECT_FALSE(animator.GetParameterAutoSend(33));
    // Capturing begins just before the reset, so the line it looks for cannot come from the
    // earlier calls.
    CapturedLog log;
    animator.ResetParameterOptions();
    EXPECT_EQ(animator.get_parameterSendBits(), 0u);
    EXPECT_TRUE(log.Contains("ResetParameterOptions")) << log.Text();
}

// The lamp is given no client owner, so the server itself holds authority and SetTrigger sends
// straight to the observers, with no client message coming in first.
TEST_F(NetworkAnimatorServerTest, AServerAuthorityTriggerOnADedicatedServerGoesToTheReadyObserversOnly)
{
    NetworkServer::SetActiveForTests(true);
    const std::shared_ptr<NetworkConnection> ready = MakeConnection(1, true);
    // The second connection observes the lamp like the first and differs only in not being ready.
    const std::shared_ptr<NetworkConnection> waiting = MakeConnection(2, false);
    NetworkServer::AddConnectionForTests(ready);
    NetworkServer::AddConnectionForTests(waiting);
    Networked lamp = MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
    lamp.identity->OnStartServer(false);
    lamp.identity->AddObserver(ready);
    lamp.identity->AddObserver(waiting);
    lamp.Get<NetworkAnimator>(0).SetTrigger("Flash");
    size_t toReady = 0;
    // Goes over frames of every type, not just triggers, so any message to the waiting connection
    // fails the test.
    for (const SentFrame& frame : SentFrames())
    {
        EXPECT_EQ(frame.connectionId, 1) << "an unready observer gets nothing";
        toReady += frame.msgType == MsgType::AnimationTrigger ? 1 : 0;
    }
    EXPECT_EQ(toReady, 1u);
}
} // namespace NetworkAnimatorServerTests

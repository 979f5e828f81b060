/*
 * Tests the path from native senders to script methods: messages are queued with OrvaneSendMessage
 * or AddSendMessages, delivered by ProcessSendMessages, and checked through what the probe
 * behaviours recorded. The WebScripting instance and g_Received outlive a single test, so the
 * fixture empties both before each one. Nothing is received until a test runs the delivery itself.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using BehaviourScriptTesting::BehaviourScriptTest;
using BehaviourScriptTesting::Events;

// Shared by all probes, in order of delivery. It needs no lock: sender threads only queue, and the
// receivers run on the thread that calls ProcessSendMessages.
std::vector<std::string> g_Received;

// Records what arrives; "Chain" sends one more message while the queue is being delivered.
struct MessageProbe : OrvaneEngine::MonoBehaviour
{
    void Receive(MonoObject* argument)
    {
        g_Received.push_back(argument != nullptr ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(argument))
                                                 : std::string("<none>"));
    }
    void Chain(MonoObject* argument)
    {
        Receive(argument);
        // This runs inside ProcessSendMessages, on the thread that already holds the queue's
        // mutex. It works because that mutex is recursive, and the new message goes to the end of
        // the queue.
        OrvaneSendMessage("Target", "Receive", "added during delivery");
    }
};

class WebScriptingTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        g_Received.clear();
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "MessageProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<MessageProbe>()
                      .Method<&MessageProbe::Receive>("Receive")
                      .Method<&MessageProbe::Chain>("Chain");
        ScriptFor(m_Probe);
        ScriptFor(m_LifeProbe);
        WebScripting::Get().ProcessSendMessages(); // nothing left from another test
    }
    MonoClass* m_Probe = nullptr;
};

TEST_F(WebScriptingTest, DeliversInOrderToEveryBehaviourWithTheMethod)
{
    Orvane::GameObject& target = MakeObject("Target");
    Attach(target, m_Probe);
    // Attached twice on purpose: both behaviours must get "first" before either gets "second".
    Attach(target, m_Probe);
    OrvaneSendMessage("Target", "Receive", "first");
    OrvaneSendMessage("Target", "Receive", "second");
    EXPECT_TRUE(g_Received.empty()); // only the frame's delivery runs them
    WebScripting::Get().ProcessSendMessages();
    EXPECT_EQ(g_Received, (std::vector<std::string>{"first", "first", "second", "second"}));
    EXPECT_EQ(WebScripting::Get().GetQueuedCountForTests(), 0u);
}

TEST_F(WebScriptingTest, MissingObjectsAndReceiversAreLoggedAndSkipped)
{
    Orvane::GameObject& target = MakeObject("Target");
    Attach(target, m_Probe);
    CapturedLog log;
    OrvaneSendMessage("Nowhere", "Receive", "lost");
    OrvaneSendMessage("Target", "NoSuchMethod", "lost");
    // Queued behind two messages that cannot be delivered, to show that a failure skips only its
    // own message.
    OrvaneSendMessage("Target", "Receive", "kept");
    WebScripting::Get().ProcessSendMessages();
    EXPECT_TRUE(log.Contains("SendMessage: object Nowhere not found!")) << log.Text();
    EXPECT_TRUE(log.Contains("SendMessage: object Target does not have receiver for function NoSuchMethod!"))
        << log.Text();
    EXPECT_EQ(g_Received, (std::vector<std::string>{"kept"}));
}

TEST_F(WebScriptingTest, AMessageAddedByAReceiverIsDeliveredInTheSamePass)
{
    Orvane::GameObject& target = MakeObject("Target");
    Attach(target, m_Probe);
    OrvaneSendMessage("Target", "Chain", "start");
    OrvaneSendMessage("Target", "Receive", "queued after");
    WebScripting::Get().ProcessSendMessages();
    // "Chain" records "start" and then appends its message behind "queued after", which was
    // already waiting, so the added one comes last.
    EXPECT_EQ(g_Received, (std::vector<std::string>{"start", "queued after", "added during delivery"}));
    EXPECT_EQ(WebScripting::Get().GetQueuedCountForTests(), 0u);
}

TEST_F(WebScriptingTest, ValuesArriveBoxedAndTextsAreCopiedAtTheCall)
{
    Orvane::GameObject& target = MakeObject("Target");
    Attach(target, m_LifeProbe);
    Events().clear();
    WebMessage messages[2];
    messages[0].objectPath = SimpleString("Target", 6);
    messages[0].methodName = SimpleString("TakesInt", 8);
    messages[0].argument.type = VariantValue::kInt;
    messages[0].argument.intValue = 42;
    // The copy still holds intValue 42. The type alone decides which field is boxed, so TakesFloat
    // receives 1.5.
    messages[1] = messages[0];
    messages[1].methodName = SimpleString("TakesFloat", 10);
    messages[1].argument.type = VariantValue::kFloat;
    messages[1].argument.floatValue = 1.5f;
    WebScripting::Get().AddSendMessages(2, messages);

    std::string path = "Target";
    OrvaneSendMessage(path.c_str(), "Ping", "");
    // Changed between the call and the delivery: "Ping" must still reach "Target", which shows
    // that the queue does not keep the caller's pointer.
    path = "Changed";
    WebScripting::Get().ProcessSendMessages();
    EXPECT_EQ(EventsWithout("Awake"),
              (std::vector<std::string>{"Target:TakesInt 42", "Target:TakesFloat 1.500000", "Target:Ping"}));
}

TEST_F(WebScriptingTest, OverlongTextsAreRefused)
{
    CapturedLog log;
    // The limit is inclusive: a name of 4096 bytes is accepted and one of 4097 is refused. The
    // three refusals below try the path, the method and the text in turn.
    std::string longName(kMaxSendMessageNameBytes + 1, 'n');
    std::string justRight(kMaxSendMessageNameBytes, 'n');
    OrvaneSendMessage(longName.c_str(), "Receive", "x");
    OrvaneSendMessage("Target", longName.c_str(), "x");
    std::string longMessage(kMaxSendMessageBytes + 1, 'm');
    OrvaneSendMessage("Target", "Receive", longMessage.c_str());
    EXPECT_EQ(WebScripting::Get().GetQueuedCountForTests(), 0u);
    EXPECT_EQ(log.Count("SendMessage: refused"), 3u);
    // A null text is not refused; it counts as length 0.
    OrvaneSendMessage(justRight.c_str(), "Receive", nullptr);
    EXPECT_EQ(WebScripting::Get().GetQueuedCountForTests(), 1u);
    // Empties the queue again, since the instance outlives this test.
    WebScripting::Get().ProcessSendMessages();
}

TEST_F(WebScriptingTest, ThreadedSendersAllArriveEachInTheOrderItSent)
{
    Orvane::GameObject& target = MakeObject("Target");
    Attach(target, m_Probe);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back(
            [t]
            {
                for (int i = 0; i < 50; ++i)
                    OrvaneSendMessage("Target", "Receive", (std::to_string(t) + ":" + std::to_string(i)).c_str());
            });
    // All senders must have finished before the single delivery, or the count of 4 * 50 = 200
    // would depend on timing.
    for (std::thread& sender : senders)
        sender.join();
    WebScripting::Get().ProcessSendMessages();
    ASSERT_EQ(g_Received.size(), 200u);
    // Delivery is in queue order: the senders' messages interleave, but each sender's come in
    // the order it sent them, every one of them once.
    int next[4] = {0, 0, 0, 0};
    for (const std::string& message : g_Received)
    {
        // "2:17" splits into sender 2 and number 17. next[2] must then be 17 and becomes 18, so a
        // lost, repeated or swapped message breaks the comparison.
        const size_t colon = message.find(':');
        ASSERT_NE(colon, std::string::npos) << message;
        const int sender = std::stoi(message.substr(0, colon));
        ASSERT_TRUE(sender >= 0 && sender < 4) << message;
        EXPECT_EQ(std::stoi(message.substr(colon + 1)), next[sender]) << message;
        ++next[sender];
    }
    for (int count : next)
        EXPECT_EQ(count, 50);
}
} // namespace

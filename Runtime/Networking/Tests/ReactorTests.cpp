/*
 * Tests the parts that carry work between the script's side and the reactor: the message queue,
 * the timing wheel, the buffer and event buses, and the reactor itself. The first three are
 * checked directly through their counts and returned pointers. For the reactor, CountingHost reads
 * a real loopback socket and counts its passes, and TestOrder carries it in and out: set the
 * wanted state, add the order, let the reactor run, then take the same order back as the result.
 * The main-thread tests call Run themselves, while the threaded one waits for conditions under a
 * time limit.
 */
#include "Runtime/Networking/CommunicationBus.h"
#include "Runtime/Networking/MessageQueue.h"
#include "Runtime/Networking/Reactor.h"
#include "Runtime/Networking/TimingWheel.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include "Runtime/Networking/Tests/TransportTestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <thread>
#include <unistd.h>

namespace ReactorTests
{
namespace
{
// Makes a number travel as a pointer that is never dereferenced. Callers start at 1, because 0
// would become the null pointer that the queue returns when it is empty.
int* AsItem(uintptr_t value)
{
    return reinterpret_cast<int*>(value);
}

// A host that reads datagrams from a real socket and counts the passes it is given.
class CountingHost : public Zarnet::ReactorHost
{
public:
    CountingHost()
    {
        // Non-blocking, so recv fails at once when the socket is empty and the receive loop can
        // end.
        m_Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(m_Address);
        // The address was bound with port 0, so the system picked the port. Reading it back gives
        // the tests the address to send to.
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&m_Address), &length);
    }
    // Calling CloseSocket again after the reactor has closed the host is harmless, because the
    // descriptor is then -1.
    ~CountingHost() override { CloseSocket(); }

    int GetDescriptor() const override { return m_Socket; }
    // Each datagram costs one unit of the budget. The pass ends when the budget is used up or the
    // socket has nothing more, and is counted even if it read nothing.
    void UpdateReceive(uint16_t& budget) override
    {
        int read = 0;
        char byte[16];
        // The budget is tested before recv, so at zero the next datagram stays in the socket for a
        // later pass.
        while (budget > 0 && recv(m_Socket, byte, sizeof(byte), 0) >= 0)
        {
            --budget;
            ++read;
        }
        m_Received.fetch_add(read);
        m_ReceivePasses.fetch_add(1);
        // Keeps the largest count without a lock. A failed exchange reloads seen, so the loop ends
        // once read is stored or a value at least as large is found: with 4 stored, a pass of 2
        // writes nothing.
        int seen = m_MostInOnePass.load();
        while (read > seen && !m_MostInOnePass.compare_exchange_weak(seen, read))
        {
        }
    }
    void UpdateSend() override { m_SendPasses.fetch_add(1); }
    void CloseSocket() override
    {
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = -1;
        m_Closed.store(true);
    }

    // The counters below are atomic because a reactor thread raises them while the test reads
    // them. The address is written just once, in the constructor.
    sockaddr_in m_Address{};
    int m_Socket = -1;
    std::atomic<int> m_Received{0};
    std::atomic<int> m_ReceivePasses{0};
    std::atomic<int> m_SendPasses{0};
    std::atomic<int> m_MostInOnePass{0};
    std::atomic<bool> m_Closed{false};
};

// Owns the host it asks for, so comparing the returned pointer with the order tells which host was
// answered.
class TestOrder : public Zarnet::ReactorOrder
{
public:
    Zarnet::ReactorHost* GetReactorHost() override { return &m_Host; }
    CountingHost m_Host;
};

// Hang guard only: waits for the reactor's own answer.
template<typename Condition>
bool WaitFor(Condition condition)
{
    // Real time on a steady clock, because the reactor's thread runs by itself and a change of the
    // system time must not shorten the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace


TEST(ZarnetQueue, MessageQueueThreadKeepsTenMillionItemsInOrder)
{
    constexpr uintptr_t kItems = 10'000'000;
    // Far fewer spare nodes than items, so nodes must be handed back and forth between the two
    // threads during the run.
    Zarnet::MessageQueue<int> queue(255);
    std::atomic<bool> produced{false};
    std::thread producer(
        [&]
        {
            // A push that is not taken is tried again with the same number, so the producer skips
            // none.
            for (uintptr_t i = 1; i <= kItems; ++i)
                while (!queue.ProducerPushBack(AsItem(i)))
                {
                }
            // Set after the last push, so a consumer that sees it knows no further items will be
            // added.
            produced.store(true);
        });
    uintptr_t expected = 1;
    bool inOrder = true;
    while (expected <= kItems)
    {
        int* item = queue.ConsumerPopFront();
        if (item == nullptr)
        {
            // Lost items end the wait once the producer is done, instead of hanging.
            if (produced.load() && queue.ConsumerPopFront() == nullptr && queue.GetCount() <= 0)
                break;
            // An empty queue only means that the producer is behind at the moment.
            std::this_thread::yield();
            continue;
        }
        // One wrong item leaves the flag false for good, while the count goes on to the end.
        inOrder = inOrder && reinterpret_cast<uintptr_t>(item) == expected;
        ++expected;
    }
    producer.join();
    // The number awaited next is one past the last item, 10,000,001, if all of them came.
    EXPECT_EQ(expected, kItems + 1);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.ConsumerPopFront(), nullptr);
}

TEST(ZarnetQueue, SpareNodesAreUsedBeforeAnyAllocationAndReused)
{
    Zarnet::MessageQueue<int> queue(3);
    // Three spares and one further node make four. Three pushes fit into these, and the fourth
    // needs a new node, the fifth.
    EXPECT_EQ(queue.GetAllocatedNodes(), 4u);
    for (uintptr_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(queue.ProducerPushBack(AsItem(i)));
    EXPECT_EQ(queue.GetAllocatedNodes(), 4u);
    ASSERT_TRUE(queue.ProducerPushBack(AsItem(4)));
    EXPECT_EQ(queue.GetAllocatedNodes(), 5u);
    EXPECT_EQ(queue.GetCount(), 4);
    for (uintptr_t i = 1; i <= 4; ++i)
        EXPECT_EQ(queue.ConsumerPopFront(), AsItem(i));
    // Forty more pushes, never more than four waiting at once, must run on the five nodes already
    // there.
    for (int round = 0; round < 10; ++round)
    {
        for (uintptr_t i = 1; i <= 4; ++i)
            ASSERT_TRUE(queue.ProducerPushBack(AsItem(i)));
        for (uintptr_t i = 1; i <= 4; ++i)
            EXPECT_EQ(queue.ConsumerPopFront(), AsItem(i));
    }
    EXPECT_EQ(queue.GetAllocatedNodes(), 5u);
}

TEST(ZarnetTimer, DefaultWheelAndTimersBeyondItsSpan)
{
    // A resolution of 10 ms over a span of 5010 ms gives 5010 / 10 + 1 = 502 slots, starting at
    // time 1000.
    Zarnet::Timer wheel(10, 5010, 1000);
    EXPECT_EQ(wheel.GetSlotCount(), 502u);
    EXPECT_EQ(wheel.GetResolution(), 10u);

    CapturedLog log;
    Zarnet::TimerLink far, near, event;
    uint32_t due = 0;
    // A timeout beyond the span is accepted with a warning. The due time stays exact, 1000 + 60000
    // = 61000, although the timer can only be put into the last slot.
    ASSERT_TRUE(wheel.AddPingTimer(far, 3, 60000, 1000, due));
    EXPECT_EQ(due, 61000u);
    EXPECT_TRUE(log.Contains("Requested timeout for ping is to big: {60000}"));
    ASSERT_TRUE(wheel.AddConnectingTimer(near, 4, 5, 1000, due)); // below one resolution: the next slot but one
    EXPECT_EQ(due, 1005u);
    // Just above the span of 5010, so this one also ends up in the last slot, 501.
    ASSERT_TRUE(wheel.AddRTOTimer(event, 5020));
    EXPECT_TRUE(log.Contains("Requested timeout for RTO timer is too big: {5020}"));
    EXPECT_FALSE(wheel.GetSlot(501).ping.Empty());
    EXPECT_FALSE(wheel.GetSlot(501).rto.Empty());
    EXPECT_FALSE(wheel.GetSlot(1).connecting.Empty());

    log.Clear();
    // A link can be in one list at a time, whatever the kind: far is already a ping timer, so it
    // cannot become a connecting timer as well.
    EXPECT_FALSE(wheel.AddConnectingTimer(far, 3, 100, 1000, due));
    EXPECT_TRUE(log.Contains("AddConnection: Connection {3} has already in the list"));
    EXPECT_FALSE(wheel.AddPingTimer(near, 4, 100, 1000, due));
    EXPECT_TRUE(log.Contains("AddPing: Connection {4} has already in the list"));
    EXPECT_FALSE(wheel.AddRTOTimer(event, 100));
    EXPECT_TRUE(log.Contains("Event has already in the list"));
    EXPECT_EQ(due, 1005u) << "a refused timer leaves the due time alone";
}

TEST(ZarnetTimer, SlotsComeDueOneResolutionApart)
{
    // 100 / 10 + 1 = 11 slots, starting at time 0.
    Zarnet::Timer wheel(10, 100, 0);
    EXPECT_EQ(wheel.GetSlotCount(), 11u);
    Zarnet::TimerLink link;
    uint32_t due = 0;
    ASSERT_TRUE(wheel.AddPingTimer(link, 1, 35, 0, due)); // 3 slots past the next: due once 40 ms have passed
    int slotsDue = 0;
    Zarnet::Slot* fired = nullptr;
    // The clock moves 1 ms at a time and the inner loop takes the slots due at that moment. A slot
    // comes due when more than 10 ms have passed since the last: at 11, 21, 31 and 41, which makes
    // four slots up to the one with the timer.
    for (uint32_t now = 0; now <= 60 && fired == nullptr; now += 1)
        while (Zarnet::Slot* slot = wheel.MoveTimingWheel(now))
        {
            ++slotsDue;
            if (!slot->ping.Empty())
            {
                EXPECT_EQ(now, 41u);
                fired = slot;
            }
        }
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(slotsDue, 4);
    // Popping the timer also unlinks it, so the same link could be added again.
    EXPECT_EQ(fired->ping.PopFront(), &link);
    EXPECT_FALSE(link.InList());
    // Past the wrap of the 32-bit clock the wheel still advances.
    Zarnet::Timer wrapping(10, 100, 0xFFFFFFF0u);
    // From 0xFFFFFFF0 to 0xFFFFFFFA is exactly 10 ms, which is not yet more than the resolution.
    EXPECT_EQ(wrapping.MoveTimingWheel(0xFFFFFFFAu), nullptr);
    // At 5 the clock has wrapped and 21 ms have passed since the start. The first slot leaves 11
    // ms and the second leaves 1 ms, so two slots come due and the third call finds none.
    EXPECT_NE(wrapping.MoveTimingWheel(5), nullptr);
    EXPECT_NE(wrapping.MoveTimingWheel(5), nullptr);
    EXPECT_EQ(wrapping.MoveTimingWheel(5), nullptr);
}

TEST(ZarnetBus, BuffersCountReferencesAndComeBackThroughTheReturnQueue)
{
    Zarnet::BufferBus bus("TestBus", 2000, 16);
    // Without a size the buffer has the bus's full 2000 bytes. The caller is its first holder, so
    // the count starts at 1.
    Zarnet::ZarnetMemoryBuffer* a = bus.ProducerForceAcquire();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->capacity, 2000u);
    EXPECT_EQ(a->refCount.load(), 1);
    EXPECT_EQ(bus.ProducerForceAcquire(2001), nullptr);
    // Two holders now. The producer's release brings the count to 1 and the buffer stays out; the
    // consumer's brings it to 0 and puts the buffer into the return queue.
    a->refCount.fetch_add(1); // a second holder
    bus.ProducerRelease(a);
    EXPECT_EQ(bus.GetOutstandingForTests(), 1);
    bus.ConsumerRelease(a); // the last holder on the other thread
    EXPECT_EQ(bus.GetReturnedCountForTests(), 1);
    // The capacity is set anew at each acquisition, so a reused buffer reports the 300 bytes asked
    // for and not its earlier 2000.
    Zarnet::ZarnetMemoryBuffer* again = bus.ProducerForceAcquire(300);
    EXPECT_EQ(again, a) << "a returned element is reused first";
    EXPECT_EQ(again->capacity, 300u);
    EXPECT_EQ(again->refCount.load(), 1);
    EXPECT_EQ(bus.GetReturnedCountForTests(), 0);
    bus.ProducerRelease(again);
    EXPECT_EQ(bus.GetOutstandingForTests(), 0);

    // A limit of two events, both acquired and posted below, so that the third acquisition meets
    // it.
    Zarnet::EventBus events("EventBus", 0, 2);
    Zarnet::UserMessageEvent* e1 = events.ProducerAcquireWithinLimit();
    Zarnet::UserMessageEvent* e2 = events.ProducerAcquireWithinLimit();
    ASSERT_TRUE(e1 && e2);
    ASSERT_TRUE(events.Post(e1));
    ASSERT_TRUE(events.Post(e2));
    EXPECT_EQ(events.GetInFlight(), 2u);
    EXPECT_EQ(events.ProducerAcquireWithinLimit(), nullptr) << "the limit bounds what is in flight";
    // Taking an event already lowers the number in flight. It can be acquired again only after the
    // consumer has released it, as the next lines show.
    EXPECT_EQ(events.Take(), e1);
    EXPECT_EQ(events.GetInFlight(), 1u);
    events.ConsumerRelease(e1);
    Zarnet::UserMessageEvent* e3 = events.ProducerAcquireWithinLimit();
    EXPECT_EQ(e3, e1);
    // An acquired event that is not posted goes back from the producer's side. The second event is
    // still waiting to be taken at this point.
    events.ProducerRelease(e3);
    events.ConsumerRelease(events.Take());
    EXPECT_EQ(events.GetInFlight(), 0u);
}

TEST(ZarnetReactor, MainThreadModelTakesOrdersAndPacesTheSendPass)
{
    TransportTestClock::Scope clock(5000);
    ZarnetGlobalProfile profile;
    profile.ReactorModel = Zarnet::kReactorMainThread;
    profile.ThreadAwakeTimeout = 10;
    profile.ReactorMaximumReceivedMessages = 4;
    Zarnet::Reactor reactor(profile);
    // In this model no thread is started, and the reactor works only when Run is called.
    EXPECT_FALSE(reactor.StartThread());

    TestOrder order;
    order.SetIntState(Zarnet::kHostAddRequested);
    ASSERT_TRUE(reactor.AddOrder(&order));
    // Adding an order only queues it, so there is no result before the first Run.
    EXPECT_EQ(reactor.GetOrderResult(), nullptr);
    reactor.Run();
    EXPECT_EQ(reactor.GetOrderResult(), &order);
    EXPECT_EQ(reactor.GetRunningHostCount(), 1u);

    // Ten datagrams with a budget of four a pass take three passes.
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    for (int i = 0; i < 10; ++i)
        sendto(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&order.m_Host.m_Address),
               sizeof(order.m_Host.m_Address));
    close(sender);
    EXPECT_EQ(order.m_Host.m_SendPasses.load(), 0);
    // The clock is now exactly the awake timeout of 10 ms ahead. The send pass needs more than
    // that, so this Run only receives, four datagrams at most.
    TransportTestClock::s_NowMs += 10; // not more than the awake timeout
    reactor.Run();
    EXPECT_EQ(order.m_Host.m_SendPasses.load(), 0);
    EXPECT_EQ(order.m_Host.m_Received.load(), 4);
    // At 11 ms the send pass is due. The same Run also reads the second four datagrams.
    TransportTestClock::s_NowMs += 1;
    reactor.Run();
    EXPECT_EQ(order.m_Host.m_SendPasses.load(), 1);
    // The clock has not moved, so no further send pass runs, but the last two datagrams are read:
    // 4 + 4 + 2 = 10.
    reactor.Run();
    EXPECT_EQ(order.m_Host.m_Received.load(), 10);
    EXPECT_EQ(order.m_Host.m_MostInOnePass.load(), 4);
    EXPECT_EQ(order.m_Host.m_SendPasses.load(), 1);

    // The same order object is used again with a new state, after its earlier result has been
    // taken.
    order.SetIntState(Zarnet::kHostRemoveRequested);
    ASSERT_TRUE(reactor.AddOrder(&order));
    reactor.Run();
    EXPECT_EQ(reactor.GetOrderResult(), &order);
    EXPECT_EQ(reactor.GetRunningHostCount(), 0u);
    EXPECT_TRUE(order.m_Host.m_Closed.load());

    CapturedLog log;
    // A running state is no request. The order is logged and still handed back, so its sender gets
    // an answer even then.
    order.SetIntState(Zarnet::kHostRunning);
    reactor.AddOrder(&order);
    reactor.Run();
    EXPECT_TRUE(log.Contains("Host is in the wrong state 3"));
    EXPECT_EQ(reactor.GetOrderResult(), &order);
}

TEST(ZarnetReactor, ResultsWaitWhileTheResultQueueIsFull)
{
    ZarnetGlobalProfile profile;
    profile.ReactorModel = Zarnet::kReactorMainThread;
    Zarnet::Reactor reactor(profile);
    // Four more orders than the sixteen results the reactor can hold.
    std::vector<std::unique_ptr<TestOrder>> orders(20);
    for (auto& order : orders)
    {
        order = std::make_unique<TestOrder>();
        order->SetIntState(Zarnet::kHostAddRequested);
        ASSERT_TRUE(reactor.AddOrder(order.get()));
    }
    reactor.Run();
    EXPECT_EQ(reactor.GetRunningHostCount(), 16u) << "one result per spare node of the result queue";
    int results = 0;
    while (reactor.GetOrderResult() != nullptr)
        ++results;
    EXPECT_EQ(results, 16);
    // Taking the sixteen results made room, so this Run takes in the four orders that had stayed
    // queued.
    reactor.Run();
    EXPECT_EQ(reactor.GetRunningHostCount(), 20u);
}

TEST(ZarnetReactor, SelectThreadSleepsWithoutHostsAndWakesForOne)
{
    ZarnetGlobalProfile profile;
    profile.ThreadAwakeTimeout = 5;
    profile.ReactorMaximumReceivedMessages = 8;
    Zarnet::Reactor reactor(profile);
    ASSERT_TRUE(reactor.StartThread());
    // With no host to serve, the thread goes to sleep.
    ASSERT_TRUE(WaitFor([&] { return reactor.IsThreadIdleForTests(); }));

    TestOrder order;
    order.SetIntState(Zarnet::kHostAddRequested);
    ASSERT_TRUE(reactor.AddOrder(&order));
    // The order is queued before the wake-up, so the thread finds it when it looks.
    reactor.Resume();
    ASSERT_TRUE(WaitFor([&] { return reactor.GetOrderResult() == &order; }));

    // A burst larger than the budget is read over several passes.
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    for (int i = 0; i < 40; ++i)
        sendto(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&order.m_Host.m_Address),
               sizeof(order.m_Host.m_Address));
    close(sender);
    ASSERT_TRUE(WaitFor([&] { return order.m_Host.m_Received.load() == 40; }));
    // With eight datagrams at most in a pass, 40 of them need at least 40 / 8 = 5 passes.
    EXPECT_LE(order.m_Host.m_MostInOnePass.load(), 8);
    EXPECT_GE(order.m_Host.m_ReceivePasses.load(), 5);
    // Nothing more arrives after the burst, so the send pass must go on without incoming packets.
    ASSERT_TRUE(WaitFor([&] { return order.m_Host.m_SendPasses.load() >= 2; }));

    order.SetIntState(Zarnet::kHostRemoveRequested);
    ASSERT_TRUE(reactor.AddOrder(&order));
    // No Resume is needed here, because the thread stays awake while it has a host.
    ASSERT_TRUE(WaitFor([&] { return reactor.GetOrderResult() == &order; }));
    reactor.Suspend();
    // The order was declared after the reactor and is destroyed before it, so the reactor is
    // stopped while the order's host still exists.
    reactor.Stop();
    EXPECT_TRUE(order.m_Host.m_Closed.load());
}
} // namespace ReactorTests

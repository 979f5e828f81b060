#pragma once
// The reactor: runs the network side of every host on one thread named "Zarnet" (or, in the
// main-thread model, from the per-frame hook). It takes hosts in and out through an order
// queue and answers through a result queue, waits for datagrams, runs receive and send passes
// and sends the local broadcast discovery packets.
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Networking/MessageQueue.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <vector>

namespace Zarnet
{
enum ReactorModel : uint8_t
{
    kReactorSelect = 0,
    kReactorFixRate = 1,
    kReactorMainThread = 2,
};

// What the reactor needs of a host's network side.
class ReactorHost
{
public:
    virtual ~ReactorHost() = default;
    virtual int GetDescriptor() const = 0;
    // budget: datagrams still allowed in this pass; lowered by the number read.
    virtual void UpdateReceive(uint16_t& budget) = 0;
    virtual void UpdateSend() = 0;
    // Runs once as the host leaves the reactor, just before its socket closes: the last chance
    // for packets the user already asked for.
    virtual void SendBeforeClose() {}
    virtual void CloseSocket() = 0;
};

// A host's hand-over state towards the reactor.
enum VirtualUserHostState : int32_t
{
    kHostNotInReactor = 0,
    kHostAddRequested = 1,
    kHostRemoveRequested = 2,
    kHostRunning = 3,
};

// What travels through the order and result queues (the user side of a host).
class ReactorOrder
{
public:
    virtual ~ReactorOrder() = default;
    virtual ReactorHost* GetReactorHost() = 0;
    int32_t GetIntState() const { return m_State.load(std::memory_order_acquire); }
    void SetIntState(int32_t state) { m_State.store(state, std::memory_order_release); }

private:
    std::atomic<int32_t> m_State{kHostNotInReactor};
};

// The sender of local broadcast discovery packets.
struct LocalBroadcastDiscoveryHost
{
    enum State : int32_t
    {
        kStopped = 0,
        kRunning = 1,
        kStopRequested = 2,
    };
    int m_Socket = -1;
    uint16_t m_BroadcastPort = 0; // network order
    uint32_t m_LastSend = 0;
    uint32_t m_Interval = 0;
    std::vector<uint8_t> m_Packet;
    std::atomic<int32_t> m_State{kStopped};
};

class Reactor
{
public:
    explicit Reactor(const ZarnetGlobalProfile& config);
    ~Reactor();
    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    // Starts the thread (models 0 and 1); the main-thread model starts none.
    bool StartThread();
    void Stop();
    void Suspend();
    void Resume();
    // Caller's thread. False when the order could not be queued.
    bool AddOrder(ReactorOrder* order);
    // Caller's thread: the next handled order, or null.
    ReactorOrder* GetOrderResult();
    void SetBroadcastDiscovery(LocalBroadcastDiscoveryHost* discovery, const in_addr* addresses, int count);

    // One pass: orders, the model's dispatch, broadcasts. The thread runs it; in the
    // main-thread model the per-frame hook (and tests) do.
    void Run();

    ReactorModel GetModel() const { return m_Model; }
    double GetAverageIOTime() const { return m_AverageIOTime.load(std::memory_order_relaxed); }
    size_t GetRunningHostCount() const { return m_Hosts.size(); }
    bool IsThreadIdleForTests() const { return m_Idle.load(std::memory_order_acquire); }

private:
    static void* ThreadFunc(void* self);
    void ThreadRun();
    void TakeOrders();
    void DispatchSelect();
    void DispatchFixRate();
    void DispatchMainThread();
    void SendPassOfEveryHost(double now);
    void UpdateAverage(double waitEnded);
    void UpdateBroadcastSend();

    ZarnetGlobalProfile m_Config;
    ReactorModel m_Model;
    std::vector<ReactorHost*> m_Hosts;
    MessageQueue<ReactorOrder> m_Orders{16};
    MessageQueue<ReactorOrder> m_Results{16};

    // Published once by the caller's thread, after the addresses.
    std::atomic<LocalBroadcastDiscoveryHost*> m_Discovery{nullptr};
    std::vector<sockaddr_in> m_BroadcastAddresses;

    std::atomic<bool> m_StopFlag{false};
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Idle{false};
    Thread m_Thread;
    PlatformSemaphore m_Semaphore;

    double m_TimeLeft = 10000; // ms before the next send pass
    double m_LastSendPass = 0;
    std::atomic<double> m_AverageIOTime{0};
};
} // namespace Zarnet

/*
 * Drives the network side of the hosts in passes: a pass handles queued orders, reads and sends as
 * the chosen model says, then sends discovery broadcasts that are due. ThreadRun repeats Run while
 * there are hosts and otherwise sleeps on the semaphore; in the main-thread model the caller makes
 * the passes. The host list and send timing are changed by the passes alone, so callers act
 * through the queues, the atomic flags and the semaphore.
 */
#include "Runtime/Networking/Reactor.h"

#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <sys/select.h>
#include <sys/socket.h>

namespace Zarnet
{
Reactor::Reactor(const ZarnetGlobalProfile& config)
    : m_Config(config),
      m_Model(config.ReactorModel <= kReactorMainThread ? static_cast<ReactorModel>(config.ReactorModel)
                                                        : kReactorSelect)
{
    m_Semaphore.Create();
    m_LastSendPass = GetCurrentTimeStampDouble();
}

Reactor::~Reactor()
{
    Stop();
}

bool Reactor::StartThread()
{
    if (m_Model == kReactorMainThread || m_Thread.IsRunning())
        return false;
    m_Thread.SetName("Zarnet");
    return m_Thread.Run(&Reactor::ThreadFunc, this);
}

void Reactor::Stop()
{
    // The stop flag is set before the wake-up, so the woken thread sees it. m_Running is set as
    // well because a suspended thread must still make a pass, in which queued removals are handled
    // and their sockets closed.
    m_StopFlag.store(true, std::memory_order_seq_cst);
    m_Running.store(true, std::memory_order_seq_cst);
    m_Semaphore.Signal();
    m_Thread.WaitForExit(true);
}

void Reactor::Suspend()
{
    m_Running.store(false, std::memory_order_seq_cst);
}

void Reactor::Resume()
{
    m_Running.store(true, std::memory_order_seq_cst);
    m_Semaphore.Signal();
}

bool Reactor::AddOrder(ReactorOrder* order)
{
    // No wake-up is given here: a thread idle in ThreadRun takes the order after the next Resume
    // or Stop.
    return m_Orders.ProducerPushBack(order);
}

ReactorOrder* Reactor::GetOrderResult()
{
    return m_Results.ConsumerPopFront();
}

void Reactor::SetBroadcastDiscovery(LocalBroadcastDiscoveryHost* discovery, const in_addr* addresses, int count)
{
    m_BroadcastAddresses.clear();
    for (int i = 0; i < count; ++i)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr = addresses[i];
        m_BroadcastAddresses.push_back(address);
    }
    // Stored last, with release: UpdateBroadcastSend loads the pointer with acquire and then reads
    // the addresses, which must be complete by then.
    m_Discovery.store(discovery, std::memory_order_release);
}

void* Reactor::ThreadFunc(void* self)
{
    static_cast<Reactor*>(self)->ThreadRun();
    return nullptr;
}

void Reactor::ThreadRun()
{
    while (!m_Thread.IsQuitSignaled())
    {
        if (m_Running.load(std::memory_order_seq_cst))
        {
            Run();
            // While hosts remain, m_StopFlag is not looked at, so a stop by that flag waits until
            // removal orders have emptied the list.
            if (!m_Hosts.empty())
                continue;
        }
        if (m_StopFlag.load(std::memory_order_seq_cst))
            break;
        m_Idle.store(true, std::memory_order_release);
        m_Semaphore.WaitForSignal();
        m_Idle.store(false, std::memory_order_release);
    }
}

void Reactor::TakeOrders()
{
    // Never more unread results than the result queue has nodes for, so answering never
    // allocates.
    while (static_cast<uint32_t>(m_Results.GetCount()) < m_Results.GetAllocatedNodes() - 1)
    {
        ReactorOrder* order = m_Orders.ConsumerPopFront();
        if (order == nullptr)
            return;
        ReactorHost* host = order->GetReactorHost();
        switch (order->GetIntState())
        {
        case kHostRemoveRequested:
            m_Hosts.erase(std::remove(m_Hosts.begin(), m_Hosts.end(), host), m_Hosts.end());
            if (host != nullptr)
            {
                host->SendBeforeClose();
                host->CloseSocket();
            }
            break;
        case kHostAddRequested:
            m_Hosts.push_back(host);
            break;
        default:
            printf_console("Host is in the wrong state %d\n", order->GetIntState());
            break;
        }
        // Answered last, even after a wrong state. For a removal the answer tells the caller that
        // the reactor has let go of the host and closed its socket.
        m_Results.ProducerPushBack(order);
    }
}

void Reactor::Run()
{
    TakeOrders();
    switch (m_Model)
    {
    case kReactorSelect:
        DispatchSelect();
        break;
    case kReactorFixRate:
        DispatchFixRate();
        break;
    case kReactorMainThread:
        DispatchMainThread();
        break;
    }
    UpdateBroadcastSend();
}

void Reactor::SendPassOfEveryHost(double now)
{
    for (ReactorHost* host : m_Hosts)
        host->UpdateSend();
    m_TimeLeft = m_Config.ThreadAwakeTimeout;
    m_LastSendPass = now;
}

void Reactor::UpdateAverage(double waitEnded)
{
    const double spent = GetCurrentTimeStampDouble() - waitEnded;
    // Moving average in ms: an average of 2 and a pass of 12 give 1.9 + 0.6 = 2.5.
    m_AverageIOTime.store(m_AverageIOTime.load(std::memory_order_relaxed) * 0.95 + spent * 0.05,
                          std::memory_order_relaxed);
}

void Reactor::DispatchSelect()
{
    if (m_Hosts.empty())
        return;
    fd_set ready;
    FD_ZERO(&ready);
    int highest = -1;
    for (ReactorHost* host : m_Hosts)
    {
        const int fd = host->GetDescriptor();
        // FD_SET with a descriptor of FD_SETSIZE or more would write outside the set. Such a host
        // is left out of receiving here but still gets its UpdateSend.
        if (fd < 0 || fd >= FD_SETSIZE)
            continue;
        FD_SET(fd, &ready);
        highest = std::max(highest, fd);
    }
    // Met on the first pass with hosts if the starting 10000 exceeds the timeout. Restarting the
    // clock keeps the time spent without hosts from counting as elapsed.
    if (m_TimeLeft > m_Config.ThreadAwakeTimeout)
    {
        m_TimeLeft = m_Config.ThreadAwakeTimeout;
        m_LastSendPass = GetCurrentTimeStampDouble();
    }
    const long waitMs = static_cast<long>(m_TimeLeft);
    timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
    const int count = select(highest + 1, &ready, nullptr, nullptr, &timeout);
    const double waitEnded = GetCurrentTimeStampDouble();
    // After a timeout no socket is ready, and after an error the set's contents are undefined, so
    // both skip the receive loop and go straight to the send pass.
    if (count <= 0)
    {
        SendPassOfEveryHost(waitEnded);
        UpdateAverage(waitEnded);
        return;
    }
    // The hosts share one budget. Datagrams left unread stay in the socket and make the next
    // select return at once.
    uint16_t budget = m_Config.ReactorMaximumReceivedMessages;
    int left = count;
    for (ReactorHost* host : m_Hosts)
    {
        if (budget == 0 || left == 0)
            break;
        const int fd = host->GetDescriptor();
        if (fd < 0 || fd >= FD_SETSIZE || !FD_ISSET(fd, &ready))
            continue;
        host->UpdateReceive(budget);
        --left;
    }
    // The time elapsed since the last send pass is taken off what earlier passes left, so a
    // steady stream of datagrams cannot hold the send pass off.
    const double now = GetCurrentTimeStampDouble();
    // With a timeout of 10 ms and datagram passes 3, 5 and 6 ms after the last send pass, 10
    // becomes 7, then 2, then -4, and the send pass runs.
    m_TimeLeft -= now - m_LastSendPass;
    if (m_TimeLeft < 0)
        SendPassOfEveryHost(now);
    else
        m_TimeLeft = static_cast<double>(static_cast<uint32_t>(m_TimeLeft));
    UpdateAverage(waitEnded);
}

void Reactor::DispatchFixRate()
{
    const double started = GetCurrentTimeStampDouble();
    uint16_t budget = m_Config.ReactorMaximumReceivedMessages;
    for (ReactorHost* host : m_Hosts)
        if (budget > 0)
            host->UpdateReceive(budget);
    SendPassOfEveryHost(GetCurrentTimeStampDouble());
    UpdateAverage(started);
    // The average pass time comes off the sleep: a timeout of 10 ms and an average of 3 sleep 7
    // ms, passed on as 0.007 s.
    const double sleepMs = m_Config.ThreadAwakeTimeout - m_AverageIOTime.load(std::memory_order_relaxed);
    if (sleepMs > 0)
        Thread::Sleep(sleepMs / 1000.0);
}

void Reactor::DispatchMainThread()
{
    const double started = GetCurrentTimeStampDouble();
    uint16_t budget = m_Config.ReactorMaximumReceivedMessages;
    for (ReactorHost* host : m_Hosts)
        if (budget > 0)
            host->UpdateReceive(budget);
    const double now = GetCurrentTimeStampDouble();
    if (now - m_LastSendPass > m_Config.ThreadAwakeTimeout)
        SendPassOfEveryHost(now);
    UpdateAverage(started);
}

void Reactor::UpdateBroadcastSend()
{
    LocalBroadcastDiscoveryHost* discovery = m_Discovery.load(std::memory_order_acquire);
    if (discovery == nullptr || m_BroadcastAddresses.empty())
        return;
    const int32_t state = discovery->m_State.load(std::memory_order_acquire);
    if (state == LocalBroadcastDiscoveryHost::kStopRequested)
    {
        // The stop is confirmed by the thread that sends, so no sendto of an earlier pass is still
        // under way once kStopped is seen.
        discovery->m_State.store(LocalBroadcastDiscoveryHost::kStopped, std::memory_order_release);
        return;
    }
    if (state != LocalBroadcastDiscoveryHost::kRunning)
        return;
    const uint32_t now = GetCurrentTimeStamp();
    // Unsigned subtraction survives the clock's wrap: a last send at 0xFFFFFFFB and a now of 5 are
    // 10 ms apart.
    if (now - discovery->m_LastSend < discovery->m_Interval)
        return;
    for (sockaddr_in& address : m_BroadcastAddresses)
    {
        address.sin_port = discovery->m_BroadcastPort;
        sendto(discovery->m_Socket, discovery->m_Packet.data(), discovery->m_Packet.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    discovery->m_LastSend = now;
}
} // namespace Zarnet

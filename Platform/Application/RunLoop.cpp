/*
 * Turns a loop that sleeps in poll and then runs posted tasks, due timers and readable sources, in
 * that order. Only the posted queue and the stop flag are guarded by the mutex; timers and sources
 * belong to the turning thread. Other threads interrupt the sleep by writing a byte to a pipe that
 * is polled along with the sources. Callbacks run without the lock and may change the lists, so
 * timers and sources are looked up again by id or descriptor before each call.
 */
#include "Platform/Application/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace
{
std::unique_ptr<RunLoop>& MainSlot()
{
    static std::unique_ptr<RunLoop> loop;
    return loop;
}
} // namespace

RunLoop::RunLoop()
{
    int fds[2];
    // Non-blocking on both ends: Wake must not stall on a full pipe, and the emptying loop in
    // RunOnce must end once nothing is left. If this fails the descriptors stay -1, which poll
    // ignores, and posts are noticed only when the wait ends for another reason.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        m_WakeRead = fds[0];
        m_WakeWrite = fds[1];
    }
}

RunLoop::~RunLoop()
{
    if (m_WakeRead >= 0)
        ::close(m_WakeRead);
    if (m_WakeWrite >= 0)
        ::close(m_WakeWrite);
}

RunLoop& RunLoop::Main()
{
    std::unique_ptr<RunLoop>& slot = MainSlot();
    if (!slot)
        slot = std::make_unique<RunLoop>();
    return *slot;
}

void RunLoop::ResetMainForTests()
{
    MainSlot() = std::make_unique<RunLoop>();
}

void RunLoop::Wake()
{
    if (m_WakeWrite < 0)
        return;
    const char byte = 1;
    // A full pipe already wakes the loop: a failed write loses nothing.
    [[maybe_unused]] ssize_t written = ::write(m_WakeWrite, &byte, 1);
}

void RunLoop::Post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Posted.push_back(std::move(task));
    }
    // After the task is queued, so the woken turn finds it.
    Wake();
}

void RunLoop::PerformAfterDelay(Task task, double seconds)
{
    if (seconds <= 0.0)
    {
        Post(std::move(task));
        return;
    }
    const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The zero interval marks the timer as one-shot, and RunOnce erases it before running it.
    m_Timers.push_back(Timer{m_NextTimerId++, Clock::now() + delay, Clock::duration::zero(), std::move(task)});
}

int RunLoop::AddTimer(Clock::duration interval, Task task)
{
    const int id = m_NextTimerId++;
    m_Timers.push_back(Timer{id, Clock::now() + interval, interval, std::move(task)});
    return id;
}

void RunLoop::RemoveTimer(int id)
{
    m_Timers.erase(std::remove_if(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id; }),
                   m_Timers.end());
}

void RunLoop::AddReadSource(int fd, std::function<void(int)> callback)
{
    // One source per descriptor: adding it again replaces the callback.
    RemoveReadSource(fd);
    m_Sources.push_back(Source{fd, std::move(callback)});
}

void RunLoop::RemoveReadSource(int fd)
{
    m_Sources.erase(std::remove_if(m_Sources.begin(), m_Sources.end(), [fd](const Source& s) { return s.fd == fd; }),
                    m_Sources.end());
}

bool RunLoop::IsStopped() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stopped;
}

void RunLoop::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopped = true;
    }
    Wake();
}

bool RunLoop::RunOnce(double maxWaitSeconds)
{
    bool havePosted;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopped)
            return false;
        havePosted = !m_Posted.empty();
    }

    // How long to wait: not at all with work pending, else until the next timer.
    int timeoutMs = havePosted ? 0 : static_cast<int>(std::max(0.0, maxWaitSeconds) * 1000.0);
    const Clock::time_point now = Clock::now();
    for (const Timer& timer : m_Timers)
    {
        // Rounded up: waking a little early would find the timer not yet due.
        const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(timer.due - now).count();
        // The nearest timer shortens the wait and an overdue one makes it 0: with a maximum of 1 s
        // and timers due in 250.2 ms and 400 ms, the wait is 251 ms.
        timeoutMs = std::min<int>(timeoutMs, static_cast<int>(std::max<int64_t>(0, untilDue)));
    }

    std::vector<pollfd> fds;
    // The wake pipe takes index 0, which is why the sources are run from index 1 below.
    fds.push_back(pollfd{m_WakeRead, POLLIN, 0});
    for (const Source& source : m_Sources)
        fds.push_back(pollfd{source.fd, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno != EINTR)
        ready = 0;
    if (fds[0].revents & POLLIN)
    {
        char buffer[64];
        // Emptied completely, since leftover bytes would make the next poll return at once.
        while (::read(m_WakeRead, buffer, sizeof(buffer)) > 0)
        {
        }
    }

    // Posted work: only what was there when the turn began.
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taking the queue out lets tasks run unlocked, so they can call Post or Stop without
        // deadlock.
        batch.swap(m_Posted);
    }
    for (Task& task : batch)
        task();

    // Timers due now; a callback may add or remove timers, so walk by id.
    const Clock::time_point fireTime = Clock::now();
    std::vector<int> due;
    for (const Timer& timer : m_Timers)
    {
        if (timer.due <= fireTime)
            due.push_back(timer.id);
    }
    for (int id : due)
    {
        auto it = std::find_if(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == m_Timers.end())
            continue;
        // A copy, because the task may remove its own timer and the stored function would be
        // destroyed while running.
        Task task = it->task;
        if (it->interval == Clock::duration::zero())
        {
            m_Timers.erase(it);
        }
        else
        {
            // With a 10 ms interval and a deadline of 100, firing at 105 sets 110, which keeps the
            // rhythm. Firing at 135 also gives 110 first, but 120 is already past, so the deadline
            // becomes 145 and the missed ticks are dropped.
            it->due += it->interval;
            if (it->due + it->interval < fireTime)
                it->due = fireTime + it->interval;
        }
        task();
    }

    RunReadableSources(fds, 1);
    return !IsStopped();
}

void RunLoop::RunReadableSources(const std::vector<pollfd>& fds, size_t first)
{
    // By descriptor: a callback may remove its own source.
    for (size_t i = first; i < fds.size(); ++i)
    {
        // A hang-up counts as readable, so the callback gets to see the end of the stream.
        if ((fds[i].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        auto it = std::find_if(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return s.fd == fds[i].fd; });
        if (it == m_Sources.end())
            continue;
        std::function<void(int)> callback = it->callback;
        callback(fds[i].fd);
    }
}

void RunLoop::AcceptInput()
{
    if (IsStopped() || m_Sources.empty())
        return;
    // The wake pipe is left out, so a pending wake-up stays in it for the next RunOnce.
    std::vector<pollfd> fds;
    for (const Source& source : m_Sources)
        fds.push_back(pollfd{source.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 0) <= 0)
        return;
    RunReadableSources(fds, 0);
}

void RunLoop::Run()
{
    while (RunOnce(1.0))
    {
    }
}

void RunLoop::Drain()
{
    for (;;)
    {
        {
            // The lock must be released before RunOnce, which takes the same non-recursive mutex.
            // A task that keeps posting keeps this loop going until Stop.
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stopped || m_Posted.empty())
                return;
        }
        RunOnce(0.0);
    }
}

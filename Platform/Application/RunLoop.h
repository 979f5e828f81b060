#pragma once
// The main run loop: one thread turns it; any thread may Post work to it or Stop it.
// A turn waits until something is due (posted work, a timer, a readable source), then runs
// the work posted before the turn began, in posting order, the timers that are due and the
// callbacks of readable sources. Work posted during a turn, and zero-delay performs, run in
// the next turn, never inside the current one.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

struct pollfd;

class RunLoop
{
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& Main();

    // Thread-safe.
    void Post(Task task);
    // Turning thread only. A delay of 0 or less is the next turn.
    void PerformAfterDelay(Task task, double seconds);
    // A repeating timer, first due one interval from now; later deadlines follow the first
    // ones without drift, and a loop that fell more than an interval behind skips ahead.
    // Returns an id for RemoveTimer.
    int AddTimer(Clock::duration interval, Task task);
    void RemoveTimer(int id);
    // The callback runs in the turn that finds the descriptor readable.
    void AddReadSource(int fd, std::function<void(int fd)> callback);
    void RemoveReadSource(int fd);

    // One turn, waiting at most `maxWaitSeconds` (0: only what is due now). False once
    // stopped.
    bool RunOnce(double maxWaitSeconds);
    // Runs the callbacks of the sources readable now, without waiting and without posted work
    // or timers: what is pending as input is taken inside the current frame.
    void AcceptInput();
    // Turns until Stop.
    void Run();
    // Thread-safe; the turn in progress finishes.
    void Stop();
    bool IsStopped() const;
    // Runs turns, without waiting, until no posted work is left (tests).
    void Drain();

    // Tests only: a fresh main loop (pending work, timers and sources dropped).
    static void ResetMainForTests();

private:
    struct Timer
    {
        int id;
        Clock::time_point due;
        Clock::duration interval; // zero: one-shot
        Task task;
    };
    struct Source
    {
        int fd;
        std::function<void(int)> callback;
    };
    void Wake();
    void RunReadableSources(const std::vector<pollfd>& fds, size_t first);

    mutable std::mutex m_Mutex;
    std::deque<Task> m_Posted;
    bool m_Stopped = false;
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    std::vector<Timer> m_Timers;
    std::vector<Source> m_Sources;
    int m_NextTimerId = 1;
};

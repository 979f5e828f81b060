#pragma once
// The display refresh timer: the screen refreshes at 60 Hz and the link fires its action
// on every frame-interval-th refresh while it is not paused. Refreshes come from a real
// 60 Hz timer on a run loop (AddToRunLoop) or, in tests, from a virtual clock that calls
// Refresh directly.
#include <functional>

class RunLoop;

class DisplayLink
{
public:
    static constexpr int kRefreshRate = 60;
    using Action = std::function<void(DisplayLink&)>;

    explicit DisplayLink(Action action);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Values below 1 count as 1. A change restarts the count of refreshes.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    // A paused link lets refreshes pass without firing.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }

    // One screen refresh.
    void Refresh();
    // Real-time pacing: refreshes every 1/60 s from the loop's timer.
    void AddToRunLoop(RunLoop& loop);
    // Stops the link for good (removes its timer).
    void Invalidate();

    int FireCount() const { return m_FireCount; }

private:
    void Detach();

    Action m_Action;
    int m_FrameInterval = 1;
    int m_RefreshesSinceFire = 0;
    int m_FireCount = 0;
    bool m_Paused = false;
    RunLoop* m_Loop = nullptr;
    int m_TimerId = 0;
};

#include "Platform/DisplayLink/DisplayLink.h"

#include "Platform/Application/RunLoop.h"

#include <chrono>

DisplayLink::DisplayLink(Action action) : m_Action(std::move(action)) {}

DisplayLink::~DisplayLink()
{
    Detach();
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
    m_RefreshesSinceFire = 0;
}

void DisplayLink::Refresh()
{
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return;
    m_RefreshesSinceFire = 0;
    if (m_Paused || !m_Action)
        return;
    ++m_FireCount;
    m_Action(*this);
}

void DisplayLink::AddToRunLoop(RunLoop& loop)
{
    Detach();
    m_Loop = &loop;
    const auto period =
        std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(1.0 / kRefreshRate));
    m_TimerId = loop.AddTimer(period, [this] { Refresh(); });
}

void DisplayLink::Invalidate()
{
    Detach();
    m_Action = nullptr;
}

void DisplayLink::Detach()
{
    if (m_Loop)
        m_Loop->RemoveTimer(m_TimerId);
    m_Loop = nullptr;
    m_TimerId = 0;
}

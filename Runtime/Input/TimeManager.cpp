/*
 * Turns real elapsed time into a scaled frame clock and a fixed clock that catches up with it in
 * equal steps, and publishes one of the two through m_ActiveTime. Update must run first in a
 * frame, since the frame clock it advances is the limit for StepFixedTime. StepFixedTime is then
 * called until it returns false, and that last call puts the frame clock back into m_ActiveTime.
 * Pauses, resets and scene loads raise flags that later calls consume.
 */
#include "Runtime/Input/TimeManager.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(TimeManager, false)

namespace
{
constexpr float kMinFixedDeltaTime = 0.0001f;
constexpr float kMaxFixedDeltaTime = 10.0f;
constexpr float kMaxTimeScale = 100.0f;
// The nominal step of a frame that follows a pause.
constexpr double kFrameAfterPauseStep = 0.02;
// Shortest frame advance, so deltas never become 0 while the scale is above 0.
constexpr double kMinFrameAdvance = 0.00001;

constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
constexpr float kDefaultTimeScale = 1.0f;

// The fixed step within [0.0001, 10]. A value that is not a number has no place in that range:
// `fallback` (the last valid step) is kept, so the fixed loop can never stop advancing. An
// infinity is clamped like any other out-of-range value, but logged, since it only comes from
// a fault upstream.
float ClampFixedDeltaTime(float value, float fallback)
{
    // NaN needs its own test: both range comparisons below are false for it, so it would be
    // returned unchanged.
    if (std::isnan(value))
    {
        WarningString("Time.fixedDeltaTime is not a number; the last valid fixed timestep is kept.");
        return fallback;
    }
    if (std::isinf(value))
        WarningString("Time.fixedDeltaTime is infinite; it is clamped to between 0.0001 and 10.");
    if (value < kMinFixedDeltaTime)
        return kMinFixedDeltaTime;
    if (value > kMaxFixedDeltaTime)
        return kMaxFixedDeltaTime;
    return value;
}
} // namespace

TimeManager::TimeManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // ResetTime divides by the fixed step, so the step must be set before the call.
    m_FixedTime.m_DeltaTime = 0.02f;
    ResetTime(true);
}

float TimeManager::CalcInvDeltaTime(float dt)
{
    // Tiny, zero and negative deltas give 1 instead of a huge or infinite inverse. A step of 0.02
    // gives 50, while a frame at time scale 0 gives 1.
    return dt > 0.00001f ? 1.0f / dt : 1.0f;
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedDeltaTime;
    m_TimeScale = kDefaultTimeScale;
    m_MaximumTimestep = kDefaultMaximumTimestep;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer carries only the step itself, so its inverse and smoothed value are rebuilt here.
    // The step must not be 0.
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored settings are outside input: every value is brought inside the invariants, a NaN
    // included (there is no earlier valid value, so the default takes its place).
    m_FixedTime.m_DeltaTime = ClampFixedDeltaTime(m_FixedTime.m_DeltaTime, kDefaultFixedDeltaTime);
    if (!std::isfinite(m_MaximumTimestep))
    {
        WarningString("The stored maximum allowed timestep is not finite; the default is used.");
        m_MaximumTimestep = kDefaultMaximumTimestep;
    }
    // This comes after the fixed step is clamped, because the maximum may not be smaller than the
    // final step.
    if (m_MaximumTimestep < m_FixedTime.m_DeltaTime)
        m_MaximumTimestep = m_FixedTime.m_DeltaTime;
    if (!(m_TimeScale >= 0.0f && m_TimeScale <= kMaxTimeScale))
    {
        WarningString("The stored time scale is outside 0 to 100; it is brought back into that range.");
        // NaN is tested first; as NaN < 0 is false, it would otherwise end up as 100.
        m_TimeScale = std::isnan(m_TimeScale) ? kDefaultTimeScale : m_TimeScale < 0.0f ? 0.0f : kMaxTimeScale;
    }
}

void TimeManager::ResetTime(bool isPlaying)
{
    m_DynamicTime = TimeHolder();
    m_DynamicTime.m_DeltaTime = 0.02f;
    m_DynamicTime.m_InvDeltaTime = 50.0f;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_CaptureFramerate = 0;
    // Both anchors start at the same instant. Update later moves m_ZeroTime to absorb scaling and
    // clamping, while m_RealZeroTime stays put for the unscaled clock.
    m_ZeroTime = GetTimeSinceStartup();
    m_RealZeroTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = GetTimeSinceStartup();
    const double unscaledTime = now - m_RealZeroTime;
    // The unscaled clock is updated ahead of the branches, so it includes pauses, long frames and
    // the frame that returns early below.
    m_UnscaledDeltaTime = unscaledTime - m_UnscaledTime;
    m_UnscaledTime = unscaledTime;

    const double current = m_DynamicTime.m_CurFrameTime;
    double time;
    if (m_CaptureFramerate >= 1)
    {
        // Real time plays no part while capturing: a rate of 25 at scale 1 advances 0.04 per
        // frame, however long the frame took.
        time = current + (1.0 / m_CaptureFramerate) * m_TimeScale;
    }
    else if (m_FirstFrameAfterReset)
    {
        // The first frame leaves the game clock where it is. After a reset or load the pause flag
        // is still set, so the next frame takes the nominal step instead of the real time that
        // passed.
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (m_FirstFrameAfterPause)
    {
        time = current + kFrameAfterPauseStep * m_TimeScale;
    }
    else
    {
        // m_ZeroTime was set so that this is the real time since the last advance. The limits
        // apply before scaling: with a maximum of 0.1 and scale 2, a 0.5 second frame advances
        // 0.2.
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumTimestep)
            time = current + m_MaximumTimestep * m_TimeScale;
        else if (elapsed < kMinFrameAdvance)
            time = current + kMinFrameAdvance * m_TimeScale;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            time = now - m_ZeroTime; // exact: no rounding through the scale
        else
            time = current + elapsed * m_TimeScale;
    }

    m_DynamicTime.m_LastFrameTime = current;
    m_DynamicTime.m_CurFrameTime = time;
    m_DynamicTime.m_DeltaTime = static_cast<float>(time - current);
    m_DynamicTime.m_InvDeltaTime = CalcInvDeltaTime(m_DynamicTime.m_DeltaTime);

    // The weight climbs from 0 towards 1, so k falls from 1 towards 0.2. The first frame gives
    // weight 0.2 and k 1, taking its delta whole; the second gives 0.36 and about 0.56.
    m_DynamicTime.m_SmoothingWeight = m_DynamicTime.m_SmoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.m_SmoothingWeight;
    m_DynamicTime.m_SmoothDeltaTime = (1.0f - k) * m_DynamicTime.m_SmoothDeltaTime + k * m_DynamicTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    // Re-anchoring discards time that was clamped or scaled away, so the next frame does not try
    // to catch up on it.
    m_ZeroTime = now - m_DynamicTime.m_CurFrameTime;

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        // Clearing the weight makes the next frame restart the smoothing from its own delta,
        // dropping the nominal step from the average.
        m_DynamicTime.m_SmoothingWeight = 0.0f;
    }
}

// The first step after a reset runs at the current fixed time without advancing, even if the frame
// clock has not reached a full step. With a step of 0.02 and the frame clock at 0.05, successive
// calls run at 0, 0.02 and 0.04, then return false.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime;
    if (next > m_DynamicTime.m_CurFrameTime)
    {
        if (!m_FirstFixedFrameAfterReset)
        {
            m_ActiveTime = m_DynamicTime;
            m_IsInsideFixedStep = false;
            return false;
        }
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    }
    else
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurFrameTime = next;
    }
    m_ActiveTime = m_FixedTime;
    m_IsInsideFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingScene()
{
    // The negated frame time makes GetTimeSinceLevelLoad count from 0 on the frame clock.
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetFixedDeltaTime(float fixedDeltaTime)
{
    const float value = ClampFixedDeltaTime(fixedDeltaTime, m_FixedTime.m_DeltaTime);
    // m_ActiveTime is a copy, so a change made inside a fixed step shows in GetDeltaTime only once
    // the active clock is next refreshed.
    m_FixedTime.m_DeltaTime = value;
    m_FixedTime.m_SmoothDeltaTime = value;
    m_FixedTime.m_InvDeltaTime = 1.0f / value;
    if (m_MaximumTimestep < value)
        m_MaximumTimestep = value;
}

void TimeManager::SetMaximumDeltaTime(float maximumDeltaTime)
{
    // An unbounded or undefined maximum would let one long frame flood the fixed loop.
    if (!std::isfinite(maximumDeltaTime))
    {
        WarningString("Time.maximumDeltaTime must be a finite number; the value is kept.");
        return;
    }
    m_MaximumTimestep = maximumDeltaTime > m_FixedTime.m_DeltaTime ? maximumDeltaTime : m_FixedTime.m_DeltaTime;
}

void TimeManager::SetTimeScale(float scale)
{
    // Written so that a NaN fails the test too.
    if (scale >= 0.0f && scale <= kMaxTimeScale)
    {
        // A scale of 0 is valid: Update then adds nothing, and the fixed loop stops once it has
        // caught up.
        m_TimeScale = scale;
        return;
    }
    ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtime() const
{
    // Reads the clock on each call, so the result moves on within a frame, unlike m_UnscaledTime.
    return GetTimeSinceStartup() - m_RealZeroTime;
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return dynamic_object_cast<TimeManager>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

void RegisterClass_TimeManager()
{
    RegisterInitializeClassCallback(TimeManager::kClassID, &TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kSimpleEditorMask);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kSimpleEditorMask);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kSimpleEditorMask);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

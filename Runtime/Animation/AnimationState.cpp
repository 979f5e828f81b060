/*
 * Advances one clip's play time, fires the clip's events that the step passes, and then moves the
 * blend weight along its fade. UpdateAnimationState drives this: it adds the step to the unwrapped
 * time, maps it into the clip's range by the wrap mode, hands the passed stretch to FireEvents,
 * and ends in UpdateFading, which may stop the state. Event receivers can call the setters in the
 * middle of an update, so the event bits in m_Flags and the return value of FireEvents tell the
 * update whether its own result still applies. Init has to run before play, because it sets the
 * range and stop time that the other steps read.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();

// Zero has a sign of its own, so pausing and resuming both count as a change of direction in
// SetSpeed and FireEvents.
int StateSpeedSign(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

// Expects a whole number from CycleOf. The absolute value matters because fmod keeps the sign of
// its first argument: cycle -1 would give -1 and be taken for even.
bool IsOddPingPongCycle(double cycle)
{
    return std::fmod(std::fabs(cycle), 2.0) == 1.0;
}

// Returns true when the value was refused, so a setter can leave at once with its old value
// intact.
bool RefuseNonFiniteStateValue(float value, const char* what)
{
    if (std::isfinite(value))
        return false;
    ErrorString((std::string("AnimationState.") + what + " was given a value that is not finite; it is kept as it was.")
                    .c_str());
    return true;
}
} // namespace

// ---- Wrapping ----

float WrapTime(float time, const std::pair<float, float>& range, int wrapMode)
{
    const float first = range.first;
    const float second = range.second;
    // The range is half open, so a time equal to its end goes on to the switch: with range (0, 2),
    // time 2 gives 2 in once mode but 0 in loop mode.
    if (time >= first && time < second)
        return time;
    const float length = second - first;
    switch (wrapMode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever:
        return time < first ? first : second;
    case kWrapModeLoop:
    {
        // An empty range has no period: its start stands for every time.
        if (!(length > 0.0f))
            return first;
        const float t = time - first;
        // floor rounds toward minus infinity, so times before the range wrap correctly too: range
        // (1, 3) and time 0 give t = -1, floor(-0.5) = -1, and a result of 2.
        return first + (t - length * std::floor(t / length));
    }
    case kWrapModePingPong:
    {
        if (!(length > 0.0f))
            return first;
        const float t = time - first;
        // One full period is there and back, twice the length. With range (0, 2), time 3 gives u =
        // 3 and a result of 2 - |3 - 2| = 1, on the way back.
        const float u = t - 2.0f * length * std::floor(t / (2.0f * length));
        return first + length - std::fabs(u - length);
    }
    default:
        // The default mode and unknown values leave the time unwrapped.
        return time;
    }
}

// ---- Life ----

AnimationState::AnimationState() : m_ClipListNode(this) {}

AnimationState::~AnimationState()
{
    m_ClipListNode.RemoveFromList();
    m_MixingTransforms.clear();
    m_Name.clear();
    m_ParentName.clear();
    CleanupCurves();
    Scripting::ReleaseTrackedReferenceWrapper(*this);
}

// A null clip leaves the range and the event flag as they were. Curves survive as well, because
// kOwnsCurves is not among the flags cleared below.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    m_Name = name;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        // Leaving the old list first lets a state be initialized again with another clip without
        // staying linked to the earlier one.
        m_ClipListNode.RemoveFromList();
        clip->GetAnimationStates().push_back(m_ClipListNode);
        SetFlag(kHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = 0;
    m_Weight = 0;
    m_FadeOutLength = 0;
    m_WrappedTime = 0;
    m_EventIndex = -1;
    m_Time = 0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kDeleteWhenStopped | kAutoFadeOutBegun |
                                   kMarkedForDeletion | kEventStateMask));
    SetEventState(kEventSearchNeeded);
    // Comes after the range, time and speed are set, because it wraps the time and derives the
    // stop time from them.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    m_DirtyMask = kDirtyCurves | kDirtyLayer;
}

// ---- Setters ----

void AnimationState::UpdateStopTime()
{
    // The stop time is the end that play runs toward: with range (0, 2) it is 2 at speed 1 and 0
    // at speed -1. The other modes have no end of their own, so theirs lies at infinity.
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Speed < 0.0f ? m_Range.first : m_Range.second;
    else
        m_StopTime = m_Speed < 0.0f ? -kStateInfinity : kStateInfinity;
}

void AnimationState::SetTime(float time)
{
    if (RefuseNonFiniteStateValue(time, "time"))
        return;
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    // The cursor belonged to the old position; the next FireEvents searches again from the new
    // wrapped time.
    SetEventState(kEventSearchNeeded);
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_Range, m_WrapMode);
    UpdateStopTime();
}

double AnimationState::CycleOf(double time) const
{
    // Cycle 0 covers the range itself and cycles before it are negative: with range (0, 2), time 3
    // is in cycle 1 and time -0.5 in cycle -1. An empty range has only cycle 0.
    const double length = double(m_Range.second) - double(m_Range.first);
    if (!(length > 0.0))
        return 0.0;
    return std::floor((time - double(m_Range.first)) / length);
}

void AnimationState::SetSpeed(float speed)
{
    if (RefuseNonFiniteStateValue(speed, "speed"))
        return;
    // The cursor still stands on the event whose receiver set the speed to zero. That event has
    // already fired, so resuming steps past it; otherwise it would fire twice.
    if (GetEventState() == kEventHeldBySpeedZero && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        // Odd ping-pong cycles run backward through the clip, so a positive speed moves to the
        // previous event. With range (0, 2) and time 3, speed 1 gives direction -1.
        if (m_WrapMode == kWrapModePingPong && IsOddPingPongCycle(CycleOf(m_Time)))
            direction = -direction;
        SetEventState(kEventCursorValid);
        m_EventIndex += direction;
    }
    else if (StateSpeedSign(speed) != StateSpeedSign(m_Speed))
    {
        // The cursor names the next event in the old direction, which is wrong once play turns
        // round.
        SetEventState(kEventSearchNeeded);
    }
    m_Speed = speed;
    // The effective speed is what moves the time, so this replaces any value given through
    // SetEffectiveSpeed.
    m_EffectiveSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Only a change from disabled to enabled resets the clock. Without that, the whole time spent
    // disabled would be played in one step; doing it for a state already enabled would drop time
    // it still has to play.
    if (enabled && !GetEnabled())
    {
        // The first update after enabling advances by nothing.
        if (const TimeManager* time = GetTimeManagerPtr())
            m_LastGlobalTime = time->GetCurTime();
    }
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetWeight(float weight)
{
    if (RefuseNonFiniteStateValue(weight, "weight"))
        return;
    m_Weight = weight;
}

float AnimationState::GetNormalizedTime() const
{
    const float length = GetLength();
    // Uses the unwrapped time, so a looping state can read above 1: with range (0, 2), time 5
    // gives 2.5.
    return length != 0.0f ? float(m_Time / length) : 0.0f;
}

void AnimationState::SetNormalizedTime(float time)
{
    const float length = GetLength();
    if (length == 0.0f)
        return;
    SetTime(time * length);
}

float AnimationState::GetNormalizedSpeed() const
{
    const float length = GetLength();
    return length != 0.0f ? m_Speed / length : 0.0f;
}

void AnimationState::SetNormalizedSpeed(float speed)
{
    const float length = GetLength();
    if (length == 0.0f || RefuseNonFiniteStateValue(speed, "normalizedSpeed"))
        return;
    m_Speed = speed * length;
    m_EffectiveSpeed = m_Speed;
}

// ---- Fades ----

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    if (RefuseNonFiniteStateValue(target, "weight target") || RefuseNonFiniteStateValue(length, "fade length"))
        return;
    const float delta = target - m_Weight;
    // The fade speed is weight per second: from 1 to 0 in 0.5 seconds is -2. Very short fades get
    // a huge speed, which avoids dividing by a length near zero.
    float speed = length > 0.001f ? delta / length : delta * 100000.0f;
    if ((m_Flags & kFading) != 0 && std::fabs(m_TargetWeight - target) < 1e-4f)
    {
        // Two fades toward one target: the faster one is kept.
        if (std::fabs(m_FadeSpeed) > std::fabs(speed))
            speed = m_FadeSpeed;
    }
    // A weight already at its target would give speed 0, and UpdateBlendingWeight would never see
    // it pass the target. The large speed carries it past on the next step, so the fade ends and a
    // requested stop still happens.
    if (std::fabs(speed) <= 1e-4f)
        speed = 100000.0f;
    m_FadeSpeed = speed;
    m_TargetWeight = target;
    m_Flags = uint16_t(m_Flags & ~(kFading | kStopWhenFaded | kAutoFadeOutBegun));
    SetFlag(kStopWhenFaded, stopWhenFaded);
    SetFlag(kFading, true);
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    if (RefuseNonFiniteStateValue(weight, "weight"))
        return;
    m_Weight = weight;
    // Dropping the running fade keeps it from pulling the new weight toward the old target.
    m_Flags = uint16_t(m_Flags & ~(kFading | kStopWhenFaded | kAutoFadeOutBegun));
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Returns true only when the end of the fade stopped the state, not whenever a fade ends.
bool AnimationState::UpdateBlendingWeight(float deltaTime, bool finishNow)
{
    m_Weight += m_FadeSpeed * deltaTime;
    // A fade ends once the weight goes beyond the target, which then replaces it: 0.9 at speed 2
    // for 0.1 seconds reaches 1.1 and is set back to 1. finishNow ends it wherever the weight is.
    const bool ended = finishNow || (m_FadeSpeed > 0.0f && m_Weight > m_TargetWeight) ||
                       (m_FadeSpeed <= 0.0f && m_Weight < m_TargetWeight);
    if (!ended)
        return false;
    m_Weight = m_TargetWeight;
    m_Flags = uint16_t(m_Flags & ~(kFading | kAutoFadeOutBegun));
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    // Must be saved before Stop rewinds the time, because SetupUnstoppedState samples the state at
    // this position.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float deltaTime)
{
    bool result = false;
    if ((m_Flags & kAutoFadeOutBegun) == 0 && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // How far play is past the point where the fade-out should have begun. With stop time 2,
        // fade length 0.5 and time 1.7, the fade was due at 1.5, so the overshoot is 0.2.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                                 : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // Set after SetWeightTarget, which clears this flag; otherwise the fade-out would
            // begin anew on every update.
            SetFlag(kAutoFadeOutBegun, true);
            // Catches up on the part of the fade already missed. A fade length of zero finishes at
            // once.
            result = UpdateBlendingWeight(float(overshoot), m_FadeOutLength == 0.0f);
        }
    }
    // If the fade-out above has already stopped the state, kFading is clear and the true result
    // stands.
    if ((m_Flags & kFading) != 0)
        result = UpdateBlendingWeight(deltaTime, false);
    return result;
}

void AnimationState::Stop()
{
    // Checked before kEnabled is cleared below, so stopping a state that is not running does not
    // mark it for deletion.
    if ((m_Flags & kEnabled) != 0 && (m_Flags & kDeleteWhenStopped) != 0)
        SetFlag(kMarkedForDeletion, true);
    m_Time = 0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kEventStateMask));
    SetEventState(kEventSearchNeeded);
}

// ---- Events ----

bool AnimationState::FireEvents(float targetTime, bool forward, Orvane::Component& component, float rangeStart,
                                double cycleStart, bool reversedCycle)
{
    if (m_Clip == nullptr)
        return true;
    // The update stores its new wrapped time only after firing, so a different value later on
    // means that a receiver moved the state.
    const float heldWrappedTime = m_WrappedTime;
    // Relies on the events being sorted by time. An event exactly at the current position counts
    // in both directions: with events at 0.5, 1 and 1.5 and position 1, both searches find index
    // 1.
    if (GetEventState() == kEventSearchNeeded)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = int(events.size());
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= heldWrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= heldWrappedTime)
                    found = i;
        }
        m_EventIndex = found;
        // kEventNoneAhead spares later updates the search until the time, the direction or the
        // cycle changes.
        SetEventState(found >= 0 ? kEventCursorValid : kEventNoneAhead);
    }
    if (m_EventIndex < 0 || GetEventState() == kEventNoneAhead)
        return true;

    const int speedSign = StateSpeedSign(m_EffectiveSpeed);
    // A receiver may add events, change the clip or destroy it: the list is looked at again after
    // every call, and the event is fired from a copy.
    while (m_Clip != nullptr && m_EventIndex >= 0 && m_EventIndex < int(m_Clip->GetEvents().size()))
    {
        const float eventTime = m_Clip->GetEvents()[size_t(m_EventIndex)].time;
        // An event exactly at the target time still fires; the cursor stays on the first event
        // beyond it for the next update.
        if ((forward && eventTime > targetTime) || (!forward && eventTime < targetTime))
            return true;
        AnimationEvent event = m_Clip->GetEvents()[size_t(m_EventIndex)];
        FireEvent(event, component, this, nullptr, nullptr);
        // SetTime, Stop and a change of the speed's sign all ask for a new search, so any other
        // state means that play goes on as before.
        if (GetEventState() != kEventSearchNeeded)
        {
            m_EventIndex += forward ? 1 : -1;
            continue;
        }
        // The receiver set the time or turned the speed's sign.
        if (StateSpeedSign(m_EffectiveSpeed) == speedSign || m_WrappedTime != heldWrappedTime)
            return false;
        // It reversed (or held) play without moving the time: carry on from this event.
        const double offset = double(event.time) - double(rangeStart);
        // Turns the event's clip time back into unwrapped time. In a reversed cycle the offset
        // counts back from cycleStart: with range (0, 2), cycleStart 4 and an event at 0.5, the
        // time is 3.5.
        m_Time = reversedCycle ? cycleStart - offset : cycleStart + offset;
        m_WrappedTime = event.time;
        if (m_EffectiveSpeed != 0.0f)
        {
            // The new direction of play through the clip, ping-pong cycles included.
            const bool nowForward = (m_EffectiveSpeed > 0.0f) != reversedCycle;
            m_EventIndex += nowForward ? 1 : -1;
            SetEventState(kEventCursorValid);
        }
        else
        {
            // The cursor stays on the event just fired, and SetSpeed steps past it when play
            // resumes.
            SetEventState(kEventHeldBySpeedZero);
        }
        return false;
    }
    return true;
}

bool AnimationState::UpdateAnimationState(double globalTime, Orvane::Component& component)
{
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    // A zero step skips both time and events, but the fade at the end still runs, so a paused
    // state can fade out.
    const float step = m_EffectiveSpeed * deltaTime;
    if (step != 0.0f)
    {
        const double oldTime = m_Time;
        const float oldWrapped = m_WrappedTime;
        m_Time += step;
        // Where the wrapped time would land if the step crossed no end of the range; loop mode
        // uses it to detect a crossing.
        const float candidate = oldWrapped + step;
        const float first = m_Range.first;
        const float second = m_Range.second;
        const bool events = (m_Flags & kHasEvents) != 0;
        const bool forward = m_Speed >= 0.0f;
        bool moved = false; // a receiver moved the state
        float wrapped = oldWrapped;
        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            wrapped = candidate;
            if (events)
                moved = !FireEvents(candidate, forward, component, first, first, false);
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
        {
            const float time = float(m_Time);
            // Only the wrapped time is held at the ends. m_Time runs on, which is how UpdateFading
            // sees a once state pass its stop time.
            wrapped = time < first ? first : time > second ? second : time;
            if (events)
                moved = !FireEvents(time, forward, component, first, first, false);
            break;
        }
        case kWrapModeLoop:
        {
            wrapped = WrapTime(float(m_Time), m_Range, kWrapModeLoop);
            // The unwrapped time at which this cycle is at the range's start: with range (0, 2),
            // time 5.5 and wrapped time 1.5, it is 4.
            const double oldCycleStart = oldTime - (double(oldWrapped) - first);
            const double newCycleStart = m_Time - (double(wrapped) - first);
            // A crossing fires in two parts. With range (0, 2), a step of 0.5 from 1.8 fires up to
            // 2, then puts the cursor on the first event and fires up to 0.3.
            if (candidate >= second)
            {
                if (events && FireEvents(second, true, component, first, oldCycleStart, false))
                {
                    m_EventIndex = 0;
                    // Set by hand because the old cycle may have ended with kEventNoneAhead, which
                    // would silence the new one.
                    SetEventState(kEventCursorValid);
                    moved = !FireEvents(wrapped, true, component, first, newCycleStart, false);
                }
                else
                {
                    // Reached either without events, so nothing moved the state, or after
                    // FireEvents returned false, so a receiver did.
                    moved = events;
                }
            }
            else if (candidate < first)
            {
                if (events && FireEvents(first, false, component, first, oldCycleStart, false))
                {
                    // A receiver may have taken the clip away during the first part, so it is
                    // checked again.
                    m_EventIndex = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) - 1 : -1;
                    SetEventState(kEventCursorValid);
                    moved = !FireEvents(wrapped, false, component, first, newCycleStart, false);
                }
                else
                {
                    moved = events;
                }
            }
            else
            {
                // This value has just been tested to lie inside the range, whereas rounding a
                // large m_Time to float could put the wrapped time across an end.
                wrapped = candidate;
                if (events)
                    moved = !FireEvents(candidate, forward, component, first, oldCycleStart, false);
            }
            break;
        }
        case kWrapModePingPong:
        {
            wrapped = WrapTime(float(m_Time), m_Range, kWrapModePingPong);
            const double oldCycle = CycleOf(oldTime);
            const double newCycle = CycleOf(m_Time);
            const bool oldReversed = IsOddPingPongCycle(oldCycle);
            const bool newReversed = IsOddPingPongCycle(newCycle);
            // Direction through the clip, not through time: positive speed in a reversed cycle
            // runs backward.
            const bool newForward = forward != newReversed;
            // For a reversed cycle this is the time at which the wrapped time comes back to the
            // range's start: with range (0, 2), time 3 and wrapped time 1, it is 4.
            const double oldCycleStart =
                oldReversed ? oldTime + (double(oldWrapped) - first) : oldTime - (double(oldWrapped) - first);
            const double newCycleStart =
                newReversed ? m_Time + (double(wrapped) - first) : m_Time - (double(wrapped) - first);
            if (!events)
                break;
            if (oldCycle == newCycle)
            {
                moved = !FireEvents(wrapped, newForward, component, first, newCycleStart, newReversed);
                break;
            }
            const bool oldForward = forward != oldReversed;
            // A cycle that now runs forward was entered at the range's start, one that runs
            // backward at its end.
            const float turn = newForward ? first : second;
            if (!FireEvents(turn, oldForward, component, first, oldCycleStart, oldReversed))
            {
                moved = true;
                break;
            }
            if (m_Clip == nullptr)
                break;
            const AnimationClip::Events& list = m_Clip->GetEvents();
            const int count = int(list.size());
            if (count == 0)
                break;
            // An event exactly on the turn was fired by the cycle just left, so the cursor starts
            // one further on. With a single event at the end this gives -1, and nothing more
            // fires.
            if (newForward)
                m_EventIndex = list.front().time == first ? 1 : 0;
            else
                m_EventIndex = list.back().time == second ? count - 2 : count - 1;
            SetEventState(kEventCursorValid);
            moved = !FireEvents(wrapped, newForward, component, first, newCycleStart, newReversed);
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            moved = true;
            break;
        }
        // When a receiver moved the state, m_WrappedTime already holds its choice, and storing the
        // computed value would undo it.
        if (!moved)
            m_WrappedTime = wrapped;
    }
    return UpdateFading(deltaTime);
}

// ---- Curves ----

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    if (count < 0)
        count = 0;
    // The parentheses set every entry to null, meaning no curve. The extra entry keeps the array
    // from being empty when count is 0.
    m_Curves = new const void*[size_t(count) + 1]();
    SetFlag(kOwnsCurves, true);
}

void AnimationState::CleanupCurves()
{
    // Borrowed arrays are only forgotten; the state that allocated them frees them.
    if ((m_Flags & kOwnsCurves) != 0)
        delete[] m_Curves;
    m_Curves = nullptr;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    // The array is shared, not copied, so it must not be used here after the source has freed or
    // replaced its curves.
    m_Curves = source.m_Curves;
    SetFlag(kOwnsCurves, false);
}

// ---- Mixing transforms ----

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    // insert keeps an existing entry, so adding the same transform again does not change its
    // recursive value.
    m_MixingTransforms.insert(std::make_pair(PPtr<Transform>(&transform), recursive));
    m_DirtyMask |= kDirtyCurves;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(PPtr<Transform>(&transform)) == 0)
    {
        const char* name = transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetName() : "";
        ErrorString((std::string("RemoveMixingTransform couldn't find transform '") + name +
                     "' in a list of mixing transforms. You can only remove transforms that have been added through "
                     "AddMixingTransform")
                        .c_str());
    }
    m_DirtyMask |= kDirtyCurves;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    // An empty list means no restriction: the state may animate every transform.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        // An entry that no longer resolves to a transform is skipped but still keeps the list from
        // being empty, so a list of nothing but such entries mixes no transform.
        Transform* mix = dynamic_object_cast<Transform>(Object::IDToPointer(entry.first.GetInstanceID()));
        if (mix == nullptr)
            continue;
        if (entry.second ? IsChildOrSameTransform(transform, *mix) : mix == &transform)
            return true;
    }
    return false;
}

// ---- Sampling once more after a stop ----

void AnimationState::SetupUnstoppedState()
{
    // Stop has rewound the wrapped time, so the swap brings back the position saved before it.
    // Each call needs one matching CleanupUnstoppedState, whose second swap restores both values;
    // a second setup in a row would also overwrite the saved weight.
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_SavedWeight = m_Weight;
    // Just above the weight below which the blending ignores a state.
    m_Weight = 0.0001001f;
    // Sets the flag directly, because SetEnabled would also reset the clock.
    SetFlag(kEnabled, true);
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}

// ---- Clip changes ----

void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    // A null clip means that the states lose their clip: their pointers are cleared, while the
    // range keeps its last value.
    for (ListNode<AnimationState>* node = states.begin(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
        }
        state.m_DirtyMask |= kDirtyCurves;
    }
    // Emptied only after the loop, which still walks the list's nodes.
    if (clip == nullptr)
        states.clear();
}

void AnimationState::InitializeClass()
{
    // Through this callback the states learn that their clip's range or events changed, or that
    // the clip is gone.
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
}

void AnimationState::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

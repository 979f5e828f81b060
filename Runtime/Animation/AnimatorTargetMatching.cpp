// Target matching: bends the root motion so that a body part reaches a world position and
// rotation at a normalised time of layer 0's current state. Scripts start and stop a match on
// the main thread; the correction runs inside each humanoid evaluation.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kLastTarget = 5; // root, body, then the four limb goals

// Maps targets 2 to 5 to goals 0 to 3, so it has a meaning only after IsLimbGoal has accepted the
// target; root and body would give a negative index.
math::float4 TargetOffset(int target)
{
    return AnimatorMath::GoalOffset(target - 2);
}

bool IsLimbGoal(int target)
{
    return target >= 2 && target <= 5;
}
} // namespace

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                           const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime)
{
    // The unsigned cast turns a negative target into a huge value, so one comparison refuses both
    // ends: -1 becomes 4294967295. A match already running is kept, not replaced.
    if (uint32_t(target) > kLastTarget || IsMatchingTarget() || !HasData())
        return;
    // Script values: a match towards a non-finite place or time would poison the root motion.
    if (!IsFinite(position) || !IsFinite(rotation) || !IsFinite(mask.m_PositionXYZWeight) ||
        !std::isfinite(mask.m_RotationWeight) || !std::isfinite(startNormalizedTime) ||
        !std::isfinite(targetNormalizedTime))
    {
        LogWarning("MatchTarget refused: its position, rotation, weights and times must be finite.");
        return;
    }
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    if (controller == nullptr || controller->IsInTransition(0))
        return;
    AnimatorStateInfo state;
    if (!controller->GetAnimatorStateInfo(0, kCurrentState, state))
        return;
    // The whole part of the time counts loops and the fraction is the place within the loop. At t
    // = 2.3, a window of 0.4 to 0.6 lies ahead and becomes 2.4 to 2.6, a window of 0.1 to 0.6 is
    // already open and starts at 2.3, and a window of 0.1 to 0.2 has passed and moves to 3.1 to
    // 3.2.
    const float t = state.m_NormalizedTime;
    const float n = std::floor(t);
    const float f = t - n;
    float begin, finish;
    if (f <= startNormalizedTime)
    {
        begin = n + startNormalizedTime;
        finish = n + targetNormalizedTime;
    }
    else if (f < targetNormalizedTime)
    {
        begin = t;
        finish = n + targetNormalizedTime;
    }
    else
    {
        begin = n + 1.0f + startNormalizedTime;
        finish = n + 1.0f + targetNormalizedTime;
    }
    // A window in a later loop than the end time can only be reached by a looping state.
    if (begin > targetNormalizedTime && state.m_Loop == 0)
        return;
    m_MatchWeightMask = mask;
    m_MatchStartTime = begin;
    m_MatchStateHash = state.m_ShortNameHash;
    m_MatchPosition = position;
    // A zero quaternion has no direction to normalise, so identity replaces it. Other lengths are
    // stored as given, because TargetMatch normalises the product it forms with this rotation.
    const float squared = Dot(rotation, rotation);
    m_MatchRotation = squared > 0.0f ? rotation : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    torvik::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    input.m_TargetIndex = target;
    // An end before the start means the window crosses the loop boundary: at t = 0.5, a start of
    // 0.8 and a target of 0.2 end at 1.2.
    input.m_TargetTime = finish < begin ? finish + 1.0f : finish;
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    // Completing is deferred: the match stays active, and the flag makes the next TargetMatch that
    // gets past its start time apply the full correction. Without it the match ends here and the
    // remaining error stays.
    if (completeMatch)
    {
        m_CompleteMatchTarget = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchStateHash = -1;
}

// Writes the same two input fields as MatchTarget but no goal, mask or start time, so it starts no
// match. Called during one, it changes the part and the end time that TargetMatch works with.
void Animator::SetTarget(int target, float targetNormalizedTime)
{
    if (uint32_t(target) > kLastTarget || !HasData())
        return;
    if (!std::isfinite(targetNormalizedTime))
        return LogWarning("SetTarget refused: its time must be finite.");
    torvik::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    input.m_TargetIndex = target;
    input.m_TargetTime = targetNormalizedTime;
}

bool Animator::IsInMatchTargetState() const
{
    const IAnimatorControllerAccess* controller = FirstControllerPlayable();
    if (!HasData() || GetRuntimeAnimatorController() == nullptr || controller == nullptr)
        return false;
    AnimatorStateInfo state;
    if (!controller->GetAnimatorStateInfo(0, kCurrentState, state))
        return false;
    const int32_t hash = m_MatchStateHash;
    return hash == state.m_FullPathHash || hash == state.m_NameHash || hash == state.m_ShortNameHash;
}

bool Animator::ShouldInterruptMatchTarget() const
{
    if (!IsMatchingTarget())
        return false;
    const IAnimatorControllerAccess* controller = FirstControllerPlayable();
    if (controller != nullptr && controller->IsInTransition(0))
        return true;
    return !IsInMatchTargetState();
}

void Animator::TargetMatch()
{
    // A transition or a change of state does not simply drop the match; it selects the completing
    // branch below, which corrects from the current pose.
    if (ShouldInterruptMatchTarget())
        m_CompleteMatchTarget = true;
    if (!HasData() || !IsMatchingTarget())
        return;
    const torvik::animation::AvatarOutput& output = *m_AvatarDataSet.m_AvatarOutput;
    torvik::animation::MotionOutput* motion = output.m_MotionOutput;
    if (motion == nullptr)
        return;
    const torvik::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    const math::trsX root = m_AvatarDataSet.m_AvatarMemory->m_AvatarX;
    math::trsX delta = torvik::animation::MotionOutputGetDeltaTransform(motion);
    AnimatorStateInfo state;
    if (const IAnimatorControllerAccess* controller = FirstControllerPlayable();
        controller == nullptr || !controller->GetAnimatorStateInfo(0, kCurrentState, state))
        state = AnimatorStateInfo{};
    if (state.m_NormalizedTime < m_MatchStartTime)
        return;

    // The factor is this frame's share of the time left. With a frame of 0.02 s, a state of 1 s
    // and 0.1 left, it is 0.2 of the present error; the share grows as the end nears and reaches 1
    // in the last frame. At or past the end it stays 1.
    const float remaining = std::max(input.m_TargetTime - state.m_NormalizedTime, 0.0f);
    float factor = 1.0f;
    if (remaining > 0.0f && state.m_Length > 0.0f)
        factor = (input.m_DeltaTime / state.m_Length) / remaining;
    const int target = input.m_TargetIndex;
    math::trsX part = motion->m_TargetX;
    // Completing cannot wait for the predicted pose at the target time, so the part is taken from
    // the pose of this evaluation. The root is its own part, hence identity. Without a pose the
    // prediction stays in use.
    if (m_CompleteMatchTarget)
    {
        factor = 1.0f;
        const torvik::human::HumanPose* pose = output.m_HumanPose;
        if (target == 0)
            part = math::trsIdentity();
        else if (target == 1 && pose != nullptr)
            part = pose->m_RootX;
        else if (IsLimbGoal(target) && pose != nullptr)
        {
            part = pose->m_GoalArray[target - 2].m_X;
            part.q = math::normalize(math::quatMul(part.q, TargetOffset(target)));
        }
    }
    else
    {
        // A NaN passes through std::clamp unchanged, which is why the negated comparison after
        // this block is still needed.
        factor = std::clamp(factor, 0.0f, 1.0f);
        if (IsLimbGoal(target))
            part.q = math::normalize(math::quatMul(part.q, TargetOffset(target)));
    }
    if (!(factor >= 0.0f)) // a NaN from a zero-length frame corrects nothing
        factor = 0.0f;

    // The rotation first: turning the root swings the part around it, so the position
    // correction is computed against the turned prediction and lands exactly.
    const math::float4 goalQ(m_MatchRotation.x, m_MatchRotation.y, m_MatchRotation.z, m_MatchRotation.w);
    const math::trsX predicted = math::mul(math::mul(root, delta), part);
    math::float4 turn = math::normalize(math::quatMul(goalQ, math::quatConj(predicted.q)));
    // A quaternion and its negation are the same rotation; matching the sign to identity makes the
    // blend take the shorter arc.
    turn = math::quatSignMatch(math::quatIdentity(), turn);
    turn = math::quatLerp(math::quatIdentity(), turn, math::float1(factor * m_MatchWeightMask.m_RotationWeight));
    // The turn is in world space while the delta is applied after the root. Wrapping it in the
    // root's rotation makes root times the new delta equal turn times root times the old delta.
    delta.q =
        math::normalize(math::quatMul(math::quatMul(math::quatConj(root.q), math::quatMul(turn, root.q)), delta.q));

    const math::trsX turned = math::mul(math::mul(root, delta), part);
    const math::float4 goalT(m_MatchPosition.x, m_MatchPosition.y, m_MatchPosition.z, 0.0f);
    const Vector3f& w = m_MatchWeightMask.m_PositionXYZWeight;
    const math::float4 move = math::float4(w.x, w.y, w.z, 0.0f) * math::float1(factor) * (goalT - turned.t);
    // The move is in world units; undoing the root's rotation and scale expresses it in the
    // delta's own space. Only three lanes are used afterwards, so the fourth lane of the division
    // has no effect.
    const math::float4 local = math::quatMulVec(math::quatConj(root.q), move) / root.s;
    delta.t = delta.t + math::float4(local.x(), local.y(), local.z(), 0.0f);
    torvik::animation::MotionOutputSetDeltaTransform(motion, delta);

    // A full correction leaves nothing to spread over later frames, so the match is cleared with
    // the same values as in InterruptMatchTarget.
    if (factor >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateHash = -1;
    }
}

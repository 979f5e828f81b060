/*
 * Turns a skeleton pose toward a look-at target, then toward its limb goals. The local rotations
 * are the result and the global pose is working data: a look turn is computed in global space and
 * written back as a local rotation, leaving globals further down the chain stale until they are
 * recomputed. The target is first pulled into the allowed cone, then followed by spine, chest,
 * neck, head and eyes in that order. Limbs come last because turning the spine or chest carries
 * the arms along.
 */
#include "Runtime/torvik/human/fullbodyik.h"

#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/retarget.h"

#include <cmath>
#include <initializer_list>

namespace torvik
{
namespace human
{
namespace
{
using math::float1;
using math::float4;
using skeleton::SkeletonPose;

// [0, 1]; NaN gives 0.
float ClampWeight(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The shortest arc turning b onto a, or the identity where none is defined.
float4 LookArc(float4 b, float4 a)
{
    // For an angle t between the vectors this is |a||b| times (axis sin t, 1 + cos t), which
    // normalises to the half-angle quaternion without trigonometry. Perpendicular unit vectors
    // give (axis, 1), so w becomes 0.7071, a 90 degree turn.
    const float4 arc = math::xyzOf(math::cross(b, a), math::dot3(a, b) + math::length3(a) * math::length3(b));
    const float d = float(math::dot(arc, arc));
    // Opposite or zero-length inputs leave no axis to normalise. The negated comparison also sends
    // NaN to the identity, and isfinite catches overflow.
    if (!(d > 1e-30f) || !std::isfinite(d))
        return math::quatIdentity();
    return math::normalize(arc);
}

// A look-at solve over one human skeleton.
struct LookSolve
{
    const Human* human;
    const skeleton::Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    // A negative index means the bone is not mapped. Chest, neck and eyes are tested for that;
    // spine and head index the pose directly, so a look-at needs them mapped.
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    float4 PostQ(int32_t bone) const { return GetAxes(human, bone).m_PostQ; }
    float4 HeadFrame() const { return math::normalize(math::quatMul(global->m_X[Node(kHead)].q, PostQ(kHead))); }
    float4 EyesCentre() const
    {
        const math::trsX& head = global->m_X[Node(kHead)];
        const int32_t left = Node(kLeftEye), right = Node(kRightEye);
        if (left < 0 || right < 0)
            return head.t;
        // The midpoint comes from the reference pose, so eye movement in the current pose does not
        // shift it. It is taken as relative to the head and placed by the head's global transform.
        const SkeletonPose* reference = human->m_SkeletonPose.Get();
        const float4 middle = (reference->m_X[left].t + reference->m_X[right].t) * float1(0.5f);
        return head.t + math::quatMulVec(head.q, head.s * middle);
    }
    // The correction is a global turn, so it multiplies from the left. Deriving the local rotation
    // afterwards needs the parent's global to be current.
    void Apply(int32_t node, float4 correction)
    {
        global->m_X[node].q = math::normalize(math::quatMul(correction, global->m_X[node].q));
        skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, node, node);
    }
};

// cos((1 - clampWeight) × 90°) through the runtime's polynomial sine.
float ConeCosine(float clampWeight)
{
    // h is the angle in turns, (1 - clampWeight) / 4, and t becomes clampWeight / 4 because cos(x)
    // = sin(90° - x). For 0.5 both are 0.125 and the result is about 0.7071.
    const float h = ((1.0f - clampWeight) * 180.0f * 0.0174532924f * 0.5f) * 0.15915494f;
    const float t = 0.25f - std::fabs(h - std::nearbyint(h));
    return t * (6.2831855f + t * t * (-41.283184f + 76.03546f * t * t));
}
} // namespace

float4 GetLookAtDeltaQ(const float4& pivot, const float4& eyesPosition, const float4& eyesRotation,
                       const float4& lookAxis, const float4& target, const float1& weight)
{
    const float4 toTarget = math::xyzOf(target - eyesPosition, float4::zero());
    const float d2 = float(math::dot3(toTarget, toTarget));
    const float d = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
    // The point now looked at, as far from the eyes as the target is. lookAxis points backwards,
    // hence the subtraction.
    const float4 look = eyesPosition - math::quatMulVec(eyesRotation, lookAxis * float1(d));
    const float4 q = LookArc(math::xyzOf(look - pivot, float4::zero()), math::xyzOf(target - pivot, float4::zero()));
    // Scaling only xyz scales the tangent of the half angle, not the angle: a 90 degree arc at
    // weight 0.5 becomes about 53 degrees. Weights 0 and 1 are exact.
    return math::normalize(math::xyzOf(q * weight, q));
}

void ReachGoalRotation(const Human* human, const float4& rotation, int32_t goal, SkeletonPose* localPose,
                       const SkeletonPose* globalPose, SkeletonPose* scratchPose)
{
    const int32_t node = human->m_HumanBoneIndex[s_HumanGoalInfo[goal][0]];
    const int32_t parent = human->m_Skeleton->m_Node[node].m_ParentId;
    // A goal bone at the skeleton's root (a stored human may map one there) turns in global space.
    const float4 parentQ = parent >= 0 ? globalPose->m_X[parent].q : math::quatIdentity();
    // The parent's rotation in globalPose must be current, as it is cancelled here to leave a
    // local rotation.
    localPose->m_X[node].q = math::normalize(math::quatMul(math::quatConj(parentQ), rotation));
    HumanFixEndDoF(human, localPose, scratchPose, s_HumanGoalInfo[goal][2], s_HumanGoalInfo[goal][3], 0.05f, 1);
}

void FullBodySolve(const Human* human, const HumanPose* pose, SkeletonPose* localPose, SkeletonPose* globalPose,
                   SkeletonPose* scratchPose)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    LookSolve look{human, s, localPose, globalPose};
    const float wClamp = ClampWeight(pose->m_LookAtWeight.x()), wBody = ClampWeight(pose->m_LookAtWeight.y());
    const float wHead = ClampWeight(pose->m_LookAtWeight.z()), wEyes = ClampWeight(pose->m_LookAtWeight.w());
    const int32_t spine = look.Node(kSpine), chest = look.Node(kChest), neck = look.Node(kNeck);
    const int32_t head = look.Node(kHead), hips = look.Node(kHips);
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
    float4 target = math::xyzOf(pose->m_LookAtPosition, float4::zero());

    // The look-at cone: a target outside the allowed angle is pulled toward the current look.
    if (wClamp > 0.0f)
    {
        const float4 c = look.EyesCentre();
        const float4 a = math::xyzOf(target - c, float4::zero());
        const float4 v = math::quatMulVec(look.HeadFrame(), float4(0.0f, -float(math::length3(a)), 0.0f, 0.0f));
        float4 q = LookArc(v, a);
        if (q.w() < 0.0f)
            q = -q;
        // q.w is the cosine of half the angle to the target, so the full angle allowed is (1 -
        // wClamp) × 180°: 90 degrees for a clamp weight of 0.5.
        const float cl = ConeCosine(wClamp);
        if (cl > q.w())
        {
            // f is 0 at the cone's edge and nears 1 as the target nears directly behind, where q
            // approaches the identity. With cl 0.7071 and q.w 0.5 (120 degrees off), f is 0.293
            // and the turn shrinks to about 75 degrees.
            const float f = (cl - q.w()) / cl;
            q = float4(q.x() * (1.0f - f), q.y() * (1.0f - f), q.z() * (1.0f - f), cl + (1.0f - cl) * f);
            target = c + math::quatMulVec(q, v);
        }
    }

    if (wBody > 0.0f)
    {
        // With a chest the spine takes a half-weighted turn and the chest then aims at what
        // remains; without one the spine carries the full weight.
        const float spineWeight = chest >= 0 ? 0.5f * wBody : wBody;
        look.Apply(spine, GetLookAtDeltaQ(globalPose->m_X[spine].t, globalPose->m_X[head].t, look.HeadFrame(), up,
                                          target, float1(spineWeight)));
        if (chest >= 0)
        {
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, head, spine);
            look.Apply(chest, GetLookAtDeltaQ(globalPose->m_X[chest].t, globalPose->m_X[head].t, look.HeadFrame(), up,
                                              target, float1(wBody)));
        }
    }

    if (wHead > 0.0f)
    {
        skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, head, spine);
        if (neck >= 0)
            look.Apply(neck, GetLookAtDeltaQ(globalPose->m_X[neck].t, look.EyesCentre(), look.HeadFrame(), up, target,
                                             float1(0.5f * wHead)));
        // The first turn starts from the head as it was before the neck turned.
        for (int32_t i = 0; i < 3; ++i)
        {
            // The eyes sit away from the head's pivot, so one turn brings the look point onto the
            // line to the target but not necessarily the ray through it. Recomputing the eye
            // centre and repeating reduces the error.
            look.Apply(head, GetLookAtDeltaQ(globalPose->m_X[head].t, look.EyesCentre(), look.HeadFrame(), up, target,
                                             float1(wHead * wHead)));
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, head, head);
        }
    }

    if (wEyes > 0.0f)
        for (int32_t bone : {kLeftEye, kRightEye})
        {
            const int32_t eye = look.Node(bone);
            if (eye < 0)
                continue;
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, eye, spine);
            const math::trsX& x = globalPose->m_X[eye];
            const float4 frame = math::normalize(math::quatMul(x.q, look.PostQ(bone)));
            // Pivot and eye position coincide here, so a single turn at full weight aims exactly.
            // The negated axis makes the eye look along positive X of its frame.
            look.Apply(eye, GetLookAtDeltaQ(x.t, x.t, frame, float4(-1.0f, 0.0f, 0.0f, 0.0f), target, float1(wEyes)));
        }

    // Every limb's position and hint before any rotation, so a hand turns on its final arm.
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        const int32_t top = look.Node(s_HumanGoalInfo[g][1]), middle = look.Node(s_HumanGoalInfo[g][2]);
        const int32_t end = look.Node(s_HumanGoalInfo[g][3]);
        if (goal.m_WeightT > 0.0f)
        {
            // Starts at the hips because the look-at may have turned bones above an arm.
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, end, hips);
            const float wT = ClampWeight(goal.m_WeightT);
            const float4 endT = globalPose->m_X[end].t;
            // The length adjustment gets a target already blended by weight, while the IK call
            // below takes the raw goal and the weight separately.
            const float4 wanted = endT + (goal.m_X.t - endT) * float1(wT);
            const float stretch = wT * (g < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch);
            skeleton::Skeleton2BoneAdjustLength(s, top, middle, end, wanted, float1(stretch), localPose, globalPose);
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, end, top);
            skeleton::Skeleton2BoneIK(s, top, middle, end, goal.m_X.t, wT, localPose, globalPose);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, end, top);
            skeleton::Skeleton2BoneAdjustHint(s, top, middle, end, goal.m_HintT, ClampWeight(goal.m_HintWeightT),
                                              localPose, globalPose, 0.05f);
        }
    }

    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const int32_t bone = s_HumanGoalInfo[g][0];
        skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, look.Node(s_HumanGoalInfo[g][3]), hips);
        const float4 postQ = look.PostQ(bone);
        const float4 current = math::normalize(math::quatMul(globalPose->m_X[look.Node(bone)].q, postQ));
        float4 r = goal.m_X.q;
        // q and -q are the same rotation, but blending across opposite signs could cancel to
        // nearly zero and leave nothing to normalise.
        if (float(math::dot(r, current)) < 0.0f)
            r = -r;
        const float4 blended = math::normalize(current + (r - current) * float1(ClampWeight(goal.m_WeightR)));
        // The blend was done with postQ applied, so its conjugate takes the result back to the
        // node's own rotation.
        ReachGoalRotation(human, math::normalize(math::quatMul(blended, math::quatConj(postQ))), g, localPose,
                          globalPose, scratchPose);
    }
}
} // namespace human
} // namespace torvik

/*
 * Allocates and checks a Human, derives its body frame, bone axes and colliders from a reference
 * pose, and converts between skeleton poses and muscle values. Setup order matters: the bone map
 * comes first, HumanAdjustMass then settles the masses, HumanSetupAxes weighs the pose by them to
 * set m_RootX, m_Scale and the axes, and HumanSetupCollider reads the lengths of those axes. After
 * that, the root, hint and conversion functions only read the Human. Several of them index a pose
 * straight through m_HumanBoneIndex, so the bones they use must be mapped.
 */
#include "Runtime/torvik/human/humanbuild.h"

#include <cmath>
#include <initializer_list>
#include <new>

namespace torvik
{
namespace human
{
Handle::Handle() : m_X(math::trsIdentity()), m_ParentHumanIndex(-1), m_ID(0xFFFFFFFFu) {}

Collider::Collider()
    : m_X(math::trsIdentity()), m_Type(1), m_XMotionType(0), m_YMotionType(0), m_ZMotionType(0), m_MinLimitX(0.0f),
      m_MaxLimitX(0.0f), m_MaxLimitY(0.0f), m_MaxLimitZ(0.0f)
{
}

Human::Human()
    : m_RootX(math::trsIdentity()), m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f),
      m_ForeArmTwist(0.5f), m_UpperLegTwist(0.5f), m_LegTwist(0.5f), m_ArmStretch(0.05f), m_LegStretch(0.05f),
      m_FeetSpacing(0.0f), m_HasLeftHand(false), m_HasRightHand(false), m_HasTDoF(false)
{
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        m_HumanBoneIndex[b] = -1;
        // These shares need not add up to one over the mapped bones, because HumanComputeRootXform
        // divides by the sum it actually used.
        m_HumanBoneMass[b] = HumanBoneDefaultMass[b] / 82.5f;
        m_ColliderIndex[b] = -1;
    }
}

// Keeps the skeleton and pose pointers it is given and allocates only the Human and its two
// arrays. The bone map is still all -1 on return, and the hand flags are false until the caller
// attaches hands.
Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, uint32_t handlesCount,
                   uint32_t colliderCount, memory::Allocator& allocator)
{
    Human* human = new (allocator.Allocate(sizeof(Human), alignof(Human))) Human();
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(skeletonPose);
    human->m_HandlesCount = handlesCount;
    if (handlesCount > 0)
    {
        Handle* handles = static_cast<Handle*>(allocator.Allocate(handlesCount * uint32_t(sizeof(Handle)), 16));
        for (uint32_t i = 0; i < handlesCount; ++i)
            new (handles + i) Handle();
        human->m_Handles.Set(handles);
    }
    human->m_ColliderCount = colliderCount;
    if (colliderCount > 0)
    {
        Collider* colliders =
            static_cast<Collider*>(allocator.Allocate(colliderCount * uint32_t(sizeof(Collider)), 16));
        // The allocator hands out raw memory, so each element is constructed in place.
        // HumanSetupCollider later reads back the components it does not compute, which makes
        // these starting values part of its result.
        for (uint32_t i = 0; i < colliderCount; ++i)
            new (colliders + i) Collider();
        human->m_ColliderArray.Set(colliders);
    }
    return human;
}

// Releases what CreateHuman allocated. The skeleton, the reference pose and both hands are left
// alone, so their owner has to release them separately.
void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (!human)
        return;
    allocator.Deallocate(human->m_Handles.Get());
    allocator.Deallocate(human->m_ColliderArray.Get());
    allocator.Deallocate(human);
}

void HumanAdjustMass(Human* human)
{
    // Chest folds after the neck and shoulders, so a body without chest carries theirs to Spine.
    static constexpr int32_t kFolds[][2] = {{kNeck, kChest},  {kLeftShoulder, kChest}, {kRightShoulder, kChest},
                                            {kChest, kSpine}, {kLeftToes, kLeftFoot},  {kRightToes, kRightFoot}};
    // A folded bone is left with zero mass, so running this again adds nothing more. With neck and
    // chest both unmapped, the neck's share reaches the chest in the first step and the spine in
    // the fourth.
    for (const auto& fold : kFolds)
        if (human->m_HumanBoneIndex[fold[0]] < 0)
        {
            human->m_HumanBoneMass[fold[1]] += human->m_HumanBoneMass[fold[0]];
            human->m_HumanBoneMass[fold[0]] = 0.0f;
        }
}

// Returns the message of the first fault found, or null when there is none. The checks build on
// each other: the skeleton must exist before its counts are read, and a node must be in range
// before it is used as an index.
const char* FindHumanFault(const Human& human)
{
    const skeleton::Skeleton* skeleton = human.m_Skeleton.Get();
    if (!skeleton)
        return "the human has no skeleton";
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        const int32_t node = human.m_HumanBoneIndex[b];
        if (node < -1 || node >= int32_t(skeleton->m_Count))
            return "a human bone maps outside the skeleton";
        if (node < 0)
        {
            if (RequiredBone(uint32_t(b)))
                return "a required human bone is not mapped";
            // An unmapped optional bone is legal and has no node whose axes could be checked.
            continue;
        }
        const int32_t axes = skeleton->m_Node[node].m_AxesId;
        if (axes < 0 || axes >= int32_t(skeleton->m_AxesCount))
            return "a mapped human bone has no axes";
    }
    // The body's scale and the mass sum of its mapped bones divide every retargeted position: a
    // zero or a non-number there would turn each pose played on the body into NaN.
    if (!std::isfinite(human.m_Scale) || human.m_Scale == 0.0f)
        return "the human's scale is zero or not a number";
    float mass = 0.0f;
    // Sums the same bones as HumanComputeRootXform, so this is exactly the divisor used there.
    // Mass left on an unmapped bone does not count.
    for (int32_t b = 0; b < kLastBone; ++b)
        if (human.m_HumanBoneIndex[b] >= 0)
            mass += human.m_HumanBoneMass[b];
    if (!std::isfinite(mass) || mass == 0.0f)
        return "the human's mapped bones weigh nothing or not a number";
    // A hand pointer is looked at only when its flag is set, so an unflagged hand is never
    // checked. The pose conversions go by the same flags and use the pointer without a test.
    const hand::Hand* hands[2] = {human.m_HasLeftHand ? human.m_LeftHand.Get() : nullptr,
                                  human.m_HasRightHand ? human.m_RightHand.Get() : nullptr};
    if ((human.m_HasLeftHand && !hands[0]) || (human.m_HasRightHand && !hands[1]))
        return "a hand is flagged but missing";
    for (const hand::Hand* h : hands)
    {
        if (!h)
            continue;
        for (int32_t node : h->m_HandBoneIndex)
        {
            if (node < -1 || node >= int32_t(skeleton->m_Count))
                return "a hand bone maps outside the skeleton";
            if (node < 0)
                continue;
            const int32_t axes = skeleton->m_Node[node].m_AxesId;
            if (axes < 0 || axes >= int32_t(skeleton->m_AxesCount))
                return "a mapped hand bone has no axes";
        }
    }
    return nullptr;
}

bool ValidateHuman(const Human& human)
{
    return FindHumanFault(human) == nullptr;
}
} // namespace human
} // namespace torvik

namespace torvik
{
namespace human
{
namespace
{
using math::float1;
using math::float4;

// Indexes the pose with the bone's node unchecked, so the bone must be mapped: a node of -1 would
// read before the array.
float4 P(const Human* human, const skeleton::SkeletonPose* pose, int32_t bone)
{
    return pose->m_X[human->m_HumanBoneIndex[bone]].t;
}

bool Mapped(const Human* human, int32_t bone)
{
    return human->m_HumanBoneIndex[bone] >= 0;
}

float4 Mid(float4 a, float4 b)
{
    return (a + b) * float1(0.5f);
}

int32_t NodeOf(const Human* human, int32_t bone)
{
    return human->m_HumanBoneIndex[bone];
}

// The first mapped bone of the list, or -1.
int32_t FirstMapped(const Human* human, std::initializer_list<int32_t> bones)
{
    // The order of the list is the order of preference, so callers put the nearest bone first.
    for (int32_t b : bones)
        if (Mapped(human, b))
            return b;
    return -1;
}
} // namespace

math::Axes GetAxes(const Human* human, int32_t bone)
{
    const int32_t node = human->m_HumanBoneIndex[bone];
    if (node >= 0)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t axes = skeleton->m_Node[node].m_AxesId;
        // An axes id of -1 falls through to the default axes, so callers can use the result
        // without testing the bone first.
        if (axes >= 0)
            return skeleton->m_AxesArray[axes];
    }
    return math::DefaultAxes();
}

// Estimates where a bone's weight sits, mostly halfway to the next joint. The bone and the
// neighbours it reads must be mapped; only the spine and chest cases test for missing neighbours
// and switch formula.
float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* pose, int32_t bone)
{
    switch (bone)
    {
    case kHips:
        return (P(human, pose, kLeftUpperLeg) + P(human, pose, kRightUpperLeg) + P(human, pose, kSpine)) / float1(3.0f);
    case kLeftUpperLeg:
        return Mid(P(human, pose, kLeftUpperLeg), P(human, pose, kLeftLowerLeg));
    case kRightUpperLeg:
        return Mid(P(human, pose, kRightUpperLeg), P(human, pose, kRightLowerLeg));
    case kLeftLowerLeg:
        return Mid(P(human, pose, kLeftLowerLeg), P(human, pose, kLeftFoot));
    case kRightLowerLeg:
        return Mid(P(human, pose, kRightLowerLeg), P(human, pose, kRightFoot));
    case kSpine:
        if (Mapped(human, kChest))
            return Mid(P(human, pose, kSpine), P(human, pose, kChest));
        // Without a chest the spine stands for the whole upper trunk, so its centre moves towards
        // the shoulders. The weights 0.1 + 0.45 + 0.45 add up to 1: a spine at height 1.0 and
        // upper arms at 1.4 give 0.1 + 1.26 = 1.36.
        return P(human, pose, kSpine) * float1(0.1f) +
               (P(human, pose, kLeftUpperArm) + P(human, pose, kRightUpperArm)) * float1(0.45f);
    case kChest:
        // All three optional bones are needed for the four-point average. If even one is missing,
        // the upper arms take their place, which keeps the result symmetric.
        if (Mapped(human, kNeck) && Mapped(human, kLeftShoulder) && Mapped(human, kRightShoulder))
            return (P(human, pose, kChest) + P(human, pose, kNeck) + P(human, pose, kLeftShoulder) +
                    P(human, pose, kRightShoulder)) /
                   float1(4.0f);
        return (P(human, pose, kChest) + P(human, pose, kLeftUpperArm) + P(human, pose, kRightUpperArm)) / float1(3.0f);
    case kNeck:
        return Mid(P(human, pose, kNeck), P(human, pose, kHead));
    case kLeftShoulder:
        return Mid(P(human, pose, kLeftShoulder), P(human, pose, kLeftUpperArm));
    case kRightShoulder:
        return Mid(P(human, pose, kRightShoulder), P(human, pose, kRightUpperArm));
    case kLeftUpperArm:
        return Mid(P(human, pose, kLeftUpperArm), P(human, pose, kLeftLowerArm));
    case kRightUpperArm:
        return Mid(P(human, pose, kRightUpperArm), P(human, pose, kRightLowerArm));
    case kLeftLowerArm:
        // From the upper arm, unlike the right side: retargeting places the body by these centres.
        return Mid(P(human, pose, kLeftUpperArm), P(human, pose, kLeftHand));
    case kRightLowerArm:
        return Mid(P(human, pose, kRightLowerArm), P(human, pose, kRightHand));
    default:
        // Bones without a case, such as the head, hands, feet and toes, count as a point mass at
        // their own joint.
        return P(human, pose, bone);
    }
}

// Builds a body frame from the hip and upper arm joints alone, so bending the spine, head, elbows
// or knees matters only as far as it moves those four points. The frame becomes a quaternion, from
// which the reference rotation in m_RootX is then removed.
float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* pose)
{
    const float4 lul = P(human, pose, kLeftUpperLeg), rul = P(human, pose, kRightUpperLeg);
    const float4 lua = P(human, pose, kLeftUpperArm), rua = P(human, pose, kRightUpperArm);
    const float4 u = math::normalize(math::xyzOf(Mid(lua, rua) - Mid(lul, rul), float4::zero()));
    // Adds the left-to-right lines of hips and upper arms, so opposite twists of pelvis and
    // shoulders partly cancel. The wider line weighs more, since neither is normalised first.
    const float4 r = math::normalize(math::xyzOf((rul - lul) + (rua - lua), float4::zero()));
    // Not normalised: both have the length of the sine between r and u, and the branch below
    // is taken on those lengths.
    const float4 f = math::cross(r, u);
    // As u has unit length, this is r without its part along u, which makes x, u and f mutually
    // perpendicular even when the body leans sideways.
    const float4 x = math::cross(u, f);
    const float m00 = x.x(), m10 = x.y(), m20 = x.z();
    const float m01 = u.x(), m11 = u.y(), m21 = u.z();
    const float m02 = f.x(), m12 = f.y(), m22 = f.z();
    float4 q;
    // Each branch builds the quaternion around a different component, chosen by the signs of the
    // diagonal terms, to avoid one that is close to zero. A half turn about y has m00 = -1, m11 =
    // 1 and m22 = -1, so the first branch gives (0, 4, 0, 0), which normalises to (0, 1, 0, 0). An
    // upright, unturned body ends in (0, 0, 0, 4), the identity.
    if (m00 < 0.0f)
    {
        if (m11 - m22 >= 0.0f)
            q = float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
        else
            q = float4(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
    }
    else
    {
        if (m11 + m22 >= 0.0f)
            q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        else
            q = float4(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    }
    // The single normalisation at the end also removes the scale that q still carries from the
    // branches.
    return math::normalize(math::quatMul(q, math::quatConj(human->m_RootX.q)));
}

// The position is the mass-weighted mean of the bone centres. Unmapped bones are skipped because
// they have no node to read, and dividing by the mapped mass keeps the mean right without them.
// The mapped mass must not be zero, which FindHumanFault checks.
math::trsX HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* pose)
{
    float4 sum = float4::zero();
    float mass = 0.0f;
    for (int32_t b = 0; b < kLastBone; ++b)
        if (Mapped(human, b))
        {
            sum = sum + HumanComputeBoneMassCenter(human, pose, b) * float1(human->m_HumanBoneMass[b]);
            mass += human->m_HumanBoneMass[b];
        }
    return {sum / float1(mass), HumanComputeOrientation(human, pose), float4(1.0f, 1.0f, 1.0f, 1.0f)};
}

void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose)
{
    // HumanComputeOrientation measures against m_RootX, so it has to be the identity while the
    // reference itself is measured. Otherwise a second setup would store a rotation relative to
    // the first one.
    human->m_RootX = math::trsIdentity();
    human->m_RootX = HumanComputeRootXform(human, globalPose);
    // The height is taken from y = 0, so the reference pose is expected to stand on that plane. A
    // centre of mass at height 0.95 gives a scale of 0.95, and one at exactly 0 is refused by
    // FindHumanFault.
    human->m_Scale = human->m_RootX.t.y();
    skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    // The local copy is written through m_SkeletonPose, which CreateHuman may have been given as
    // null, so a pose must be attached before this call.
    skeleton::SkeletonPoseComputeLocal(skeleton, globalPose, human->m_SkeletonPose.Get());

    for (int32_t b = 0; b < kLastBone; ++b)
    {
        const int32_t node = NodeOf(human, b);
        if (node < 0)
            continue;
        int32_t axisBone = -1;
        float length = 1.0f;
        switch (b)
        {
        case kHips:
            axisBone = kSpine;
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            // The left-side distance is applied to both sides here and in the limb cases below,
            // which relies on the enum spacing left and right bones alike.
            axisBone = b + (kLeftLowerLeg - kLeftUpperLeg);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            axisBone = b + (kLeftFoot - kLeftLowerLeg);
            break;
        case kLeftFoot:
        case kRightFoot:
            // The foot uses no axis bone. Its height above y = 0 goes in negated as the length, so
            // a foot node at 0.08 passes -0.08.
            length = -globalPose->m_X[node].t.y();
            break;
        case kSpine:
            axisBone = FirstMapped(human, {kChest, kNeck, kHead});
            break;
        case kChest:
            axisBone = FirstMapped(human, {kNeck, kHead});
            break;
        case kNeck:
            axisBone = kHead;
            break;
        case kHead:
            axisBone = FirstMapped(human, {kNeck, kChest, kSpine});
            // The further away the bone found, the smaller the factor, since the distance to it
            // covers more than the neck. The value -0.25 also applies when none of the three is
            // mapped.
            length = axisBone == kNeck ? -1.0f : axisBone == kChest ? -0.5f : -0.25f;
            break;
        case kLeftShoulder:
        case kRightShoulder:
            axisBone = b + (kLeftUpperArm - kLeftShoulder);
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            axisBone = b + (kLeftLowerArm - kLeftUpperArm);
            break;
        case kLeftLowerArm:
        case kRightLowerArm:
            axisBone = b + (kLeftHand - kLeftLowerArm);
            break;
        case kLeftHand:
        case kRightHand:
            // The hand takes the lower arm before it as its axis bone and a negative length, the
            // same way HandSetupAxes treats a finger tip.
            axisBone = b - (kLeftHand - kLeftLowerArm);
            length = -0.5f;
            break;
        case kLeftToes:
        case kRightToes:
            axisBone = b - (kLeftToes - kLeftFoot);
            length = 0.5f;
            break;
        default: // eyes and jaw
            length = 0.1f;
            break;
        }
        const int32_t axisNode = axisBone < 0 ? -1 : NodeOf(human, axisBone);
        // Body bones on both sides pass true for the side, unlike HandSetupAxes, which passes on
        // its caller's choice. Here only the row looked up by bone index can tell left from right.
        skeleton::SetupAxes(skeleton, globalPose, GetAxeInfo(uint32_t(b)), node, axisNode, true, length);
    }
}

// HumanSetupAxes must have run, because L comes from the axes it creates. A and H, the distances
// between the upper arms and between the upper legs, size the parts whose thickness does not
// follow from their own length.
void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose)
{
    const float A = float(math::length3(P(human, globalPose, kLeftUpperArm) - P(human, globalPose, kRightUpperArm)));
    const float H = float(math::length3(P(human, globalPose, kLeftUpperLeg) - P(human, globalPose, kRightUpperLeg)));
    struct Shape
    {
        int32_t type;
        int32_t motion[3];
        bool limits;
        float limit[4];
    };
    uint32_t c = 0;
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        // The builder passes the axes count, at least the mapped bones; a short array stops here.
        if (!Mapped(human, b) || c >= human->m_ColliderCount)
            continue;
        // Colliders are handed out without gaps in bone order, so the index differs from the bone
        // number as soon as one bone is unmapped. Bones that get no collider keep the -1 from the
        // constructor.
        human->m_ColliderIndex[b] = int32_t(c);
        const float L = GetAxes(human, b).m_Length;
        Collider& collider = human->m_ColliderArray[c++];
        // By default the collider starts at the joint and runs along x, centred at half the
        // length. A lower arm with L = 0.24 gets centre 0.12, size 0.24 and, from its case below,
        // a thickness of 0.06.
        float t[4] = {L / 2, collider.m_X.t.y(), collider.m_X.t.z(), collider.m_X.t.w()};
        float s[4] = {L, collider.m_X.s.y(), collider.m_X.s.z(), collider.m_X.s.w()};
        Shape shape{0, {0, 0, 0}, false, {}};
        switch (b)
        {
        case kHips:
            // The hips collider is centred on its own joint rather than halfway along the bone.
            t[0] = 0;
            s[1] = H, s[2] = 1.5f * H;
            shape = {1, {0, 0, 0}, false, {}};
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            s[1] = s[2] = 0.175f * L;
            shape = {4, {2, 2, 2}, true, {-70, 10, 45, 60}};
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            s[1] = s[2] = 0.175f * L;
            shape = {4, {2, 1, 2}, true, {0, 130, 0, 10}};
            break;
        case kLeftFoot:
        case kRightFoot:
            s[1] = 0.85f * A, s[2] = 0.4f * A;
            // Lowers the centre by a quarter of the collider's y size; with A = 0.4 that size is
            // 0.34 and the shift -0.085.
            t[1] = -0.25f * s[1];
            shape = {1, {2, 2, 2}, true, {-45, 20, 30, 50}};
            break;
        case kSpine:
            s[1] = 0.8f * H, s[2] = 1.2f * H;
            shape = {2, {2, 2, 2}, true, {-7, 7, 7, 7}};
            break;
        case kChest:
            s[1] = 0.6f * A, s[2] = A;
            shape = {1, {2, 2, 2}, true, {-11, 11, 11, 11}};
            break;
        case kNeck:
            t[1] = 0.1f * L;
            s[1] = s[2] = 0.33f * L;
            shape = {2, {2, 2, 2}, true, {-10, 10, 20, 5}};
            break;
        case kHead:
            // All three head sizes come from the upper arm distance, replacing the length set
            // above, while the x centre stays at L / 2. With A = 0.4 the sizes are 0.24, 0.18 and
            // 0.16, and the y centre is 0.048.
            s[0] = 0.6f * A, s[1] = 0.45f * A, s[2] = 0.4f * A;
            t[1] = 0.2f * s[0];
            shape = {2, {2, 2, 2}, true, {-5, 8, 20, 10}};
            break;
        case kLeftShoulder:
        case kRightShoulder:
            // Shoulders and toes get a size but keep the initial shape: type 0, motion codes 0 and
            // no limits.
            s[1] = 0.2f * A, s[2] = 0.1f * A;
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            s[1] = s[2] = 0.25f * L;
            shape = {4, {2, 2, 2}, true, {-100, 100, 20, 45}};
            break;
        case kLeftLowerArm:
            s[1] = s[2] = 0.25f * L;
            // The x range is mirrored between the two lower arms, -130 to 0 here and 0 to 130 on
            // the right, so the sides cannot share a case as the lower legs do.
            shape = {4, {2, 1, 2}, true, {-130, 0, 5, 20}};
            break;
        case kRightLowerArm:
            s[1] = s[2] = 0.25f * L;
            shape = {4, {2, 1, 2}, true, {0, 130, 5, 20}};
            break;
        case kLeftHand:
        case kRightHand:
            s[1] = 0.2f * L, s[2] = 0.5f * L;
            shape = {1, {2, 2, 2}, true, {-30, 30, 40, 25}};
            break;
        case kLeftToes:
        case kRightToes:
            s[1] = 0.2f * A, s[2] = 0.4f * A;
            t[1] = -0.5f * s[1];
            break;
        default: // eyes and jaw: type 0, motion 0, only the length
            break;
        }
        collider.m_X.t = float4::load(t);
        collider.m_X.s = float4::load(s);
        collider.m_Type = shape.type;
        collider.m_XMotionType = shape.motion[0];
        collider.m_YMotionType = shape.motion[1];
        collider.m_ZMotionType = shape.motion[2];
        // The four values are the lower and upper x limit, then the y and z limits. Without limits
        // the collider's existing values stay, which are zero after construction.
        if (shape.limits)
        {
            collider.m_MinLimitX = shape.limit[0];
            collider.m_MaxLimitX = shape.limit[1];
            collider.m_MaxLimitY = shape.limit[2];
            collider.m_MaxLimitZ = shape.limit[3];
        }
    }
}

// Reads back the length that HumanSetupAxes derived from the foot's height, so it means nothing
// before that setup. An unmapped foot gives 0 as well.
float HumanGetFootHeight(const Human* human, bool left)
{
    const int32_t node = NodeOf(human, left ? kLeftFoot : kRightFoot);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t axes = node < 0 ? -1 : skeleton->m_Node[node].m_AxesId;
    return axes < 0 ? 0.0f : skeleton->m_AxesArray[axes].m_Length;
}

float4 HumanGetGoalOrientationOffset(Goal goal)
{
    return float4::load(s_HumanGoalOrientationOffset[goal]);
}

// The goal's middle and end bones come from s_HumanGoalInfo and are read without a mapping check.
// Arms return the middle joint unchanged; legs shift it by an offset that turns with the foot.
float4 HumanGetHintPosition(const Human* human, const skeleton::SkeletonPose* globalPose, Goal goal)
{
    const float4 middle = P(human, globalPose, s_HumanGoalInfo[goal][2]);
    if (goal == kLeftHandGoal || goal == kRightHandGoal)
        return middle;
    const int32_t foot = s_HumanGoalInfo[goal][3];
    // Combines the foot node's rotation with its axes' post-rotation, so the direction below does
    // not depend on how the rig happens to orient the foot node.
    const float4 q =
        math::normalize(math::quatMul(globalPose->m_X[NodeOf(human, foot)].q, GetAxes(human, foot).m_PostQ));
    // The offset grows with the body: a scale of 0.95 moves the hint 0.2375 units from the knee.
    return middle - math::quatMulVec(q, float4(0.0f, 1.0f, 0.0f, 0.0f)) * float1(0.25f * human->m_Scale);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int32_t bone)
{
    const int32_t node = NodeOf(human, bone);
    if (node < 0)
        return;
    // An axis without a muscle is written as zero, so any rotation the local pose held about it is
    // replaced, not kept.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = MuscleFromBone(bone, axis);
        if (muscle >= 0)
            v[axis] = pose->m_DoFArray[muscle];
    }
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), localPose, float4::load(v), node);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose)
{
    // Nodes of unmapped bones are not written, nor is the hips node, so localPose must already
    // hold usable values for them, such as a copy of the reference pose.
    for (int32_t b = 1; b < kLastBone; ++b)
        Human2SkeletonPose(human, pose, localPose, b);
    if (human->m_HasLeftHand)
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), &pose->m_LeftHandPose, localPose);
    if (human->m_HasRightHand)
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), &pose->m_RightHandPose, localPose);
}

void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int32_t bone)
{
    const int32_t node = NodeOf(human, bone);
    if (node < 0)
        return;
    const float4 v = skeleton::SkeletonGetDoF(human->m_Skeleton.Get(), localPose, node);
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = MuscleFromBone(bone, axis);
        // Only axes with a muscle are stored, so rotation about any other axis is lost and does
        // not return through Human2SkeletonPose.
        if (muscle >= 0)
            pose->m_DoFArray[muscle] = v[axis];
    }
}

// The reverse of the whole-body Human2SkeletonPose. Muscles of unmapped bones and of absent hands
// keep their old values, so the HumanPose should be initialised first. Hands are read with offset
// 0, which leaves their muscle values unshifted.
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose)
{
    for (int32_t b = 1; b < kLastBone; ++b)
        Skeleton2HumanPose(human, localPose, pose, b);
    if (human->m_HasLeftHand)
        hand::Skeleton2HandPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), localPose, &pose->m_LeftHandPose,
                                0.0f);
    if (human->m_HasRightHand)
        hand::Skeleton2HandPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), localPose, &pose->m_RightHandPose,
                                0.0f);
}
} // namespace human
} // namespace torvik

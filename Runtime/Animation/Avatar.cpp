/*
 * Keeps an avatar's skeletons, human data and path table, and answers questions about human bones
 * from them. The constant lives in one block owned by the avatar's allocator; SetAsset builds it
 * with a two-pass flattener, and loading fills it through Transfer. Both run the same validity
 * check, which drops a faulty constant entirely, so the readers only have to handle a null one.
 * Queries about one bone go through AxesOf and return a neutral value when it finds no axes.
 * Objects that use the avatar are told of a new constant by message.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Math/Simd/quaternion.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <cmath>
#include <cstring>

// Named, not anonymous: the engine's sources are compiled many to a unit.
namespace avatardetail
{
namespace a = torvik::animation;

// The index -1 is what HasRootMotion reads as no root motion bone, so an empty constant has to set
// it explicitly; 0 would count as a bone.
void MakeEmptyAvatarConstant(a::AvatarConstant& constant)
{
    constant.m_RootMotionBoneIndex = -1;
    constant.m_RootMotionBoneX = math::trsIdentity();
}

// The constant laid out as it lies in memory, every record and array after the one that points
// to it, in one buffer: its pointers are offsets from their own fields, so the bytes stay valid
// wherever they are copied. A first pass with no buffer only measures. Null records become
// default ones and empty arrays null pointers, as a read of the stored form makes them.
class AvatarFlattener
{
public:
    explicit AvatarFlattener(uint8_t* base) : m_Base(base) {}
    size_t Size() const { return m_Used; }

    // The root is placed first, at offset 0, which lets SetAsset cast the start of the finished
    // block to the constant.
    a::AvatarConstant* Root(const a::AvatarConstant& source)
    {
        a::AvatarConstant* copy = Place(&source, 1);
        Records(copy, source);
        return copy;
    }

private:
    template<class T>
    T* Place(const T* source, uint32_t count)
    {
        // Rounds the offset up to the type's alignment: 10 used bytes with an alignment of 4
        // become 12. Only offsets are aligned, so the buffer itself must start on a boundary
        // strict enough for the types placed in it.
        m_Used = (m_Used + alignof(T) - 1) / alignof(T) * alignof(T);
        T* at = m_Base != nullptr ? reinterpret_cast<T*>(m_Base + m_Used) : nullptr;
        if (at != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                new (at + i) T(source[i]);
        // Advances in both passes, which is what makes the measured size fit the written one. Both
        // passes must therefore visit the same records in the same order.
        m_Used += sizeof(T) * count;
        return at;
    }
    template<class T>
    void Array(OffsetPtr<T>* target, const OffsetPtr<T>& source, uint32_t count)
    {
        T* copy = source.IsNull() || count == 0 ? nullptr : Place(source.Get(), count);
        if (target != nullptr)
            target->Set(copy);
    }
    template<class T>
    void Record(OffsetPtr<T>* target, const OffsetPtr<T>& source)
    {
        T standIn{};
        TorvikCreationDefaults<T>::Apply(standIn);
        const T& from = source.IsNull() ? standIn : *source.Get();
        T* copy = Place(&from, 1);
        if (target != nullptr)
            target->Set(copy);
        Records(copy, from);
    }

    // What a record points to; copy is null while measuring.
    void Records(a::AvatarConstant* copy, const a::AvatarConstant& from)
    {
        // Each pointer a record holds needs its line in these overloads, with the count that
        // belongs to it. One left out would not be laid out in the buffer, and the copied field
        // would not be set to point into it.
        Record(copy ? &copy->m_AvatarSkeleton : nullptr, from.m_AvatarSkeleton);
        Record(copy ? &copy->m_AvatarSkeletonPose : nullptr, from.m_AvatarSkeletonPose);
        Record(copy ? &copy->m_DefaultPose : nullptr, from.m_DefaultPose);
        Array(copy ? &copy->m_SkeletonNameIDArray : nullptr, from.m_SkeletonNameIDArray, from.m_SkeletonNameIDCount);
        Record(copy ? &copy->m_Human : nullptr, from.m_Human);
        Array(copy ? &copy->m_HumanSkeletonIndexArray : nullptr, from.m_HumanSkeletonIndexArray,
              from.m_HumanSkeletonIndexCount);
        Array(copy ? &copy->m_HumanSkeletonReverseIndexArray : nullptr, from.m_HumanSkeletonReverseIndexArray,
              from.m_HumanSkeletonReverseIndexCount);
        Record(copy ? &copy->m_RootMotionSkeleton : nullptr, from.m_RootMotionSkeleton);
        Record(copy ? &copy->m_RootMotionSkeletonPose : nullptr, from.m_RootMotionSkeletonPose);
        Array(copy ? &copy->m_RootMotionSkeletonIndexArray : nullptr, from.m_RootMotionSkeletonIndexArray,
              from.m_RootMotionSkeletonIndexCount);
    }
    void Records(torvik::skeleton::Skeleton* copy, const torvik::skeleton::Skeleton& from)
    {
        Array(copy ? &copy->m_Node : nullptr, from.m_Node, from.m_Count);
        Array(copy ? &copy->m_ID : nullptr, from.m_ID, from.m_Count);
        // Axes have their own count, separate from the nodes: a node refers to them by index, and
        // not every node has to have them.
        Array(copy ? &copy->m_AxesArray : nullptr, from.m_AxesArray, from.m_AxesCount);
    }
    void Records(torvik::skeleton::SkeletonPose* copy, const torvik::skeleton::SkeletonPose& from)
    {
        Array(copy ? &copy->m_X : nullptr, from.m_X, from.m_Count);
    }
    // A hand has nothing to follow, but Record calls this for its type too, so the empty overload
    // is needed.
    void Records(torvik::hand::Hand*, const torvik::hand::Hand&) {}
    void Records(torvik::human::Human* copy, const torvik::human::Human& from)
    {
        Record(copy ? &copy->m_Skeleton : nullptr, from.m_Skeleton);
        Record(copy ? &copy->m_SkeletonPose : nullptr, from.m_SkeletonPose);
        Record(copy ? &copy->m_LeftHand : nullptr, from.m_LeftHand);
        Record(copy ? &copy->m_RightHand : nullptr, from.m_RightHand);
        Array(copy ? &copy->m_Handles : nullptr, from.m_Handles, from.m_HandlesCount);
        Array(copy ? &copy->m_ColliderArray : nullptr, from.m_ColliderArray, from.m_ColliderCount);
    }

    uint8_t* m_Base;
    size_t m_Used = 0;
};

// ---- Quaternions (x, y, z, w) ----
struct Quat
{
    float x, y, z, w;
};

// Normalised with the reciprocal square root refined twice by Newton steps (no division); a
// zero length keeps the value.
math::float4 Normalize4(math::float4 q)
{
    // The reciprocal root of zero is not usable, so the scaled value is computed regardless and
    // the selection returns the input where the squared length is not above zero.
    const math::float1 squared = math::dot(q, q);
    return math::select(q, q * math::rsqrt(squared), squared > math::float4::zero());
}

Quat QuatNormalize(const Quat& q)
{
    float lanes[4];
    Normalize4(math::float4(q.x, q.y, q.z, q.w)).store(lanes);
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
}

Quat FromFloat4(const math::float4& v)
{
    float lanes[4];
    v.store(lanes);
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
}

Quaternionf ToQuaternion(const Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

void Lanes(const math::float4& v, float* out)
{
    v.store(out);
}

// Muscle value to angle: -1 the minimum limit, +1 the maximum.
float LimitProject(float value, float min, float max)
{
    // With limits of -0.5 and 0.8, a value of -1 gives -0.5 and a value of 0.5 gives 0.4. A zero
    // limit blocks its side, and a limit on the wrong side of zero passes the value through
    // unscaled.
    if (value < 0.0f)
        return min < 0.0f ? -(min * value) : (min > 0.0f ? value : 0.0f);
    return max > 0.0f ? value * max : (max < 0.0f ? value : 0.0f);
}

float Sign(float v)
{
    // Zero counts as positive, so multiplying by this result never wipes out a value.
    return v < 0.0f ? -1.0f : 1.0f;
}

constexpr float kPi = 3.14159265358979f;
} // namespace avatardetail

using namespace avatardetail;

ORVANE_IMPLEMENT_OBJECT(Avatar, false)

Avatar::Avatar(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(4096), m_ObjectUsers(this)
{
}

Avatar::~Avatar()
{
    // The constant lies in the allocator's memory, so the pointer is cleared before that memory is
    // released.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::SetAsset(const a::AvatarConstant* constant, const TOSVector& tos)
{
    // Laid out in a buffer of its own before the allocator is reset: the source may live in it.
    dynamic_array<uint8_t, 16> bytes;
    if (constant != nullptr)
    {
        // Two passes over the same source: the first yields the size, the second writes into a
        // buffer of exactly that size.
        AvatarFlattener measure(nullptr);
        measure.Root(*constant);
        bytes.resize_uninitialized(measure.Size());
        AvatarFlattener(bytes.data()).Root(*constant);
    }
    const TOSVector table = &tos == &m_TOS ? m_TOS : tos;
    m_Avatar = nullptr;
    m_Allocator.Reset();
    m_AvatarSize = 0;
    if (constant != nullptr)
    {
        // The block has the same 16-byte alignment as the temporary buffer, so the padding worked
        // out there still holds after the plain byte copy.
        void* block = m_Allocator.Allocate(uint32_t(bytes.size()), 16);
        std::memcpy(block, bytes.data(), bytes.size());
        m_Avatar = static_cast<a::AvatarConstant*>(block);
        m_AvatarSize = uint32_t(bytes.size());
    }
    m_TOS = table;
    // Checked before the message goes out, so users that react to it find either a valid constant
    // or none.
    RefuseIfInvalid();
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

// Reports the fault by name and then drops the constant, after which the avatar answers like an
// empty one. It is dropped as a whole because the other methods follow its indices and pointers
// with few checks of their own.
void Avatar::RefuseIfInvalid()
{
    if (m_Avatar == nullptr || a::FindAvatarConstantFault(*m_Avatar) == nullptr)
        return;
    ErrorStringObject(Format("Avatar '%s' is refused: %s.", GetName(), a::FindAvatarConstantFault(*m_Avatar)).c_str(),
                      GetInstanceID());
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

bool Avatar::IsHuman() const
{
    // The node count decides. Flattening turns null records into default ones, so an avatar
    // without a human still has a human record and skeleton, but with no nodes.
    return m_Avatar != nullptr && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() &&
           m_Avatar->m_Human->m_Skeleton->m_Count > 0;
}

bool Avatar::HasRootMotion() const
{
    return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1;
}

float Avatar::GetHumanScale() const
{
    return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f;
}

float Avatar::GetLeftFeetBottomHeight() const
{
    return IsHuman() ? torvik::human::HumanGetFootHeight(m_Avatar->m_Human.Get(), true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    return IsHuman() ? torvik::human::HumanGetFootHeight(m_Avatar->m_Human.Get(), false) : 0.0f;
}

void Avatar::SetParameter(int parameter, float value)
{
    // Writes straight into the constant and sends no message to the avatar's users. The parameter
    // is the position in the table below, from 0 to 6; any other value is ignored.
    if (!IsHuman())
        return;
    torvik::human::Human& body = *m_Avatar->m_Human;
    float* const fields[] = {&body.m_ArmTwist,   &body.m_ForeArmTwist, &body.m_UpperLegTwist, &body.m_LegTwist,
                             &body.m_ArmStretch, &body.m_LegStretch,   &body.m_FeetSpacing};
    if (parameter >= 0 && parameter < 7)
        *fields[parameter] = value;
}

// Follows human bone to skeleton node to axes index. Any link may be missing, and each index is
// checked against its own count, so a null result means that the bone has no axes and not that the
// avatar is faulty.
const math::Axes* Avatar::AxesOf(int32_t humanBone) const
{
    const int32_t node = HumanTrait::GetBoneId(*this, humanBone);
    if (node < 0)
        return nullptr;
    const torvik::skeleton::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    if (uint32_t(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton.m_AxesCount)
        return nullptr;
    return &skeleton.m_AxesArray[axes];
}

void Avatar::SetMuscleMinMax(int32_t muscle, float minDegrees, float maxDegrees)
{
    const int32_t bone = HumanTrait::BoneFromMuscle(muscle);
    // AxesOf is const and shared with the queries; here the result is edited in place, so later
    // queries see the new limits at once.
    auto* axes = const_cast<math::Axes*>(AxesOf(bone));
    if (axes == nullptr)
        return;
    // All lanes are read and written back, so the axes this muscle does not drive keep their
    // limits.
    float min[4], max[4];
    avatardetail::Lanes(axes->m_Limit.m_Min, min);
    avatardetail::Lanes(axes->m_Limit.m_Max, max);
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // A muscle drives one axis of its bone, and this finds which. The limits are stored in
        // radians: 90 degrees become about 1.5708.
        if (HumanTrait::MuscleFromBone(bone, axis) != muscle)
            continue;
        min[axis] = minDegrees * 0.017453292f;
        max[axis] = maxDegrees * 0.017453292f;
    }
    axes->m_Limit.m_Min = math::float4::load(min);
    axes->m_Limit.m_Max = math::float4::load(max);
}

float Avatar::GetAxisLength(int32_t humanBone) const
{
    const math::Axes* axes = AxesOf(humanBone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

Quaternionf Avatar::GetPreRotation(int32_t humanBone) const
{
    const math::Axes* axes = AxesOf(humanBone);
    // Normalised on the way out, so the caller gets a unit rotation even if the stored one has
    // drifted.
    return axes != nullptr ? ToQuaternion(QuatNormalize(FromFloat4(axes->m_PreQ))) : Quaternionf(0, 0, 0, 1);
}

Quaternionf Avatar::GetPostRotation(int32_t humanBone) const
{
    const math::Axes* axes = AxesOf(humanBone);
    return axes != nullptr ? ToQuaternion(QuatNormalize(FromFloat4(axes->m_PostQ))) : Quaternionf(0, 0, 0, 1);
}

Vector3f Avatar::GetLimitSign(int32_t humanBone) const
{
    const math::Axes* axes = AxesOf(humanBone);
    if (axes == nullptr)
        return Vector3f(1, 1, 1);
    float sgn[4];
    Lanes(axes->m_Sgn, sgn);
    return Vector3f(sgn[0], sgn[1], sgn[2]);
}

// Turns three muscle values into a rotation in the bone's axes: each value becomes an angle
// through its limits, then the tangent of half that angle, and the tangents are combined into one
// quaternion. Bones without axes give identity.
Quaternionf Avatar::GetZYRoll(int32_t humanBone, const Vector3f& muscles) const
{
    const math::Axes* axes = AxesOf(humanBone);
    if (axes == nullptr)
        return Quaternionf(0, 0, 0, 1);
    float min[4], max[4], sgn[4];
    Lanes(axes->m_Limit.m_Min, min);
    Lanes(axes->m_Limit.m_Max, max);
    Lanes(axes->m_Sgn, sgn);
    const float values[3] = {muscles.x, muscles.y, muscles.z};
    float t[3];
    for (int i = 0; i < 3; ++i)
    {
        const float angle = LimitProject(values[i], min[i], max[i]);
        const float magnitude = std::fabs(angle) + kPi;
        // Wraps the angle to within half a turn by shifting the magnitude up by pi, removing whole
        // turns and shifting back. For 3.5 the magnitude is 6.6416, one turn leaves 0.3584, and
        // the result is -2.7832, which is 3.5 minus a full turn.
        const float wrapped = Sign(angle) * ((magnitude - 2.0f * kPi * std::trunc(magnitude / (2.0f * kPi))) - kPi);
        // The bound lies just under a quarter turn, where the tangent would run to infinity; an
        // angle of exactly half a turn reaches it.
        const float half = std::clamp(wrapped * 0.5f, -1.5707954f, 1.5707954f);
        // An exact tangent in place of the polynomial one.
        t[i] = std::tan(half) * Sign(sgn[i]);
    }
    // This is the product of the swing (0, t1, t2, 1) and the twist (t0, 0, 0, 1) written out, so
    // the twist about x acts first. Its length is not 1 until it is normalised.
    return ToQuaternion(QuatNormalize({t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f}));
}

// Returns the bone's rotation with its twist about x removed, and with the swing removed on sides
// where the limit is zero. The result is the parent's rotation times the pre-rotation times the
// remaining swing; the post-rotation is not applied.
Quaternionf Avatar::GetZYPostQ(int32_t humanBone, const Quaternionf& parentQ, const Quaternionf& q) const
{
    const math::Axes* axes = AxesOf(humanBone);
    if (axes == nullptr)
        return Quaternionf(0, 0, 0, 1);
    // In the runtime's four-lane quaternions: one product is a few lane operations, and each
    // normalisation the reciprocal square root refined twice, without a division.
    const math::float4 parent(parentQ.x, parentQ.y, parentQ.z, parentQ.w);
    // Both inputs share one space, so removing the parent leaves the bone's local rotation. The
    // next step moves that into the axes' frame by way of the pre- and post-rotation.
    const math::float4 local = Normalize4(math::quatMul(math::quatConj(parent), math::float4(q.x, q.y, q.z, q.w)));
    const math::float4 inAxes =
        Normalize4(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), local), axes->m_PostQ));
    // Keeping only x and w leaves the part that turns about x.
    const math::float4 twist = Normalize4(inAxes * math::float4(1.0f, 0.0f, 0.0f, 1.0f));
    math::float4 swing4;
    // The type tells on which side the twist sits. Type 1 reads the rotation as swing times twist
    // and removes the twist from the right; type 2 reads it as twist times swing and removes it
    // from the left. Other types just drop the x lane.
    if (axes->m_Type == 1)
        swing4 = math::quatMul(inAxes, math::quatConj(twist));
    else if (axes->m_Type == 2)
        swing4 = math::quatMul(math::quatConj(twist), inAxes);
    else
        swing4 = Normalize4(inAxes * math::float4(0.0f, 1.0f, 1.0f, 1.0f));
    float swing[4], min[4], max[4], sgn[4];
    swing4.store(swing);
    Lanes(axes->m_Limit.m_Min, min);
    Lanes(axes->m_Limit.m_Max, max);
    Lanes(axes->m_Sgn, sgn);
    const float w = swing[3];
    // Dividing by w gives the tangents of the half angles. A swing of half a turn has w = 0 and no
    // finite tangent, so it counts as no swing; x is always zero here.
    float tangents[3] = {0.0f, w != 0.0f ? swing[1] / w : 0.0f, w != 0.0f ? swing[2] / w : 0.0f};
    for (int i = 1; i < 3; ++i)
    {
        // The side of the limit the swing takes; a zero limit there removes the swing.
        const float side = Sign(sgn[i]) * tangents[i];
        // Limits act only as a switch and do not clamp the size. With a positive sign, a maximum
        // of 0 and a minimum of -0.6, a tangent of 0.2 is removed while -0.2 passes unchanged.
        const float limit = side >= 0.0f ? max[i] : min[i];
        if (limit == 0.0f)
            tangents[i] = 0.0f;
    }
    const math::float4 kept = Normalize4(math::float4(0.0f, tangents[1], tangents[2], 1.0f));
    float result[4];
    Normalize4(math::quatMul(math::quatMul(parent, axes->m_PreQ), kept)).store(result);
    return Quaternionf(result[0], result[1], result[2], result[3]);
}

// Rebuilds the map from human skeleton nodes to avatar skeleton nodes when its length does not
// match the human skeleton. Only the counts are compared: a map of the right length is left as it
// is, whatever it holds.
void Avatar::CheckConsistency()
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull() ||
        m_Avatar->m_AvatarSkeleton.IsNull())
        return;
    const torvik::skeleton::Skeleton& humanSkeleton = *m_Avatar->m_Human->m_Skeleton;
    if (humanSkeleton.m_Count == m_Avatar->m_HumanSkeletonIndexCount)
        return;
    // Allocated beside the constant, so the map lives until the allocator is reset along with it.
    // If the allocation fails, the old map and its count stay together.
    auto* indices = static_cast<int32_t*>(m_Allocator.Allocate(humanSkeleton.m_Count * sizeof(int32_t), 4));
    if (indices == nullptr)
        return;
    std::fill_n(indices, humanSkeleton.m_Count, 0);
    torvik::skeleton::SkeletonBuildIndexArray(indices, &humanSkeleton, m_Avatar->m_AvatarSkeleton.Get());
    m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
    m_Avatar->m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

void Avatar::MainThreadCleanup()
{
    // Users are told while the list still holds them; clearing it first would leave nobody to
    // tell.
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
    m_ObjectUsers.Clear();
    Super::MainThreadCleanup();
}

void RegisterClass_Avatar()
{
    RegisterInitializeClassCallback(Avatar::kClassID, &Avatar::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// Reading ends with the same validity check as SetAsset, so a stored constant gets no further than
// one set from code. No message is sent from here; AwakeFromLoad does that.
template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferBlobSerialize(m_Avatar, "m_Avatar", m_AvatarSize, "m_AvatarSize", m_Allocator, transfer,
                          &MakeEmptyAvatarConstant);
    transfer.Transfer(m_TOS, "m_TOS");
    if constexpr (TransferFunction::IsReading())
        RefuseIfInvalid();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Avatar)

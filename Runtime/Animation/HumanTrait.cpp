/*
 * Answers questions about human bones and muscles by splitting one flat index into body, left hand
 * and right hand ranges and passing the local index to the body or hand tables. Results from the
 * hand tables are shifted back into the flat range. The name lists are built once by the class
 * set-up and shared until clean-up, while the mapping, parent and limit queries need no set-up.
 * Only the bone node and collider queries look at an actual avatar.
 */
#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humantables.h"

std::vector<std::string>* HumanTrait::m_MuscleName = nullptr;
std::vector<std::string>* HumanTrait::m_BoneName = nullptr;

namespace
{
namespace hand = torvik::hand;
namespace human = torvik::human;

constexpr int32_t kBodyBones = human::kLastBone;
constexpr int32_t kBodyMuscles = human::kLastDoF;
constexpr int32_t kHandBones = hand::kLastBone;
constexpr int32_t kHandMuscles = hand::kLastDoF;
// Bones run 0-23 body, 24-38 left hand, 39-53 right hand; muscles run 0-51 body, 52-71 left hand,
// 72-91 right hand. The functions below rely on this order.
constexpr int32_t kLeftFingerBone = kBodyBones;
constexpr int32_t kRightFingerBone = kBodyBones + kHandBones;
constexpr int32_t kLeftFingerMuscle = kBodyMuscles;
constexpr int32_t kRightFingerMuscle = kBodyMuscles + kHandMuscles;

// Indexed by body bone, with -1 for the root. Each parent has a lower index than its child: bone
// 17 climbs through 15, 13, 11, 8 and 7 to 0.
constexpr int32_t kBodyParent[kBodyBones] = {-1, 0,  0,  1,  2,  3,  4,  0, 7, 8,  9,  8,
                                             8,  11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};

const char* Side(bool left)
{
    return left ? "Left " : "Right ";
}

// The set-up row of a human bone: the body's, or the hand's for a finger bone.
const torvik::skeleton::SetupAxesInfo& SetupRow(int32_t bone)
{
    // The index must already be valid, as nothing is checked here. Both hands share the same rows:
    // bones 25 and 40 both read hand row 1.
    if (bone < kBodyBones)
        return human::GetAxeInfo(uint32_t(bone));
    return hand::GetAxeInfo(uint32_t(bone < kRightFingerBone ? bone - kLeftFingerBone : bone - kRightFingerBone));
}

// Finds the muscle's bone, then the axis of that bone that maps back to the same muscle; the axis
// picks the lane of the limit vector. A muscle matched on axis 1 reads lane 1.
float MuscleLimit(int32_t muscle, bool max)
{
    const int32_t bone = HumanTrait::BoneFromMuscle(muscle);
    if (bone < 0)
        return 0.0f;
    for (int32_t axis = 0; axis < 3; ++axis)
        if (HumanTrait::MuscleFromBone(bone, axis) == muscle)
        {
            float lanes[4];
            (max ? SetupRow(bone).m_Max : SetupRow(bone).m_Min).store(lanes);
            return lanes[axis];
        }
    return 0.0f;
}

// Null unless the avatar has a human with a non-empty skeleton, so callers need only one test.
const human::Human* HumanOf(const Avatar& avatar)
{
    const torvik::animation::AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr || constant->m_Human.IsNull())
        return nullptr;
    const human::Human* body = constant->m_Human.Get();
    if (body->m_Skeleton.IsNull() || body->m_Skeleton->m_Count == 0)
        return nullptr;
    return body;
}
} // namespace

void HumanTrait::InitializeClass()
{
    // A second set-up keeps the lists it has.
    if (m_MuscleName == nullptr)
        InitializeMuscleName();
    if (m_BoneName == nullptr)
        InitializeBoneName();
}

void HumanTrait::CleanupClass()
{
    // The pointers are reset so that the getters return empty lists afterwards and a later set-up
    // builds the names again.
    delete m_MuscleName;
    m_MuscleName = nullptr;
    delete m_BoneName;
    m_BoneName = nullptr;
}

void HumanTrait::InitializeMuscleName()
{
    m_MuscleName = new std::vector<std::string>();
    m_MuscleName->reserve(kMuscleCount);
    // Names are appended in index order, so a name's position is its muscle number. Muscle 75
    // becomes right finger muscle 75 - 72 = 3.
    for (int32_t i = 0; i < kMuscleCount; ++i)
    {
        if (i < kLeftFingerMuscle)
            m_MuscleName->push_back(human::MuscleName(uint32_t(i)));
        else if (i < kRightFingerMuscle)
            m_MuscleName->push_back(GetFingerMuscleName(i - kLeftFingerMuscle, true));
        else
            m_MuscleName->push_back(GetFingerMuscleName(i - kRightFingerMuscle, false));
    }
}

void HumanTrait::InitializeBoneName()
{
    m_BoneName = new std::vector<std::string>();
    m_BoneName->reserve(kBoneCount);
    for (int32_t i = 0; i < kBoneCount; ++i)
    {
        if (i < kLeftFingerBone)
            m_BoneName->push_back(human::BoneName(uint32_t(i)));
        else if (i < kRightFingerBone)
            m_BoneName->push_back(GetFingerName(i - kLeftFingerBone, true));
        else
            m_BoneName->push_back(GetFingerName(i - kRightFingerBone, false));
    }
}

std::vector<std::string> HumanTrait::GetMuscleName()
{
    return m_MuscleName != nullptr ? *m_MuscleName : std::vector<std::string>();
}

std::vector<std::string> HumanTrait::GetBoneName()
{
    return m_BoneName != nullptr ? *m_BoneName : std::vector<std::string>();
}

std::string HumanTrait::Body::GetBoneName(int32_t bone)
{
    return bone >= 0 && bone < kBodyBones ? human::BoneName(uint32_t(bone)) : "";
}

std::string HumanTrait::GetFingerName(int32_t bone, bool left)
{
    std::string name = Side(left);
    // Bones are grouped by finger: with three phalanges each, bone 7 is phalanx 1 of finger 2,
    // both counted from 0.
    if (bone >= 0 && bone < kHandBones)
        name = name + hand::FingerName(uint32_t(bone / hand::kLastPhalange)) + " " +
               hand::PhalangeName(uint32_t(bone % hand::kLastPhalange));
    return name;
}

std::string HumanTrait::GetFingerMuscleName(int32_t muscle, bool left)
{
    std::string name = Side(left);
    // Same grouping with the finger's degrees of freedom: at four each, muscle 10 is degree 2 of
    // finger 2.
    if (muscle >= 0 && muscle < kHandMuscles)
        name = name + hand::FingerName(uint32_t(muscle / hand::kLastFingerDoF)) + " " +
               hand::FingerDoFName(uint32_t(muscle % hand::kLastFingerDoF));
    return name;
}

int32_t HumanTrait::BoneFromMuscle(int32_t muscle)
{
    if (muscle < 0)
        return -1;
    if (muscle < kLeftFingerMuscle)
        return human::BoneFromMuscle(muscle);
    const bool left = muscle < kRightFingerMuscle;
    if (muscle >= kMuscleCount)
        return -1;
    const int32_t bone = hand::BoneFromMuscle(muscle - (left ? kLeftFingerMuscle : kRightFingerMuscle));
    // A miss must be passed on before the shift: -1 + 24 would otherwise come out as 23, a valid
    // body bone.
    return bone < 0 ? -1 : bone + (left ? kLeftFingerBone : kRightFingerBone);
}

// The inverse of BoneFromMuscle, with axis 0 to 2. A result of -1 means that the bone has no
// muscle on that axis, or that an argument is out of range.
int32_t HumanTrait::MuscleFromBone(int32_t bone, int32_t axis)
{
    if (bone < 0 || bone >= kBoneCount || axis < 0 || axis > 2)
        return -1;
    if (bone < kLeftFingerBone)
        return human::MuscleFromBone(bone, axis);
    const bool left = bone < kRightFingerBone;
    const int32_t muscle = hand::MuscleFromBone(bone - (left ? kLeftFingerBone : kRightFingerBone), axis);
    // Unshifted for the same reason: -1 + 52 would name body muscle 51.
    return muscle < 0 ? -1 : muscle + (left ? kLeftFingerMuscle : kRightFingerMuscle);
}

bool HumanTrait::RequiredBone(int32_t bone)
{
    // Finger bones are never required, which is why the count below visits the body bones alone.
    return bone >= 0 && bone < kBodyBones && human::RequiredBone(uint32_t(bone));
}

int32_t HumanTrait::RequiredBoneCount()
{
    int32_t count = 0;
    for (int32_t bone = 0; bone < kBodyBones; ++bone)
        count += RequiredBone(bone) ? 1 : 0;
    return count;
}

int32_t HumanTrait::GetParent(int32_t bone)
{
    if (bone < 0 || bone >= kBoneCount)
        return -1;
    if (bone < kBodyBones)
        return kBodyParent[bone];
    const bool left = bone < kRightFingerBone;
    const int32_t k = bone - (left ? kLeftFingerBone : kRightFingerBone);
    // The first phalanx of each finger hangs from the hand, and the others from the bone just
    // before them. With three phalanges, bone 42 (k = 3) has the right hand as parent, and bone 43
    // has bone 42.
    if (k % hand::kLastPhalange == 0)
        return left ? human::kLeftHand : human::kRightHand;
    return bone - 1;
}

float HumanTrait::GetMuscleDefaultMin(int32_t muscle)
{
    return MuscleLimit(muscle, false);
}

float HumanTrait::GetMuscleDefaultMax(int32_t muscle)
{
    return MuscleLimit(muscle, true);
}

int32_t HumanTrait::GetBoneId(const Avatar& avatar, int32_t bone)
{
    if (bone < 0 || bone >= kBoneCount)
        return -1;
    const human::Human* body = HumanOf(avatar);
    if (body == nullptr)
        return -1;
    if (bone < kBodyBones)
        return body->m_HumanBoneIndex[bone];
    const bool left = bone < kRightFingerBone;
    const OffsetPtr<hand::Hand>& side = left ? body->m_LeftHand : body->m_RightHand;
    // A human may lack the data for either hand; its finger bones then count as unmapped.
    if (side.IsNull())
        return -1;
    return side->m_HandBoneIndex[bone - (left ? kLeftFingerBone : kRightFingerBone)];
}

bool HumanTrait::HasCollider(const Avatar& avatar, int32_t bone)
{
    if (bone < 0 || bone >= kBodyBones)
        return false;
    const human::Human* body = HumanOf(avatar);
    // An index of -1 marks a body bone without a collider. Finger bones were already answered with
    // false above.
    return body != nullptr && body->m_ColliderIndex[bone] != -1;
}

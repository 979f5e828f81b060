#pragma once
// Builds an avatar at run time from a transform hierarchy: collects the transforms, checks the
// human mapping with messages that name the offending bones, and creates the skeleton, poses and,
// for a humanoid, the human with its axes, colliders and limits. A failed build leaves the
// avatar untouched and returns the message.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Avatar;
class Transform;
namespace Orvane
{
class GameObject;
}

struct HumanLimit
{
    Vector3f m_Min = Vector3f(0, 0, 0);
    Vector3f m_Max = Vector3f(0, 0, 0);
    Vector3f m_Center = Vector3f(0, 0, 0);
    float m_AxisLength = 0.0f;
    bool m_Modified = false; // the limits replace the set-up ones
};

struct HumanBone
{
    std::string m_BoneName;  // transform name
    std::string m_HumanName; // one of the 54 human bone names
    HumanLimit m_Limit;
};

struct SkeletonBone
{
    std::string m_Name;
    Vector3f m_Position = Vector3f(0, 0, 0);
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_Scale = Vector3f(1, 1, 1);
    bool m_TransformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    std::vector<SkeletonBone> m_Skeleton;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    std::string m_RootMotionBoneName;
    bool m_HasTranslationDoF = false;
};

enum AvatarType : int32_t
{
    kGeneric = 2,
    kHumanoid = 3
};

namespace AvatarBuilder
{
struct NamedTransform
{
    std::string name;
    std::string path; // slash-separated from the hierarchy's top-most root; empty for that root
    Transform* transform = nullptr;
};
using NamedTransforms = std::vector<NamedTransform>;

struct Options
{
    AvatarType avatarType = kHumanoid;
    bool readFromLocalTransform = false;
    bool useSkeletonFilter = true;
};

std::string BuildAvatar(Avatar& avatar, Orvane::GameObject& gameObject, bool flag,
                        const HumanDescription& description, Options options);
std::string GenerateAvatarMap(Orvane::GameObject& gameObject, NamedTransforms& namedTransforms,
                              const HumanDescription& description, bool flag, AvatarType avatarType,
                              bool useSkeletonFilter);
bool IsValidHumanDescription(const HumanDescription& description, std::string& error);
bool IsValidHuman(const HumanDescription& description, const NamedTransforms& namedTransforms,
                  Transform& rootTransform, std::string& error);
void GetAllChildren(Transform& transform, NamedTransforms& namedTransforms,
                    const std::vector<std::string>& filterNames);
Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& namedTransforms);
Transform* GetRootMotionNode(const HumanDescription& description, const NamedTransforms& namedTransforms);
// The human bone's name for b in 0..53 (body bones, then left and right fingers).
std::string HumanBoneName(int32_t bone);
Transform* GetTransform(int32_t humanBone, const HumanDescription& description,
                        const NamedTransforms& namedTransforms);
} // namespace AvatarBuilder

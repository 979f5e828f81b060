#pragma once
// Run-time avatar building as scripts see it: the human description (bones mapped to human
// names with their limits, the reference skeleton, twist and stretch settings) and the builder
// of humanoid and generic avatars from a game object's hierarchy. A failed build logs the
// builder's text and still returns an avatar, an invalid one.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

struct HumanDescription;

namespace OrvaneEngine
{
class Avatar;

struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength = 0.0f;
    int32_t m_UseDefaultValues = 0; // 0 false, 1 true

    bool get_useDefaultValues() const { return m_UseDefaultValues != 0; }
    void set_useDefaultValues(bool value) { m_UseDefaultValues = value ? 1 : 0; }
    Vector3 get_min() const { return m_Min; }
    void set_min(const Vector3& value) { m_Min = value; }
    Vector3 get_max() const { return m_Max; }
    void set_max(const Vector3& value) { m_Max = value; }
    Vector3 get_center() const { return m_Center; }
    void set_center(const Vector3& value) { m_Center = value; }
    float get_axisLength() const { return m_AxisLength; }
    void set_axisLength(float value) { m_AxisLength = value; }
};

struct HumanBone
{
    std::string m_BoneName;
    std::string m_HumanName;
    HumanLimit limit;

    std::string get_boneName() const { return m_BoneName; }
    void set_boneName(const std::string& value) { m_BoneName = value; }
    std::string get_humanName() const { return m_HumanName; }
    void set_humanName(const std::string& value) { m_HumanName = value; }
};

struct SkeletonBone
{
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified = 0;
};

struct HumanDescription
{
    std::vector<HumanBone> human;
    std::vector<SkeletonBone> skeleton;
    float m_ArmTwist = 0.0f;
    float m_ForeArmTwist = 0.0f;
    float m_UpperLegTwist = 0.0f;
    float m_LegTwist = 0.0f;
    float m_ArmStretch = 0.0f;
    float m_LegStretch = 0.0f;
    float m_FeetSpacing = 0.0f;
    bool m_HasTranslationDoF = false;

    float get_upperArmTwist() const { return m_ArmTwist; }
    void set_upperArmTwist(float value) { m_ArmTwist = value; }
    float get_lowerArmTwist() const { return m_ForeArmTwist; }
    void set_lowerArmTwist(float value) { m_ForeArmTwist = value; }
    float get_upperLegTwist() const { return m_UpperLegTwist; }
    void set_upperLegTwist(float value) { m_UpperLegTwist = value; }
    float get_lowerLegTwist() const { return m_LegTwist; }
    void set_lowerLegTwist(float value) { m_LegTwist = value; }
    float get_armStretch() const { return m_ArmStretch; }
    void set_armStretch(float value) { m_ArmStretch = value; }
    float get_legStretch() const { return m_LegStretch; }
    void set_legStretch(float value) { m_LegStretch = value; }
    float get_feetSpacing() const { return m_FeetSpacing; }
    void set_feetSpacing(float value) { m_FeetSpacing = value; }
    bool get_hasTranslationDoF() const { return m_HasTranslationDoF; }
    void set_hasTranslationDoF(bool value) { m_HasTranslationDoF = value; }
};

// The engine's description of a script one: fresh lists, UTF-8 names, a limit modified unless
// useDefaultValues is 1, no root-motion bone.
::HumanDescription ToNativeDescription(const HumanDescription& description);

class AvatarBuilder
{
public:
    // A null or destroyed game object raises the null-reference error.
    static Avatar* BuildHumanAvatar(const GameObjectRef& go, const HumanDescription& description);
    // "go is null" as the null-reference error for a missing game object.
    static Avatar* BuildGenericAvatar(const GameObjectRef& go, const std::string& rootMotionTransformName);

    static void Register();

private:
    static Avatar* BuildHumanAvatarMono(const GameObjectRef& go, const HumanDescription& description);
};
} // namespace OrvaneEngine

#pragma once
// HumanTrait: the fixed vocabulary of the humanoid model. 54 human bones (24 body bones, then 15
// finger bones per hand, left first) and 92 muscles (52 body muscles, then 20 finger muscles per
// hand), their names, the bone hierarchy, the required bones, the bone-muscle mapping and the
// default muscle ranges; and the two queries that read an avatar's human.
#include <cstdint>
#include <string>
#include <vector>

class Avatar;

class HumanTrait
{
public:
    static constexpr int32_t kBoneCount = 54;
    static constexpr int32_t kMuscleCount = 92;

    // The name lists live from the animator class's initialisation to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    static std::vector<std::string> GetMuscleName();
    static std::vector<std::string> GetBoneName();

    struct Body
    {
        static int32_t GetBoneCount() { return 24; }
        static std::string GetBoneName(int32_t bone);
    };
    struct LeftFinger
    {
        static int32_t GetBoneCount() { return 15; }
        static std::string GetBoneName(int32_t bone) { return GetFingerName(bone, true); }
    };
    struct RightFinger
    {
        static int32_t GetBoneCount() { return 15; }
        static std::string GetBoneName(int32_t bone) { return GetFingerName(bone, false); }
    };

    // The side prefix, then the finger and phalanx (or finger degree of freedom) names; the
    // prefix alone for an index out of range.
    static std::string GetFingerName(int32_t bone, bool left);
    static std::string GetFingerMuscleName(int32_t muscle, bool left);

    static int32_t BoneFromMuscle(int32_t muscle);
    static int32_t MuscleFromBone(int32_t bone, int32_t axis);
    static bool RequiredBone(int32_t bone);
    static int32_t RequiredBoneCount();
    static int32_t GetParent(int32_t bone);
    // Degrees; 0 outside the muscles.
    static float GetMuscleDefaultMin(int32_t muscle);
    static float GetMuscleDefaultMax(int32_t muscle);

    // The avatar's human skeleton node of a human bone; -1 when unmapped.
    static int32_t GetBoneId(const Avatar& avatar, int32_t bone);
    static bool HasCollider(const Avatar& avatar, int32_t bone);

private:
    static void InitializeMuscleName();
    static void InitializeBoneName();
    static std::vector<std::string>* m_MuscleName;
    static std::vector<std::string>* m_BoneName;
};

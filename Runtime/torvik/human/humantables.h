#pragma once
// The fixed numbering of the humanoid body: 24 bones, 52 body muscles (rotations of a bone about
// one of its own axes, x being the twist along the bone), 7 translation degrees of freedom, 4
// limb goals, and one row of default axes per bone. Everything in the human model indexes into
// these tables, and scripts and assets name bones and muscles by the strings here.
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
enum Bones : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};

enum Goal : int32_t
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kLastGoal
};

inline constexpr int32_t kLastDoF = 52;
inline constexpr int32_t kLastTDoF = 7;

// The muscle groups, each a range of muscle indexes.
inline constexpr int32_t kBodyDoFStart = 0;
inline constexpr int32_t kHeadDoFStart = 6;
inline constexpr int32_t kLeftLegDoFStart = 18;
inline constexpr int32_t kRightLegDoFStart = 26;
inline constexpr int32_t kLeftArmDoFStart = 34;
inline constexpr int32_t kRightArmDoFStart = 43;

// Bit n set: bone n must be mapped for a skeleton to carry a human.
inline constexpr uint32_t kRequiredBoneMask = 0x7E4FF;

inline constexpr const char* kBoneNames[kLastBone] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

inline constexpr bool kBoneRequired[kLastBone] = {true,  true,  true, true,  true,  true,  true,  true,
                                                  false, false, true, false, false, true,  true,  true,
                                                  true,  true,  true, false, false, false, false, false};

// Before normalisation by their sum, 82.5.
inline constexpr float HumanBoneDefaultMass[kLastBone] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f,
                                                          24.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f,
                                                          1.5f,  0.5f,  0.5f,  0.2f, 0.2f, 0.0f, 0.0f, 0.0f};

// The muscle of each bone about x, y and z, -1 for none.
inline constexpr int32_t Bone2DoF[kLastBone][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
    {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

inline constexpr int32_t DoF2Bone[kLastDoF] = {7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 10, 21, 21, 22, 22, 23, 23,
                                               1,  1,  1,  3,  3,  5,  5,  19, 2,  2,  2,  4,  4,  6,  6,  20, 11, 11,
                                               13, 13, 13, 15, 15, 17, 17, 12, 12, 14, 14, 14, 16, 16, 18, 18};

inline constexpr const char* kMuscleNames[kLastDoF] = {"Spine Front-Back",
                                                       "Spine Left-Right",
                                                       "Spine Twist Left-Right",
                                                       "Chest Front-Back",
                                                       "Chest Left-Right",
                                                       "Chest Twist Left-Right",
                                                       "Neck Nod Down-Up",
                                                       "Neck Tilt Left-Right",
                                                       "Neck Turn Left-Right",
                                                       "Head Nod Down-Up",
                                                       "Head Tilt Left-Right",
                                                       "Head Turn Left-Right",
                                                       "Left Eye Down-Up",
                                                       "Left Eye In-Out",
                                                       "Right Eye Down-Up",
                                                       "Right Eye In-Out",
                                                       "Jaw Close",
                                                       "Jaw Left-Right",
                                                       "Left Upper Leg Front-Back",
                                                       "Left Upper Leg In-Out",
                                                       "Left Upper Leg Twist In-Out",
                                                       "Left Lower Leg Stretch",
                                                       "Left Lower Leg Twist In-Out",
                                                       "Left Foot Up-Down",
                                                       "Left Foot Twist In-Out",
                                                       "Left Toes Up-Down",
                                                       "Right Upper Leg Front-Back",
                                                       "Right Upper Leg In-Out",
                                                       "Right Upper Leg Twist In-Out",
                                                       "Right Lower Leg Stretch",
                                                       "Right Lower Leg Twist In-Out",
                                                       "Right Foot Up-Down",
                                                       "Right Foot Twist In-Out",
                                                       "Right Toes Up-Down",
                                                       "Left Shoulder Down-Up",
                                                       "Left Shoulder Front-Back",
                                                       "Left Arm Down-Up",
                                                       "Left Arm Front-Back",
                                                       "Left Arm Twist In-Out",
                                                       "Left Forearm Stretch",
                                                       "Left Forearm Twist In-Out",
                                                       "Left Hand Down-Up",
                                                       "Left Hand In-Out",
                                                       "Right Shoulder Down-Up",
                                                       "Right Shoulder Front-Back",
                                                       "Right Arm Down-Up",
                                                       "Right Arm Front-Back",
                                                       "Right Arm Twist In-Out",
                                                       "Right Forearm Stretch",
                                                       "Right Forearm Twist In-Out",
                                                       "Right Hand Down-Up",
                                                       "Right Hand In-Out"};

// Bones that may also move relative to their parent human bone.
inline constexpr int32_t TDoF2Bone[kLastTDoF] = {kSpine,         kChest,        kNeck,         kLeftUpperLeg,
                                                 kRightUpperLeg, kLeftShoulder, kRightShoulder};
inline constexpr int32_t TDoF2BoneParent[kLastTDoF] = {kHips, kSpine, kChest, kHips, kHips, kChest, kChest};

// Per goal: the goal's bone, then the top, middle and end bones of its limb.
inline constexpr int32_t s_HumanGoalInfo[kLastGoal][4] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                                          {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                                          {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                                          {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

// The hand goals' offsets hold 0.707107 rounded to a float, not the float nearest sqrt(1/2).
inline constexpr float kGoalHalf = 0.707107f;
inline constexpr float s_HumanGoalOrientationOffset[kLastGoal][4] = {{0.5f, -0.5f, 0.5f, 0.5f},
                                                                     {0.5f, -0.5f, 0.5f, 0.5f},
                                                                     {kGoalHalf, 0.0f, kGoalHalf, 0.0f},
                                                                     {0.0f, kGoalHalf, 0.0f, kGoalHalf}};

// A default axes row in plain floats, so the table is a compile-time constant; GetAxeInfo hands
// out the same rows as skeleton::SetupAxesInfo.
struct AxesRow
{
    float m_PreQ[4];
    float m_MainAxis[4];
    float m_Min[3];
    float m_Max[3];
    float m_Sgn[4];
    uint32_t m_Type;
    int32_t m_AxisSelector;
};

inline constexpr AxesRow kHumanAxesRows[kLastBone] = {
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 1, 0},                // Hips
    {{-0.268f, 0, 0, 1}, {1, 0, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {1, 1, 1, 1}, 1, 0},           // LeftUpperLeg
    {{-0.268f, 0, 0, 1}, {1, 0, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {-1, -1, 1, 1}, 1, 0},         // RightUpperLeg
    {{0.839f, 0, 0, 1}, {1, 0, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1, 1}, 1, 0},              // LeftLowerLeg
    {{0.839f, 0, 0, 1}, {1, 0, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, -1, 1}, 1, 0},             // RightLowerLeg
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, 1, 1, 1}, 1, -2},                   // LeftFoot
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, -1, 1, 1}, 1, -2},                  // RightFoot
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 1, 0},                // Spine
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 1, 0},                // Chest
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 1, 0},                // Neck
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 1, 2},                // Head
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -15, -15}, {0, 15, 30}, {1, 1, -1, 1}, 1, 0},                   // LeftShoulder
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -15, -15}, {0, 15, 30}, {1, 1, 1, 1}, 1, 0},                    // RightShoulder
    {{0, 0.268f, 0.364f, 1}, {0, 0, 1, 0}, {-90, -100, -60}, {90, 100, 100}, {1, 1, -1, 1}, 1, 0},   // LeftUpperArm
    {{0, -0.268f, -0.364f, 1}, {0, 0, 1, 0}, {-90, -100, -60}, {90, 100, 100}, {-1, 1, 1, 1}, 1, 0}, // RightUpperArm
    {{0, 0.839f, 0, 1}, {0, 1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1, 1}, 1, 0},              // LeftLowerArm
    {{0, -0.839f, 0, 1}, {0, 1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, 1, 1}, 1, 0},             // RightLowerArm
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -40, -80}, {0, 40, 80}, {1, 1, -1, 1}, 1, 0},                   // LeftHand
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -40, -80}, {0, 40, 80}, {1, 1, 1, 1}, 1, 0},                    // RightHand
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1, 1}, 1, 3},                       // LeftToes
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1, 1}, 1, 3},                       // RightToes
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, 1, -1, 1}, 1, 3},                   // LeftEye
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, -1, -1, 1}, 1, 3},                  // RightEye
    {{0.09f, 0, 0, 1}, {1, 0, 0, 0}, {0, -10, -10}, {0, 10, 10}, {1, 1, -1, 1}, 1, 3}};              // Jaw

// The names and rows take indexes in range (their callers count them from the tables); the
// mappings below return -1 for anything outside.
const char* BoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
bool RequiredBone(uint32_t bone);
int32_t MuscleFromBone(int32_t bone, int32_t axis);
int32_t BoneFromMuscle(int32_t muscle);
int32_t BoneFromTDoF(int32_t tdof);
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone);

// Turns a plain row into the record SetupAxes reads (shared with the hand table).
skeleton::SetupAxesInfo MakeSetupAxesInfo(const AxesRow& row);
} // namespace human
} // namespace torvik

#pragma once
// A muscle clip: a compiled clip's curves plus the table that says which curve drives each of the
// 155 humanoid channels (motion, body root, goals, muscles, fingers, translation values), the
// per-curve start and stop values and the loop and root-motion settings chosen at import. Its
// evaluation turns one sampled frame into a human pose, root motion and a target transform.
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/human/humanpose.h"

#include <cstdint>

namespace torvik
{
namespace animation
{
// Channels 0-6 motion, 7-13 body root, 14-41 the four goals (T then Q), 42-93 body muscles,
// 94-113 left and 114-133 right fingers, 134-154 the translation values.
inline constexpr int32_t kMotionChannel = 0;
inline constexpr int32_t kRootChannel = 7;
inline constexpr int32_t kGoalChannel = 14;
inline constexpr int32_t kMuscleChannel = 42;
inline constexpr int32_t kLeftFingerChannel = 94;
inline constexpr int32_t kRightFingerChannel = 114;
inline constexpr int32_t kTDoFChannel = 134;
inline constexpr int32_t kClipMuscleChannelCount = 155;

struct ValueDelta
{
    float m_Start;
    float m_Stop;
};

struct alignas(16) ClipMuscleConstant
{
    human::HumanPose m_DeltaPose; // what the stop pose lacks to meet the start pose
    math::trsX m_StartX;
    math::trsX m_LeftFootStartX;
    math::trsX m_RightFootStartX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime;
    float m_StopTime;
    float m_OrientationOffsetY; // degrees
    float m_Level;
    float m_CycleOffset;
    float m_AverageAngularSpeed;
    int32_t m_IndexArray[kClipMuscleChannelCount]; // curve per channel, -1 for none
    uint32_t m_ValueArrayDeltaCount;
    OffsetPtr<ValueDelta> m_ValueArrayDelta; // per curve
    uint32_t m_ValueArrayReferencePoseCount;
    OffsetPtr<float> m_ValueArrayReferencePose; // per curve, or empty
    bool m_Mirror;
    bool m_LoopTime;
    bool m_LoopBlend;
    bool m_LoopBlendOrientation;
    bool m_LoopBlendPositionY;
    bool m_LoopBlendPositionXZ;
    bool m_KeepOriginalOrientation;
    bool m_KeepOriginalPositionY;
    bool m_KeepOriginalPositionXZ;
    bool m_HeightFromFeet;
};

struct ClipMuscleInput
{
    float m_Time; // normalised: 1 is one clip length
    float m_PreviousTime;
    int32_t m_TargetIndex; // 0 motion, 1 root, 2 to 5 the goals
    float m_TargetTime;
    float m_Speed;
    bool m_Mirror;
    float m_CycleOffset;
};

// The channel table is built at compile time; this stays for the class initialisation that
// calls it.
void InitializeMuscleClipTables();
int32_t FindMuscleIndex(uint32_t id);
// The channel's name ("RootT.x"), or null.
const char* GetMuscleClipChannelName(int32_t channel);

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);

// The clip time in seconds of normalised time; the normalised clip time and the whole loops
// (integer part, signed) are written out.
float ComputeClipTime(float normalizedTimeIn, float startTime, float stopTime, float cycleOffset, bool loop,
                      float speed, float& normalizedTimeOut, float& loopCount, bool timeIsNegative);

math::trsX EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::trsX EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::trsX EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int32_t goal);
math::trsX GetMotionStartX(const ClipMuscleConstant& constant);
math::trsX GetMotionStopX(const ClipMuscleConstant& constant);
math::trsX GetRootStartX(const ClipMuscleConstant& constant);
math::trsX GetRootStopX(const ClipMuscleConstant& constant);

// The pose of sampled values (one per curve), or of the start values.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose);

// One frame of a humanoid clip: values are the clip's sampled curves at the input's time, and
// output holds the previous-time transforms of EvaluateClipMusclePrevTime.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory);
// Root motion of one frame of a clip played on a generic object.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory);
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output,
                                ClipMemory& memory);

// Checks a stored muscle clip before its first use (its curves included); a failing clip is
// refused with a log entry naming its first fault.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant);
const char* FindClipMuscleFault(const ClipMuscleConstant& constant);
} // namespace animation
} // namespace torvik

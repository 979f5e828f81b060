#pragma once
// The records an animator hands every animation playable of its graph for one evaluation: what
// stays fixed while the animator is bound (constant), what the layer above passes down (input)
// and where a node writes its result (output); and what a clip reports for its events.
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanpose.h"

#include <cstddef>
#include <cstdint>

class AnimationClip;

namespace torvik
{
namespace animation
{
struct AnimationSetClip;
}
} // namespace torvik

struct AnimationPlayableEvaluationConstant
{
    const torvik::ValueArrayConstant* m_ValuesConstant = nullptr;
    const torvik::ValueArray* m_DefaultValues = nullptr;
    const torvik::animation::AvatarConstant* m_AvatarConstant = nullptr; // null without an avatar
    const torvik::animation::SkeletonTQSMap* m_SkeletonTQSMap = nullptr;
    const torvik::animation::AnimationSetClip* m_ClipEntries = nullptr;
    uint32_t m_ClipEntryCount = 0;
    int32_t m_GravityWeightIndex = -1; // among the float values
    int32_t m_IntegerCurveCount = 0;   // the integer remap stride of the value extraction
    bool m_GenericBindingsPresent = false;
    bool m_HasRootMotion = false;
    bool m_IsHuman = false;
    bool m_LayersAffectMassCenter = false;
};

struct AnimationPlayableEvaluationInput
{
    const torvik::animation::AvatarInput* m_AvatarInput = nullptr;
    bool m_Additive = false;
    torvik::human::HumanPoseMask m_HumanPoseMask = torvik::human::FullBodyMask();
    const torvik::ValueArray* m_ValuesSoFar = nullptr; // what the layers below wrote, or null
};

struct AnimationPlayableEvaluationOutput
{
    torvik::animation::AnimationNodeState* m_NodeState = nullptr;
};

// The state a clip plays under, as the state machine last set it: eight 32-bit words, the
// seventh the state's speed.
struct AnimationClipStateInfo
{
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    float m_Speed = 0.0f;
    int32_t m_Loop = 0;
};
static_assert(sizeof(AnimationClipStateInfo) == 32, "eight 32-bit words");
static_assert(offsetof(AnimationClipStateInfo, m_Speed) == 24, "the speed is the seventh word");

struct AnimationClipEventInfo
{
    AnimationClip* m_Clip = nullptr;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    AnimationClipStateInfo m_StateInfo;
    int32_t m_Layer = 0;
    int32_t m_ClipInstanceID = 0; // 0 without a clip
    float m_Weight = 0.0f;
    float m_Speed = 0.0f; // the state's speed times the direction
};
static_assert(sizeof(int32_t) == 4 && sizeof(void*) == 8, "a 32-bit instance id and a 64-bit pointer");

// A node state as a node that wrote nothing leaves it: no value written, no motion, cleared poses.
void AnimationNodeStateClear(const AnimationPlayableEvaluationConstant& constant,
                             torvik::animation::AnimationNodeState& state);

// Around the root's evaluation: Begin marks nothing written and clears the motion and poses;
// End fills every unwritten value with its default and turns the blended motion deltas back into
// rates over the avatar's delta time (zero rates for a zero delta time).
void AnimationPlayableEvaluateBegin(const AnimationPlayableEvaluationConstant& constant,
                                    const AnimationPlayableEvaluationInput& input,
                                    AnimationPlayableEvaluationOutput& output);
void AnimationPlayableEvaluateEnd(const AnimationPlayableEvaluationConstant& constant,
                                  const AnimationPlayableEvaluationInput& input,
                                  AnimationPlayableEvaluationOutput& output);

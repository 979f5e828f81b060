#pragma once
// A clip playing under a state machine's state mixer: the clip and what the state machine sets
// on it each frame for the clip's evaluation (time, speed, mirror, offsets, ids, messages).
#include "Runtime/Animation/Director/AnimationPlayable.h"

#include <cstdint>

class AnimationClip;
class Motion;

namespace torvik
{
namespace statemachine
{
struct StateMachineMemory;
}
namespace animation
{
struct ClipBindings;
struct ClipMemory;
struct ClipMuscleConstant;
} // namespace animation
} // namespace torvik

class AnimationClipPlayable : public AnimationPlayable
{
public:
    AnimationClipPlayable();
    explicit AnimationClipPlayable(ScriptingObjectPtr instance);
    ~AnimationClipPlayable() override;

    // A state machine's clip belongs to the controller's animation set, which outlives its
    // playables; a script's clip may be destroyed while its node lives on, so the node also keeps
    // the clip's instance ID to tell a live clip from a freed one.
    void SetClip(AnimationClip* clip);
    AnimationClip* GetClip() const { return m_Clip; }
    // The clip when it still exists, else null; what a script reads back.
    AnimationClip* GetLiveClip() const;
    Object* GetAsset() const override;
    Motion* GetMotion() const;

    // Previous time takes the time; the time is kept at float precision.
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    // Advances by the frame's delta times speed, once per update id, and only while playing.
    void PrepareFrame(const FrameData& frameData, Playable* output) override;

    void AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant) override;
    void DeallocateResources() override;
    void ClearBindings() override;
    void GetAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;
    void PrepareAnimationEvents(float weight, dynamic_array<AnimationClipEventInfo>& events) override;

    void SetStateMachineMessage(uint32_t message) override { m_StateMachineMessage = message; }
    uint32_t GetStateMachineMessage() const { return m_StateMachineMessage; }

    void SetSpeed(double speed) { m_Speed = speed; }
    double GetSpeed() const { return m_Speed; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    bool GetMirror() const { return m_Mirror; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void SetWriteDefaultValues(bool write) { m_WriteDefaultValues = write; }
    bool GetWriteDefaultValues() const { return m_WriteDefaultValues; }
    void SetStateMachineMemory(torvik::statemachine::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    torvik::statemachine::StateMachineMemory* GetStateMachineMemory() const { return m_StateMachineMemory; }
    void SetStateIDs(uint32_t nameID, uint32_t pathID, uint32_t fullPathID, uint32_t tagID)
    {
        m_NameID = nameID;
        m_PathID = pathID;
        m_FullPathID = fullPathID;
        m_TagID = tagID;
    }
    uint32_t GetNameID() const { return m_NameID; }
    uint32_t GetPathID() const { return m_PathID; }
    uint32_t GetFullPathID() const { return m_FullPathID; }
    uint32_t GetTagID() const { return m_TagID; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool GetLoop() const { return m_Loop; }
    // Seconds into the clip, now and at the previous step.
    void SetClipTime(double time, double previousTime)
    {
        m_Time = time;
        m_PreviousTime = previousTime;
    }
    double GetClipTime() const { return m_Time; }
    double GetPreviousClipTime() const { return m_PreviousTime; }
    void SetNormalizedTime(float t) { m_NormalizedTime = t; }
    float GetNormalizedTime() const { return m_NormalizedTime; }
    void SetEffectiveDuration(float d) { m_EffectiveDuration = d; }
    float GetEffectiveDuration() const { return m_EffectiveDuration; }
    void SetStateSpeed(float s) { m_StateSpeed = s; }
    float GetStateSpeed() const { return m_StateSpeed; }
    void SetSpeedModifier(float s) { m_SpeedModifier = s; }
    float GetSpeedModifier() const { return m_SpeedModifier; }
    // Negative plays the clip backwards.
    void SetDirection(float direction) { m_Direction = direction; }
    float GetDirection() const { return m_Direction; }
    void SetEventLayer(int32_t layer) { m_EventLayer = layer; }
    // The record events carry, from what the state machine set.
    AnimationClipStateInfo GetStateInfo() const;
    const torvik::animation::ClipMuscleConstant* GetClipConstant() const { return m_ClipConstant; }

private:
    void ReleaseClipMemory();

    const torvik::animation::ClipMuscleConstant* m_ClipConstant = nullptr;
    const torvik::animation::ClipBindings* m_ClipBindings = nullptr;
    torvik::animation::ClipMemory* m_ClipMemory = nullptr;
    float m_Direction = 1.0f;
    int32_t m_EventLayer = 0;
    uint32_t m_LastUpdateId = ~0u;
    AnimationClip* m_Clip = nullptr;
    int m_ClipInstanceID = 0;
    torvik::statemachine::StateMachineMemory* m_StateMachineMemory = nullptr;
    double m_Speed = 1.0;
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    uint32_t m_StateMachineMessage = 128;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    float m_CycleOffset = 0.0f;
    float m_NormalizedTime = 0.0f;
    float m_EffectiveDuration = 0.0f;
    float m_StateSpeed = 1.0f;
    float m_SpeedModifier = 1.0f;
    bool m_Mirror = false;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
};

inline AnimationClipPlayable* AnimationPlayable::AsClipPlayable()
{
    return m_Kind == Kind::kClip ? static_cast<AnimationClipPlayable*>(this) : nullptr;
}

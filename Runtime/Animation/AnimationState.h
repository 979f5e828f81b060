#pragma once
// AnimationState: one playable clip of the legacy animation component. It keeps the play time
// (unwrapped, and wrapped into the clip's range by the wrap mode), speed, blend weight and fade,
// layer and blend mode, the transforms it may animate, the curves the blending reads per bound
// value, and the cursor that fires the clip's events as time passes them, across loops and
// ping-pong turns. The component advances every enabled state once per update.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class AnimationClip;
class Transform;
namespace Orvane
{
class Component;
}

// Wrap modes.
enum : int
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

// The time mapped into range (first, second) by the wrap mode. An empty range gives its start in
// loop and ping-pong modes.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);

class AnimationState : public TrackedReferenceBase
{
public:
    // Flags.
    enum : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kDeleteWhenStopped = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutBegun = 0x20,
        kMarkedForDeletion = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventStateMask = 0x600,
    };
    // Event cursor states (bits 9 and 10).
    enum : uint16_t
    {
        kEventCursorValid = 0,
        kEventSearchNeeded = 0x200,
        kEventNoneAhead = 0x400,
        kEventHeldBySpeedZero = 0x600,
    };
    enum : int
    {
        kDirtyCurves = 1,
        kDirtyLayer = 2,
    };
    // The clip curve animating each bound value (its type follows the bound target's kind), or null.
    using Curves = const void**;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // Non-finite values are refused with a log entry; the old value stays.
    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void SetWeight(float weight);
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyMask |= kDirtyLayer;
    }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    // Zero-length states read 0 and ignore the setters.
    float GetNormalizedTime() const;
    void SetNormalizedTime(float time);
    float GetNormalizedSpeed() const;
    void SetNormalizedSpeed(float speed);

    // ---- Fades ----
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    bool UpdateFading(float deltaTime);
    bool UpdateBlendingWeight(float deltaTime, bool finishNow);
    void Stop();

    // True when the state stopped in this update because its fade ended.
    bool UpdateAnimationState(double globalTime, Orvane::Component& component);
    // False when a receiver moved the state: the caller stops firing.
    bool FireEvents(float targetTime, bool forward, Orvane::Component& component, float rangeStart, double cycleStart,
                    bool reversedCycle);

    // ---- Curves ----
    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    Curves GetCurves() const { return m_Curves; }

    // ---- Mixing transforms ----
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;

    // ---- Sampling once more after a stop ----
    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);
    static void InitializeClass();
    static void CleanupClass();

    // ---- Fields ----
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    float GetWeight() const { return m_Weight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    int GetLayer() const { return m_Layer; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    float GetLength() const { return m_Range.second; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    uint16_t GetFlags() const { return m_Flags; }
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    uint16_t GetEventState() const { return m_Flags & kEventStateMask; }
    int GetEventIndex() const { return m_EventIndex; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    void SetDeleteWhenStopped(bool value) { SetFlag(kDeleteWhenStopped, value); }
    // The owner frees the state at its next update, never while the state's own update runs.
    void MarkForDeletion() { SetFlag(kMarkedForDeletion, true); }
    bool IsMarkedForDeletion() const { return (m_Flags & kMarkedForDeletion) != 0; }
    const std::map<PPtr<Transform>, bool>& GetMixingTransforms() const { return m_MixingTransforms; }

private:
    void SetFlag(uint16_t flag, bool value) { m_Flags = value ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    void SetEventState(uint16_t state) { m_Flags = uint16_t((m_Flags & ~kEventStateMask) | state); }
    void UpdateStopTime();
    // The ping-pong cycle of a time: odd cycles play backward.
    double CycleOf(double time) const;

    Curves m_Curves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    uint16_t m_Flags = kEventSearchNeeded;
    int m_EventIndex = -1;
    int m_DirtyMask = 0;
    int m_WrapMode = kWrapModeDefault;
    int m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_StoppedWrappedTime = 0;
    float m_SavedWeight = 0;
    std::pair<float, float> m_Range{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipListNode;
    std::string m_Name;
    std::string m_ParentName;
    std::map<PPtr<Transform>, bool> m_MixingTransforms;
};

#pragma once
// Animation: the legacy animation component. It owns one AnimationState per legacy clip, plays,
// cross-fades, blends and queues them, advances them every frame and writes the blended pose
// into the hierarchy below its game object (the blending lives in AnimationBlend.cpp).
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Animation, Behaviour, 111, "Animation")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum : int
    {
        kMaxActiveStates = 32,
        kPlayAllLayers = 4,
        kPlayQueued = 1,
        kDirtyRebuild = 1,
        kDirtySort = 2,
    };
    static constexpr int kNoFirstFrame = -2147483647 - 1;
    static constexpr int kNoLastFrame = 2147483647;
    struct QueuedAnimation
    {
        int playMode = 0;
        int queueMode = 0;
        float fadeLength = 0;
        AnimationState* state = nullptr;
    };
    using States = std::vector<AnimationState*>;

    Animation(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Playing ----
    bool Play(int playMode);
    bool Play(const std::string& name, int playMode);
    void Play(AnimationState& state, int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void CrossFade(AnimationState& state, float fadeLength, int playMode, bool clearQueue);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);

    // ---- Clips and settings ----
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    int GetCullingType() const { return m_CullingType; }
    void SetAnimatePhysics(bool value);
    // ---- Culling by renderer visibility (type 1) ----
    void SetCullingType(int type);
    void SetVisibleInternal(bool visible);
    void CheckRendererVisibleState();
    void RecomputeContainedRenderers();
    void RemoveContainedRenderer(Object* renderer);
    void ClearContainedRenderers();
    bool IsVisible() const { return m_Visible; }
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    bool IsInManagerList() const { return m_AnimationManagerNode.IsInList(); }
    // A frame range (at the clip's sample rate), a loop frame or a new name adds a copy of the clip.
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame = kNoFirstFrame,
                 int lastFrame = kNoLastFrame, bool addLoopFrame = false);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return int(m_Animations.size()); }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    AnimationClip* GetClipLegacyWarning(AnimationClip* clip);

    // ---- Updating and sampling ----
    void Sample();
    void SyncLayer(int layer);
    void SyncLayerTime(int layer);
    void UpdateAnimation(double time);
    void BuildAnimationStates();
    void BuildAnimationStatesIfNeeded();
    AnimationState* CloneAnimation(AnimationState& state);

    // The blend of the enabled states into the bound targets (AnimationBlend.cpp).
    void SampleInternal();
    void ValidateBoundCurves();
    void RebuildStateForEverything();
    bool RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SendTransformChangedToCachedTransform();

    const States& GetStates() const { return m_States; }
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    int GetDirtyFlags() const { return m_DirtyFlags; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ReleaseAnimationStates();
    void DeleteState(States::iterator it);
    void LogNotAttached(const AnimationState& state);
    void LogNotFound(const std::string& name);
    void UpdateQueuedAnimations(bool& needsSample);
    template<class ClipMatches, class StateMatches>
    void RemoveClipsWhere(ClipMatches clipMatches, StateMatches stateMatches);
    bool AnyStateSamples() const;
    int ResolveWrapMode(AnimationClip& clip) const;

    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int m_CullingType = 0;
    std::vector<Transform*> m_CachedTransformRoots;
    int m_CachedAffectedMask = 0;
    std::vector<Renderer*> m_ContainedRenderers;
    BoundCurves m_BoundCurves;
    States m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    int m_DirtyFlags = 0;
    ListNode<Animation> m_AnimationManagerNode{this};
    std::vector<int> m_SyncLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queue;
    // Per-record weights of the blends, sized at rebuild so that a steady frame allocates nothing.
    std::vector<float> m_Weights;
};

// The layer and name order in which the blend walks the states: higher layers first, then the
// greater name by bytes.
bool GreaterLayer(const AnimationState* a, const AnimationState* b);

// Per-state weights with layer priority and normalisation, for the active states whose bit is in
// stateMask, or for every participating state that has a curve at one record.
void CalculateWeightsOptimized(AnimationState* const* states, int count, float* weights, uint32_t stateMask);
void CalculateWeightsGeneric(AnimationState* const* states, int count, int record, float* weights);

void RegisterClass_Animation();

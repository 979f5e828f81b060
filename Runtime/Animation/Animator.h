#pragma once
// Animator: the component that animates the hierarchy under its game object. It plays a
// controller asset through a controller playable it owns, or a graph a script hands it, with an
// optional avatar for the skeleton and, for humanoids, retargeting and IK. It is a director
// player: the director runs its two stage callbacks every frame.
//
// The class is spread over several files, one concern each: the component itself (fields,
// stored form, settings, statistics) here and in Animator.cpp; target matching, visibility
// culling, parameters and state queries, and IK goals and body queries in the files named after
// them. Everything runs on the main thread except the evaluation steps, which a job runs per
// animator on its own records.
#include "Runtime/Animation/AnimatorControllerAccess.h"
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/Animation/MatchTargetWeightMask.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationClip;
class AnimationPlayable;
class Avatar;
class MonoBehaviour;
class Renderer;
class RuntimeAnimatorController;
class Transform;
struct AnimationClipStats;
namespace OrvaneEngine
{
namespace Animation
{
struct AnimatorGenericBindingConstant;
struct AvatarBindingConstant;
struct AnimationSetBindings;
} // namespace Animation
} // namespace OrvaneEngine
namespace torvik
{
namespace animation
{
struct AnimationSetMemory;
struct ControllerConstant;
struct ControllerMemory;
} // namespace animation
} // namespace torvik

class AvatarPlayback;

class Animator : public DirectorPlayer
{
    ORVANE_DECLARE_OBJECT(Animator, DirectorPlayer, 95, "Animator")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum UpdateMode : int32_t
    {
        kUpdateModeNormal = 0,
        kUpdateModeAnimatePhysics = 1,
        kUpdateModeUnscaledTime = 2,
    };
    enum CullingMode : int32_t
    {
        kCullingModeAlwaysAnimate = 0,
        kCullingModeCullUpdateTransforms = 1,
        kCullingModeCullCompletely = 2,
    };
    enum PassFlags : uint32_t
    {
        kPassAnimatorMove = 2,
        kPassAnimatorIK = 4,
        kPassFiringEvents = 8,
    };

    // The avatar evaluation records of one animator.
    struct AvatarDataSet
    {
        const torvik::animation::AvatarConstant* m_AvatarConstant = nullptr;
        torvik::animation::AvatarInput* m_AvatarInput = nullptr;
        torvik::animation::AvatarOutput* m_AvatarOutput = nullptr;
        torvik::animation::AvatarMemory* m_AvatarMemory = nullptr;
        torvik::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
        OrvaneEngine::Animation::AvatarBindingConstant* m_AvatarBindingConstant = nullptr;
        uint32_t m_AvatarMemorySize = 0; // nonzero: the memory is one block, freed as one
        bool m_OwnsAvatarConstant = false;
        bool m_IsInitialized = false;
        torvik::memory::TorvikAllocator m_Allocator{kMemAnimation};

        void Reset();
    };
    // The generic bindings of the animation set.
    struct BindingsDataSet
    {
        OrvaneEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindingConstant = nullptr;
        const OrvaneEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
        torvik::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
        torvik::memory::TorvikAllocator m_Allocator{kMemAnimation};
    };
    // The records Sample poses one clip through, outside the controller: its own avatar records
    // and bindings, and a one-clip controller with its memory (whose parameters the clip's
    // curves drive).
    struct AutoTorvikDataSet
    {
        AvatarDataSet m_AvatarDataSet;
        BindingsDataSet m_BindingsDataSet;
        torvik::memory::TorvikAllocator m_Allocator{kMemAnimation};
        torvik::animation::ControllerConstant* m_ControllerConstant = nullptr;
        torvik::animation::ControllerMemory* m_ControllerMemory = nullptr;
        OrvaneEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;

        AutoTorvikDataSet() = default;
        AutoTorvikDataSet(const AutoTorvikDataSet&) = delete;
        AutoTorvikDataSet& operator=(const AutoTorvikDataSet&) = delete;
        ~AutoTorvikDataSet() { Reset(); }
        void Reset();
    };

    Animator(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animator() override;

    // ---- Object, Component, Behaviour ----
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void FixedUpdate() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- DirectorPlayer ----
    void GetStages(dynamic_array<StageDesc>& stages) override;
    DirectorUpdateMode GetTimeUpdateMode() const override;
    // The graph's topology changed: rebuilds the bindings when the graph asks for it, else
    // recreates only what is missing.
    void PostProcessTopologyChangeMultithreaded(const FrameData& frameData, Playable* root, int outputPort) override;
    void OnShutdown() override;
    void SetPrepareStage() override;
    void PlayablesDestroyed(const dynamic_array<Playable*>& doomed) override;

    virtual void TransformChanged(int changeMask);

    // ---- Settings ----
    CullingMode GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(CullingMode mode);
    UpdateMode GetUpdateMode() const { return m_UpdateMode; }
    // While playing, re-registers with the director so the new mode's stages run.
    void SetUpdateMode(UpdateMode mode);
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool flag);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool flag) { m_ApplyRootMotion = flag; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool flag) { m_LinearVelocityBlending = flag; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool flag) { m_AllowConstantClipSamplingOptimization = flag; }
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool flag);
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool flag) { m_LogWarnings = flag; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool flag) { m_FireEvents = flag; }
    uint32_t GetPassFlags() const { return m_PassFlags; }

    // ---- Simple queries ----
    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    bool IsHuman() const;
    bool HasRootMotion() const;
    float GetHumanScale() const;
    bool IsOptimizable() const;
    bool IsRootTranslationOrRotationControllerByCurves() const;
    // The transform the avatar's skeleton hangs from (the animator's own without an avatar).
    Transform* GetAvatarRoot() const;
    // In the IK pass ("OnAnimatorIK" running), when goals and look-at targets take effect.
    bool IsInIKPass() const;
    // Guards this frame's evaluation (and so the global skeleton pose) against its readers.
    JobFence& GetJobFence() { return m_JobFence; }
    // The avatar records are complete and generic bindings exist.
    bool IsInitialized() const;
    // Builds missing evaluation data; true when the animator can evaluate.
    bool Prepare();
    std::string GetStats();
    void GetClipStats(AnimationClipStats& stats);
    const AvatarDataSet& GetAvatarDataSet() const { return m_AvatarDataSet; }
    AvatarDataSet& GetAvatarDataSet() { return m_AvatarDataSet; }
    const BindingsDataSet& GetBindingsDataSet() const { return m_BindingsDataSet; }

    // ---- Evaluation data ----
    // Builds the data first when the avatar records are missing; null when the animator cannot
    // have data (an inactive object).
    const torvik::animation::AvatarConstant* GetAvatarConstant();
    void CreateObject();
    void ClearObject();
    // An override controller without a controller to override is refused with an error.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    void SetAvatar(Avatar* avatar);
    void Rebind();
    AnimationPlayable* GetPlayable() const { return m_Playable; }
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    void SetPlayable(AnimationPlayable* root);

    // Poses the hierarchy from one clip at time (seconds) through the sampling records, the
    // controller untouched. False for a legacy clip or an animator without controller (nothing
    // changes), and for a clip without runtime asset (a humanoid then takes its default pose).
    bool Sample(AnimationClip& clip, float time);
    const AutoTorvikDataSet& GetSampleDataSet() const { return m_SampleDataSet; }
    // One evaluation of this animator alone, outside the frame's batches (the visibility
    // catch-up): the FK steps when fkPass, the IK steps when ikPass.
    void EvaluateAlone(bool fkPass, bool ikPass);
    // The current values back into the bound objects without marking them changed (before a
    // rebuild, so what the old bindings wrote is not left half-animated).
    void WriteDefaultValuesNoDirty();
    // The skeleton's global pose for skinning: this frame's written pose when ready, else a
    // temporary one (default pose under the current root) that toFree names and the caller frees
    // with FreeGlobalSpaceSkeletonPose. Null without an optimised pose output.
    torvik::skeleton::SkeletonPoseAffine* GetGlobalSpaceSkeletonPose(torvik::skeleton::SkeletonPoseAffine*& toFree);
    static void FreeGlobalSpaceSkeletonPose(torvik::skeleton::SkeletonPoseAffine* pose);

    // ---- The frame ----
    // The job records of a batch live on the stack while they fit this byte budget (with the
    // alignment slack); larger batches take them from the temporary label.
    static constexpr size_t kStackJobScratchBytes = 1999;
    static constexpr size_t kStackJobRecords = (kStackJobScratchBytes - 15) / (2 * sizeof(void*));
    static void BatchedFKPass(const dynamic_array<DirectorJob>& jobs);
    static void BatchedIKPass(const dynamic_array<DirectorJob>& jobs);
    // One batch of the FK and/or IK pass. force evaluates disabled animators and ticks the
    // controller on the main thread. Returns how many job records came from the heap (0 when
    // the batch's records fitted on the stack).
    static size_t UpdateAvatars(const dynamic_array<DirectorJob>& jobs, bool fkPass, bool ikPass, bool force);
    // The script's Update(deltaTime): one FK and IK evaluation of this animator by dt, disabled
    // or not, with the controller ticked on the main thread.
    void UpdateWithDelta(float dt);
    bool HasEvaluationData() const { return HasData(); }
    // Set at bind time when a transform this animator writes is on one ancestor chain with a
    // transform another animator writes (nested animators): two jobs would write one hierarchy,
    // so such animators write on the main thread after each batch, parents first. It stays set
    // until the animator binds again.
    bool OverlapsAnotherAnimator() const { return m_OverlapsAnotherAnimator; }
    // The transforms the write step may write: the bound skeleton and the bound transform
    // curves' targets below the root.
    void CollectWrittenTransforms(dynamic_array<Transform*>& written) const;
    void ProcessAnimationsJobStep();
    void InitStep(float dt);
    void EvaluateController(float dt);
    void FireAnimationEvents();
    // The state machine behaviours' callbacks of mask (enter, exit and update; move; IK) for the
    // states the last step left messages for; true when one ran.
    static constexpr uint32_t kStateUpdateMessages = 7;
    static constexpr uint32_t kStateMoveMessage = 8;
    static constexpr uint32_t kStateIKMessage = 16;
    bool FireBehaviours(uint32_t mask);
    void ApplyOnAnimatorMove();
    // During OnAnimatorMove: hands the frame's root motion to a body, else moves the transform.
    void ApplyBuiltinRootMotion();
    void ApplyOnAnimatorIK(int layer);

    // ---- Evaluation steps (one animator each; the frame runs them on job workers) ----
    void ProcessAnimationsStep();
    void RetargetStep();
    void IKStep();
    void WriteStep();
    bool IsAvatarHuman() const;
    bool AvatarHasRootMotion() const;

    // ---- Target matching ----
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                     const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime);
    void InterruptMatchTarget(bool completeMatch);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }
    void SetTarget(int target, float targetNormalizedTime);
    bool IsInMatchTargetState() const;
    bool ShouldInterruptMatchTarget() const;
    // The per-evaluation correction of the motion output's delta (humanoids, job thread).
    void TargetMatch();
    float GetMatchStartTime() const { return m_MatchStartTime; }
    const Vector3f& GetMatchPosition() const { return m_MatchPosition; }
    const Quaternionf& GetMatchRotation() const { return m_MatchRotation; }
    const MatchTargetWeightMask& GetMatchWeightMask() const { return m_MatchWeightMask; }
    bool GetCompleteMatchTarget() const { return m_CompleteMatchTarget; }
    void ClearCompleteMatchTarget() { m_CompleteMatchTarget = false; }

    // ---- Visibility culling ----
    void InitializeVisibilityCulling();
    void ClearContainedRenderers();
    void RemoveContainedRenderer(Object* renderer);
    bool IsAnyRendererVisible() const;
    void SetVisibleRenderers(bool visible);
    bool GetRenderersVisible() const { return m_RenderersVisible; }
    const dynamic_array<PPtr<Renderer>>& GetContainedRenderers() const { return m_ContainedRenderers; }
    const dynamic_array<PPtr<Renderer>>& GetAnimatedRenderers() const { return m_AnimatedRenderers; }
    void CollectAnimatedRenderers(const BindingsDataSet& bindings);
    void ClearRelatedPropertyBlocks();
    void OnAddComponent(Object* component);
    // Catch-ups queued by renderers that became visible during culling, run once it ends.
    static void RunQueuedVisibilityCatchUps();
    // Outside culling: drops the drain callback while nothing is queued, so the next queue
    // registers it after the scene's own.
    static void UnregisterVisibilityCatchUpCallback();
    bool IsVisibilityCatchUpQueued() const;
    void CancelVisibilityCatchUp();

    // ---- Parameters, layers and states ----
    int SetFloat(int id, float value);
    int SetInteger(int id, int value);
    int SetBool(int id, bool value);
    // fromSampleSet: the value the last Sample left in its one-clip controller (a curve-driven
    // parameter's), 8 without sampling bindings and 4 for a hash it lacks.
    int GetFloat(int id, float& value, bool fromSampleSet = false);
    int GetInteger(int id, int& value);
    int GetBool(int id, bool& value);
    int SetTrigger(int id);
    int ResetTrigger(int id);
    int SetFloatDamp(int id, float value, float dampTime, float deltaTime);
    int ParameterControlledByCurve(int id);
    int GetLayerCount();
    std::string GetLayerName(int layer);
    int GetLayerIndex(const std::string& name);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);
    // The first controller playable's parameters; empty without one.
    std::vector<AnimatorControllerParameter> GetParameters();
    bool IsInTransition(int layer);
    bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info);
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info);
    // next: the next state's clips, else the current state's; appended in their script form (a
    // clip that no longer exists reads as instance ID 0).
    bool GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips);
    // The state machine behaviours of a script class (or one derived from it) in the graph's
    // controller playables, asked afresh: the first found, or all of them in playable order.
    MonoBehaviour* GetBehaviour(ScriptingClassPtr klass);
    void GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& behaviours);
    bool HasState(int layer, int stateHash);
    std::string ResolveHash(int hash);
    void GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration, float transitionTime);
    void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                              float transitionTime);
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    int GetRecorderMode() const { return m_RecorderMode; }

    // ---- Recorder and playback (0 off, 1 playback, 2 recording) ----
    // Nothing without data, or while playing back; clears the buffer for frameCount frames.
    void StartRecording(int frameCount);
    void StopRecording() { m_RecorderMode = 0; }
    // Nothing while recording.
    void StartPlayback();
    // A speed that is not positive becomes 0.
    void StopPlayback();
    // Only in playback: the recorded state at that time, advanced by the rest of the interval at
    // the next evaluation.
    void SetPlaybackTime(float time);
    // -1.0 outside playback.
    float GetPlaybackTime() const { return m_RecorderMode == 1 ? m_PlaybackTime : -1.0f; }
    float GetRecorderStartTime() const;
    float GetRecorderStopTime() const;
    const AvatarPlayback* GetRecorder() const { return m_Recorder.get(); }
    // One frame of the recording (end of the IK pass): dt times the speed after the last.
    void Record(float dt);
    // The diagnostic text for a failed accessor ("" for none); logged as a warning with the
    // animator as context while logWarnings is on.
    std::string ValidateParameterString(int result, const std::string& name) const;
    std::string ValidateParameterID(int result, int id) const;

    // ---- IK goals, look-at and body ----
    Vector3f GetGoalPosition(int goal) const;
    void SetGoalPosition(int goal, const Vector3f& position);
    Quaternionf GetGoalRotation(int goal) const;
    void SetGoalRotation(int goal, const Quaternionf& rotation);
    float GetGoalWeightPosition(int goal) const;
    void SetGoalWeightPosition(int goal, float weight);
    float GetGoalWeightRotation(int goal) const;
    void SetGoalWeightRotation(int goal, float weight);
    Vector3f GetHintPosition(int goal) const;
    void SetHintPosition(int goal, const Vector3f& position);
    float GetHintWeightPosition(int goal) const;
    void SetHintWeightPosition(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtClampWeight(float weight);
    void SetLookAtBodyWeight(float weight);
    void SetLookAtHeadWeight(float weight);
    void SetLookAtEyesWeight(float weight);
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    void SetBoneLocalRotation(int humanBone, const Quaternionf& rotation);
    float GetPivotWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool flag);
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    float GetGravityWeight() const;
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngualrVelocity() const { return m_AngularVelocity; }
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    Vector3f GetAvatarPosition() const;
    Quaternionf GetAvatarRotation() const;
    void SetAvatarPosition(const Vector3f& position);
    void SetAvatarRotation(const Quaternionf& rotation);
    bool IsBoneTransform(const Transform* transform) const;
    Transform* GetBoneTransform(int humanBone) const;
    // The OnAnimatorIK pass brackets (the frame sets them around the script callback).
    void BeginIKPass() { m_PassFlags |= kPassAnimatorIK; }
    void EndIKPass() { m_PassFlags &= ~uint32_t(kPassAnimatorIK); }

    // The class's message handlers, the runtime core's tables and the name hash table.
    static void InitializeClass();
    static void CleanupClass();
    // Every animator drops its bindings when the scripting domain reloads.
    static void ClearBindingsOnDomainReload();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The controller playables of the evaluated graph, collected on first need; null when the
    // animator has no graph or the graph has none.
    IAnimatorControllerAccess* FirstControllerPlayable();
    bool CollectControllerPlayables();
    // The graph's controller playables into out, behind adapters that adapters keeps.
    void CollectControllerPlayables(dynamic_array<IAnimatorControllerAccess*>& out,
                                    std::vector<std::unique_ptr<ControllerPlayableAccess>>& adapters) const;
    // What was collected already; for the evaluation job, which must not collect.
    IAnimatorControllerAccess* FirstControllerPlayable() const;
    bool HasData() const { return IsInitialized(); }
    // A warning with this animator as its context (script misuse, refused values).
    void LogWarning(const std::string& message) const;
    // The controller ticked by the frame delta and this animator evaluated alone.
    void CatchUpAfterBecomingVisible(bool runFK);
    bool IsPlayingBack() const;
    // Between the frame's callbacks: the animator still has data and was not disabled by one
    // (a script's Destroy disables it first), unless the frame evaluates it disabled or not.
    bool RunsCallbacks() const;
    // The animator's graph still holds this controller playable (a callback may replace it).
    bool PlaysControllerPlayable(const AnimatorControllerPlayable* playable);
    bool FireStateMessages(AnimatorControllerPlayable& playable, AnimatorStateInfo& info, int layer, uint32_t messages);
    // Compares what this animator writes with the animators above and below it.
    void RecordHierarchyOverlap();
    void ApplyGenericRootTransform();
    // The IK pass's main-thread part: properties, object references and main-thread transforms.
    void WriteMainThread(float directorDelta);
    void SetLookAtWeightElement(int element, float weight);
    // The avatar memory as one serialised block and the controller memory likewise, so recorded
    // frames can be copied over them.
    void PrepareForPlayback();
    void SetPlaybackTimeInternal(float time);
    bool IsHumanWithSkeleton() const;
    Transform* GetTransformPtr() const;
    void SetupAvatarDataSet(const torvik::animation::AvatarConstant* constant, AvatarDataSet& set,
                            bool forceTransforms);
    void CreateBindings();
    void SetupBindingsDataSet(const torvik::animation::ControllerConstant* controllerConstant,
                              const OrvaneEngine::Animation::AnimationSetBindings* setBindings,
                              BindingsDataSet& bindings, AvatarDataSet& avatarSet);
    void SetupPlayableConstant();
    void SetupAnimationClipsCache();
    void ClearBindings();
    void CreatePlayableMemory();
    void ClearPlayableMemory();
    void DestroyControllerPlayable();
    void SetLayerParametersMask();

    AnimationPlayableEvaluationConstant m_EvaluationConstant;
    bool m_RenderersVisible = false;
    CullingMode m_CullingMode = kCullingModeAlwaysAnimate;
    UpdateMode m_UpdateMode = kUpdateModeNormal;
    uint32_t m_PassFlags = 0;
    bool m_ForcedEvaluation = false; // the frame's batch evaluates it even when disabled
    bool m_OverlapsAnotherAnimator = false;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_AnimatorController; // stored as "m_Controller"
    torvik::memory::TorvikAllocator m_PlayableAllocator{kMemAnimation};
    AvatarDataSet m_AvatarDataSet;
    BindingsDataSet m_BindingsDataSet;
    AutoTorvikDataSet m_SampleDataSet;
    JobFence m_JobFence;
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_PivotPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_TargetRotation;
    float m_MatchStartTime = -1.0f;
    int m_MatchStateHash = -1;
    Vector3f m_MatchPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_MatchRotation;
    MatchTargetWeightMask m_MatchWeightMask;
    bool m_CompleteMatchTarget = false;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    float m_Speed = 1.0f;
    bool m_LogWarnings = true;
    bool m_FireEvents = true;
    dynamic_array<PPtr<Renderer>> m_ContainedRenderers;
    dynamic_array<PPtr<Renderer>> m_AnimatedRenderers;
    UserListNode m_AvatarUser;
    UserList m_Dependencies;
    int m_RecorderMode = 0;
    std::unique_ptr<AvatarPlayback> m_Recorder;
    float m_PendingPlaybackDelta = 0.0f;
    float m_PlaybackTime = 0.0f;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    dynamic_array<AnimationClipEventInfo> m_AnimationEvents;
    dynamic_array<IAnimatorControllerAccess*> m_ControllerPlayables;
    std::vector<std::unique_ptr<ControllerPlayableAccess>> m_ControllerAdapters; // behind the list's entries
    dynamic_array<AnimationClip*> m_AnimationClips;
    OrvaneEngine::Animation::AnimationSetBindings* m_OwnedSetBindings = nullptr; // a script graph's; owned
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;                  // made for m_AnimatorController; owned
    AnimationPlayable* m_Playable = nullptr;                                     // the evaluated root; not owned
};

void RegisterClass_Animator();

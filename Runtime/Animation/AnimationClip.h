#pragma once
// AnimationClip: keyframed animation. Curves for transforms (rotations as quaternions or Euler
// angles, positions, scales), for float properties of any component and for object references,
// a time-ordered list of events, and maybe a compiled muscle clip with its generic bindings,
// which lives wholly in the clip's own chained allocator. Legacy clips are played from their
// curves by the legacy component; the others from the muscle clip by the animator.
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <string>
#include <utility>
#include <vector>

class MonoScript;
class AnimationClip;
namespace torvik
{
namespace animation
{
struct ClipMuscleConstant;
}
} // namespace torvik

struct AnimationClipStats
{
    int size;
    int positionCurves;
    int quaternionCurves;
    int eulerCurves;
    int scaleCurves;
    int muscleCurves;
    int genericCurves;
    int pptrCurves;
    int totalCurves;
    int constantCurves;
    int denseCurves;
    int streamCurves;
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct AnimationClipBindingConstant
{
    dynamic_array<OrvaneEngine::Animation::GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The legacy states playing a clip: a node per state in the clip's list.
class AnimationState;
using AnimationStateList = List<AnimationState>;
// Told of every clip change (a null clip: the clip goes away) with the clip's states.
using DidModifyClipCallback = void (*)(AnimationClip* clip, AnimationStateList& states);

class AnimationClip : public Motion
{
    ORVANE_DECLARE_OBJECT(AnimationClip, Motion, 74, "AnimationClip")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    using QuaternionCurve = ::QuaternionCurve;
    struct Vector3Curve
    {
        std::string path;
        AnimationCurveVec3 curve;
        uint32_t hash = 0;

        static const char* GetTypeString() { return "Vector3Curve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(curve, "curve");
            transfer.Transfer(path, "path");
        }
    };
    struct FloatCurve
    {
        // Every member sets itself: a provided constructor keeps a read's resize of the record
        // vector from zeroing each record first.
        FloatCurve() {}

        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        AnimationCurve curve;
        uint32_t hash = 0;

        static const char* GetTypeString() { return "FloatCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct PPtrCurve
    {
        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        dynamic_array<PPtrKeyframe> curve;

        static const char* GetTypeString() { return "PPtrCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    using QuaternionCurves = std::vector<QuaternionCurve>;
    using Vector3Curves = std::vector<Vector3Curve>;
    using FloatCurves = std::vector<FloatCurve>;
    using PPtrCurves = std::vector<PPtrCurve>;
    using Events = std::vector<AnimationEvent>;

    AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimationClip() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override {}
    void SetName(const char* name) override;

    // ---- Motion ----
    float GetAverageDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsHumanMotion() override;
    bool IsLooping() override;
    bool IsLegacy() override { return m_Legacy; }
    bool IsAnimatorMotion() override { return !m_Legacy; }
    // Needs a muscle clip that drives a humanoid channel past the body root (goals, muscles,
    // fingers, translation values); root motion and generic curves alone bind by path, which
    // another skeleton need not have.
    bool ValidateIfRetargetable(bool showWarning) override;
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    virtual dynamic_array<PPtr<AnimationClip>> GetAnimationClips();

    // ---- Changes ----
    // dropMuscleClip: the muscle clip and its bindings go (the clip has no runtime asset until
    // loaded again). Users, the range cache and the legacy states are told in every case.
    void ClipWasModified(bool dropMuscleClip = false);
    static void SetDidModifyClipCallback(DidModifyClipCallback callback);

    std::pair<float, float> GetRange();
    float GetLength();
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate);
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetCompressionEnabled() const { return m_Compressed; }
    void SetCompressionEnabled(bool compressed) { m_Compressed = compressed; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    void ClearCurves();
    void EnsureQuaternionContinuity();
    // path, class ID, script, attribute, curve (null removes), an unread flag, notify.
    void SetCurve(const std::string& path, int classID, PPtr<MonoScript> script, const std::string& attribute,
                  const AnimationCurve* curve, bool, bool notify);

    // ---- Events ----
    // Fires the events passed between two clip times (reverse: the clip plays backwards).
    void FireAnimationEvents(float lastTime, float currentTime, Orvane::Component& target,
                             const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo, bool reverse);
    const Events& GetEvents() const { return m_Events; }
    void SetRuntimeEvents(const Events& events);
    void AddRuntimeEvent(const AnimationEvent& event);

    // ---- Muscle clip ----
    // The muscle clip when there is one of non-zero stored size; else null.
    torvik::animation::ClipMuscleConstant* GetRuntimeAsset();
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // Takes a muscle clip made in GetClipAllocator (tools and tests); size 0 drops it.
    void SetMuscleClip(torvik::animation::ClipMuscleConstant* clip, uint32_t size);
    torvik::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    void GetStats(AnimationClipStats& stats);

    void CompressCurves(std::vector<CompressedAnimationCurve>& out);
    void DecompressCurves(const std::vector<CompressedAnimationCurve>& in);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetEulerCurves() { return m_EulerCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    AnimationStateList& GetAnimationStates() { return m_AnimationStates; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void AnnounceChange();
    void DropMuscleClip();
    // Float curves of a humanoid channel past the body root; bindings of the animator's values.
    bool HasHumanoidFloatCurves() const;
    bool HasAnimatorBindings() const;
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // The streamed reads of the float curves, their keys in m_CurveKeyAllocator.
    template<class TransferFunction>
    void ReadFloatCurves(TransferFunction& transfer);
    // After a read: a muscle clip that fails its checks is dropped, with a log entry.
    void ValidateLoadedMuscleClip();
    // The checked read's conversions of older data.
    void ConvertMotionCurvesToRoot();
    void DeriveBindingsFromClipBinding();

    torvik::memory::ChainedAllocator m_ClipAllocator;
    // The key arrays of the float curves a streamed read made, in a few blocks instead of one
    // heap block per curve. Those arrays refer to it without owning it; a curve that grows moves
    // its keys to storage of its own, and a copy owns its keys. A float curve therefore never
    // leaves its clip by a move. Freed only when a streamed read starts again (after the old
    // curves are gone) and with the clip.
    torvik::memory::ChainedAllocator m_CurveKeyAllocator{4096};
    AnimationStateList m_AnimationStates;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_EulerCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    bool m_Legacy = false;
    torvik::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};
void RegisterClass_AnimationClip();

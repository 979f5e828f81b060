#pragma once
// AnimatorOverrideController: a controller that plays another controller (possibly itself an
// override controller) with some of its clips replaced. Everything but the clip list is the
// overridden controller's. Chains that come back to one of their members are refused when set
// and end as an unresolved controller when loaded.
#include "Runtime/Animation/AnimationClipOverride.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/torvik/memory/Allocator.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    ORVANE_DECLARE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController, 221, "AnimatorOverrideController")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorOverrideController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    torvik::animation::ControllerConstant* GetAsset() override;
    OrvaneEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    const AnimationClipVector& GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    const StateMachineBehaviourVector& GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override;
    const AnimationClipOverrideVector* GetAnimationClipOverrideVector() const override { return &m_Clips; }
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetOverrideClips(); }
    virtual void BuildAsset();
    virtual void ClearAsset();

    AnimationClipVector GetOriginalClips() const;
    AnimationClipVector GetOverrideClips() const;
    AnimationClip* GetOriginalClip(const char* name) const;
    PPtr<AnimationClip> GetClip(const char* name, bool effective) const;
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> clip, bool effective) const;
    void SetClip(const char* name, PPtr<AnimationClip> overrideClip, bool rebuild);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip, bool rebuild);

    PPtr<RuntimeAnimatorController> GetAnimatorController() const { return m_Controller; }
    // Refused, with an error naming both assets, when the controller's chain reaches this one.
    void SetAnimatorController(PPtr<RuntimeAnimatorController> controller);
    // The first controller of the chain that is not an override controller; null for a chain
    // that ends in a missing controller or comes back to one of its members.
    static RuntimeAnimatorController* GetEffectiveController(RuntimeAnimatorController* controller);
    void ManualDirty();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The overridden controller, or null when it does not resolve or its chain loops (logged once).
    RuntimeAnimatorController* ResolvedController() const;
    void JoinController();

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips;
    OrvaneEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    torvik::memory::ChainedAllocator m_Allocator;
    UserListNode m_ControllerNode;
    mutable AnimationClipVector m_EffectiveClips;
    mutable bool m_ReportedLoop = false;
    // Set while this controller passes a change on, so a change that comes back stops here.
    bool m_Forwarding = false;

    friend void AnimatorOverrideControllerForwardChange(void* receiver, int, MessageData&);
};

void RegisterClass_AnimatorOverrideController();

#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AnimationSetBindings.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <unordered_set>

namespace
{
// Answers for a controller that does not resolve.
const AnimationClipVector& EmptyClips()
{
    static const AnimationClipVector empty;
    return empty;
}
const StateMachineBehaviourVector& EmptyBehaviours()
{
    static const StateMachineBehaviourVector empty;
    return empty;
}
const StateMachineBehaviourVectorDescription& EmptyDescription()
{
    static const StateMachineBehaviourVectorDescription empty;
    return empty;
}

// Walks the chain from start; false when it comes back to a controller it passed (or to
// `avoid`), else the first controller that is not an override controller (null when missing).
bool WalkChain(RuntimeAnimatorController* start, const Object* avoid, RuntimeAnimatorController*& end)
{
    std::unordered_set<const Object*> seen;
    if (avoid != nullptr)
        seen.insert(avoid);
    RuntimeAnimatorController* at = start;
    while (at != nullptr)
    {
        if (!seen.insert(at).second)
        {
            end = nullptr;
            return false;
        }
        auto* over = dynamic_object_cast<AnimatorOverrideController>(at);
        if (over == nullptr)
            break;
        at = over->GetAnimatorController();
    }
    end = at;
    return true;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(AnimatorOverrideController, false)

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(4096), m_ControllerNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearAsset();
    m_ControllerNode.Clear();
}

RuntimeAnimatorController* AnimatorOverrideController::ResolvedController() const
{
    RuntimeAnimatorController* controller = m_Controller;
    RuntimeAnimatorController* end = nullptr;
    if (controller == nullptr)
        return nullptr;
    if (WalkChain(controller, this, end))
        return controller;
    if (!m_ReportedLoop)
    {
        m_ReportedLoop = true;
        ErrorStringObject(Format("AnimatorOverrideController '%s' overrides a chain of controllers that comes back to "
                                 "itself; it plays no controller.",
                                 GetName())
                              .c_str(),
                          GetInstanceID());
    }
    return nullptr;
}

RuntimeAnimatorController* AnimatorOverrideController::GetEffectiveController(RuntimeAnimatorController* controller)
{
    RuntimeAnimatorController* end = nullptr;
    return WalkChain(controller, nullptr, end) ? end : nullptr;
}

torvik::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    RuntimeAnimatorController* controller = ResolvedController();
    return controller != nullptr ? controller->GetAsset() : nullptr;
}

OrvaneEngine::Animation::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

AnimationClipVector AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* controller = ResolvedController();
    return controller != nullptr ? controller->GetAnimationClips() : AnimationClipVector();
}

namespace
{
const AnimationClipOverride* FindPair(const AnimationClipOverrideVector& pairs, const PPtr<AnimationClip>& original)
{
    for (const AnimationClipOverride& pair : pairs)
        if (pair.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return &pair;
    return nullptr;
}

PPtr<AnimationClip> Effective(const AnimationClipOverride& pair)
{
    return static_cast<AnimationClip*>(pair.m_OverrideClip) != nullptr ? pair.m_OverrideClip : pair.m_OriginalClip;
}
} // namespace

const AnimationClipVector& AnimatorOverrideController::GetAnimationClips() const
{
    const AnimationClipVector originals = GetOriginalClips();
    m_EffectiveClips.clear();
    m_EffectiveClips.reserve(originals.size());
    for (const PPtr<AnimationClip>& clip : originals)
    {
        const AnimationClipOverride* pair = FindPair(m_Clips, clip);
        m_EffectiveClips.push_back(pair != nullptr ? Effective(*pair) : clip);
    }
    return m_EffectiveClips;
}

AnimationClipVector AnimatorOverrideController::GetOverrideClips() const
{
    AnimationClipVector clips;
    for (const PPtr<AnimationClip>& clip : GetOriginalClips())
    {
        const AnimationClipOverride* pair = FindPair(m_Clips, clip);
        clips.push_back(pair != nullptr ? pair->m_OverrideClip : clip);
    }
    return clips;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* controller = ResolvedController();
    return controller != nullptr ? controller->StringFromID(id) : std::string();
}

const StateMachineBehaviourVector& AnimatorOverrideController::GetBehaviours() const
{
    RuntimeAnimatorController* controller = ResolvedController();
    return controller != nullptr ? controller->GetBehaviours() : EmptyBehaviours();
}

const StateMachineBehaviourVectorDescription&
AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    RuntimeAnimatorController* controller = ResolvedController();
    return controller != nullptr ? controller->GetStateMachineBehaviourVectorDescription() : EmptyDescription();
}

void AnimatorOverrideController::BuildAsset()
{
    ClearAsset();
    RuntimeAnimatorController* controller = ResolvedController();
    if (controller == nullptr || controller->GetAsset() == nullptr)
    {
        m_Clips.clear();
        return;
    }
    RegisterAnimationClips();
    // The controller's layers and parameters over this override's clips.
    const AnimationClipVector& clips = GetAnimationClips();
    m_AnimationSetBindings = OrvaneEngine::Animation::CreateAnimationSetBindings(controller->GetAsset(), clips.data(),
                                                                                 uint32_t(clips.size()), m_Allocator);
}

void AnimatorOverrideController::ClearAsset()
{
    OrvaneEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
    m_Allocator.Reset();
}

AnimationClip* AnimatorOverrideController::GetOriginalClip(const char* name) const
{
    for (const PPtr<AnimationClip>& reference : GetOriginalClips())
        // A clip that cannot be loaded has no name and is passed over.
        if (AnimationClip* clip = reference)
            if (std::strcmp(clip->GetName(), name) == 0)
                return clip;
    return nullptr;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(const char* name, bool effective) const
{
    AnimationClip* original = GetOriginalClip(name);
    if (original == nullptr)
        return PPtr<AnimationClip>();
    const AnimationClipOverride* pair = FindPair(m_Clips, PPtr<AnimationClip>(original));
    if (pair == nullptr)
        return PPtr<AnimationClip>(original);
    return effective ? Effective(*pair) : pair->m_OverrideClip;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> clip, bool effective) const
{
    AnimationClip* resolved = clip;
    return resolved != nullptr ? GetClip(resolved->GetName(), effective) : PPtr<AnimationClip>();
}

void AnimatorOverrideController::SetClip(const char* name, PPtr<AnimationClip> overrideClip, bool rebuild)
{
    AnimationClip* original = GetOriginalClip(name);
    if (original == nullptr)
        return;
    bool found = false;
    for (AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.GetInstanceID() == original->GetInstanceID())
        {
            pair.m_OverrideClip = overrideClip;
            found = true;
            break;
        }
    if (!found)
        m_Clips.push_back(AnimationClipOverride{PPtr<AnimationClip>(original), overrideClip});
    if (rebuild)
        ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip, bool rebuild)
{
    if (AnimationClip* clip = original)
        SetClip(clip->GetName(), overrideClip, rebuild);
}

void AnimatorOverrideController::SetAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    if (controller.GetInstanceID() == m_Controller.GetInstanceID())
        return;
    RuntimeAnimatorController* end = nullptr;
    if (RuntimeAnimatorController* resolved = controller; resolved != nullptr && !WalkChain(resolved, this, end))
    {
        ErrorStringObject(Format("AnimatorOverrideController '%s' cannot override '%s': its chain of controllers "
                                 "comes back to '%s'.",
                                 GetName(), resolved->GetName(), GetName())
                              .c_str(),
                          GetInstanceID());
        return;
    }
    m_ControllerNode.Clear();
    m_Controller = controller;
    m_ReportedLoop = false;
    JoinController();
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::JoinController()
{
    if (RuntimeAnimatorController* controller = ResolvedController())
        controller->GetObjectUsers().AddUser(m_ControllerNode);
}

void AnimatorOverrideController::ManualDirty()
{
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    m_ControllerNode.Clear();
    JoinController();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::MainThreadCleanup()
{
    m_ControllerNode.Clear();
    Super::MainThreadCleanup();
}

void AnimatorOverrideControllerForwardChange(void* receiver, int, MessageData&)
{
    auto& self = *static_cast<AnimatorOverrideController*>(receiver);
    if (self.m_Forwarding)
        return;
    self.m_Forwarding = true;
    self.ClearAsset();
    self.NotifyObjectUsers(kDidModifyAnimatorController);
    self.m_Forwarding = false;
}

void AnimatorOverrideController::InitializeClass()
{
    for (const MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidDeleteMotion})
        Orvane::GameObject::RegisterMessageHandler(kClassID, *message, &AnimatorOverrideControllerForwardChange,
                                                   MessageIdentifier::kNoParameter);
}

void RegisterClass_AnimatorOverrideController()
{
    RegisterInitializeClassCallback(AnimatorOverrideController::kClassID, &AnimatorOverrideController::RegisterClass,
                                    &AnimatorOverrideController::InitializeClass, nullptr,
                                    &RuntimeAnimatorController::CleanupClass);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

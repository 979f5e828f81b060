/*
 * Loads a controller asset, checks it, and keeps the clip bindings that its animators share.
 * Transfer fills the constant, names, clips and behaviour tables; AwakeFromLoad then either clears
 * a faulty asset or registers the clips and builds the bindings. m_Awake marks that success and
 * gates later rebuilds, which clip messages trigger through ForwardClipChange. The constant lives
 * in m_Allocator and the bindings in m_BindingsAllocator, so ClearAsset has to release both.
 */
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimationSetBindings.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <algorithm>

StateRange StateMachineBehaviourVectorDescription::Find(const StateKey& key) const
{
    // Keys compare by state id, then layer: (5,1), (5,2), (6,0). A missing key yields a zero
    // count, so GetBehavioursOf returns an empty list.
    const auto it = m_StateMachineBehaviourRanges.find(key);
    return it != m_StateMachineBehaviourRanges.end() ? it->second : StateRange{};
}

ORVANE_IMPLEMENT_OBJECT(AnimatorController, false)

AnimatorController::AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(4096)
{
}

// Does not destroy the bindings; ClearAsset does, so MainThreadCleanup has to run first.
AnimatorController::~AnimatorController()
{
    m_Controller = nullptr;
    m_AnimationSetBindings = nullptr;
    m_Allocator.Reset();
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    const auto it = m_TOS.find(id);
    return it != m_TOS.end() ? it->second : std::string();
}

// Goes from range to index table to behaviour list. Bad indices and null entries are skipped, so
// the result can be shorter than the range's count.
std::vector<MonoBehaviour*> AnimatorController::GetBehavioursOf(const StateKey& key) const
{
    std::vector<MonoBehaviour*> found;
    const StateRange range = m_StateMachineBehaviourVectorDescription.Find(key);
    const dynamic_array<uint32_t>& indices = m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices;
    // The 64-bit sum cannot wrap, and the table size bounds it because FindAssetFault checks only
    // the order of ranges. Start 4, count 3 and six indices read entries 4 and 5.
    for (uint64_t i = range.m_StartIndex; i < uint64_t(range.m_StartIndex) + range.m_Count && i < indices.size(); ++i)
        if (indices[i] < m_StateMachineBehaviours.size())
            if (MonoBehaviour* behaviour = m_StateMachineBehaviours[indices[i]])
                found.push_back(behaviour);
    return found;
}

const char* AnimatorController::FindAssetFault() const
{
    if (m_Controller == nullptr)
        return nullptr;
    if (const char* fault = torvik::animation::FindControllerFault(*m_Controller, uint32_t(m_AnimationClips.size())))
        return fault;
    const auto& ranges = m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges;
    // Negating the less-than also refuses equal neighbours: (7,0) followed by (7,0) is a fault.
    // Binary search in Find depends on this order.
    for (auto it = ranges.begin(); it != ranges.end(); ++it)
        if (it != ranges.begin() && !(std::prev(it)->first < it->first))
            return "the behaviour ranges are not in ascending state key order";
    return nullptr;
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    if (m_Awake || m_Controller == nullptr)
        return;
    // Bundle bytes are outside input: nothing plays a constant that the runtime's checks refuse.
    if (const char* fault = FindAssetFault())
    {
        // Formatted before ClearAsset, while the data the fault describes still exists.
        ErrorStringObject(Format("AnimatorController '%s' is refused: %s.", GetName(), fault).c_str(), GetInstanceID());
        // Leaves m_Controller null, so a later awake returns at the first test.
        ClearAsset();
        return;
    }
    RegisterAnimationClips();
    // Shared by every animator playing the controller; the records live in the asset's allocator.
    m_AnimationSetBindings = OrvaneEngine::Animation::CreateAnimationSetBindings(
        m_Controller, m_AnimationClips.data(), uint32_t(m_AnimationClips.size()), m_BindingsAllocator);
    m_Awake = true;
}

void AnimatorController::RebuildAnimationSetBindings()
{
    // Before a successful awake the data is unchecked and there are no bindings to replace.
    if (!m_Awake)
        return;
    // Frees the old bindings, so pointers obtained earlier from GetAnimationSetBindings must be
    // fetched again.
    OrvaneEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_BindingsAllocator);
    m_AnimationSetBindings = OrvaneEngine::Animation::CreateAnimationSetBindings(
        m_Controller, m_AnimationClips.data(), uint32_t(m_AnimationClips.size()), m_BindingsAllocator);
}

void AnimatorController::MainThreadCleanup()
{
    ClearAsset();
    Super::MainThreadCleanup();
}

void AnimatorController::ClearAsset()
{
    // Runs while the constant and the clips are still in place. For a refused asset the pointer is
    // still null.
    OrvaneEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_BindingsAllocator);
    m_AnimationSetBindings = nullptr;
    m_Controller = nullptr;
    m_Awake = false;
    m_TOS.clear();
    // Releases the memory under the constant, so m_Controller has to be null by now.
    m_Allocator.Reset();
    m_AnimationClips.clear();
    m_AnimationClips.shrink_to_fit();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviours.shrink_to_fit();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.shrink_to_fit();
}

void AnimatorController::SetController(torvik::animation::ControllerConstant* constant, uint32_t controllerSize)
{
    m_Controller = constant;
    m_ControllerSize = controllerSize;
    // Lets the next AwakeFromLoad check the new constant; until then rebuilds do nothing.
    m_Awake = false;
}

namespace
{
void ForwardClipChange(void* receiver, int, MessageData&)
{
    auto& controller = *static_cast<AnimatorController*>(receiver);
    controller.RebuildAnimationSetBindings();
    // Sent even when the rebuild returned early because the asset is not awake.
    controller.NotifyObjectUsers(kDidModifyAnimatorController);
}
} // namespace

void AnimatorController::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &ForwardClipChange,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMotion, &ForwardClipChange,
                                               MessageIdentifier::kNoParameter);
    torvik::animation::ControllerConstant::InitializeClass();
    torvik::statemachine::StateConstant::InitializeClass();
}

void RegisterClass_AnimatorController()
{
    RegisterInitializeClassCallback(AnimatorController::kClassID, &AnimatorController::RegisterClass,
                                    &AnimatorController::InitializeClass, nullptr,
                                    &RuntimeAnimatorController::CleanupClass);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AnimatorController::TransferRuntimeData(TransferFunction& transfer)
{
    // Hands over m_Allocator so that the loaded constant lives until ClearAsset resets it. The
    // order of these transfers is the stored layout; reading and writing share it.
    TransferBlobSerialize(m_Controller, "m_Controller", m_ControllerSize, "m_ControllerSize", m_Allocator, transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Align();
    TransferRuntimeData(transfer);
}

// Stays below both template bodies, which must be visible where they are instantiated.
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

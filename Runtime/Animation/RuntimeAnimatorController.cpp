/*
 * Manages the two user lists of a controller and builds or frees a minimal controller around a
 * single clip. Registration rebuilds the clip links from the list the derived class supplies, and
 * cleanup tells the users before it cuts the links. The built controller has one layer, one state
 * machine, one state and one blend tree, and the destroy function depends on exactly that shape.
 * Both take an allocator, which must be the same one for a given controller.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <cstring>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ObjectUsers(this), m_ClipDependencies(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::MainThreadCleanup()
{
    // The users must hear of the change before their list is cleared; afterwards the message would
    // reach nobody.
    m_ObjectUsers.SendMessage(kDidModifyAnimatorController);
    m_ClipDependencies.Clear();
    m_ObjectUsers.Clear();
    Super::MainThreadCleanup();
}

void RuntimeAnimatorController::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    // The derived class returns this list by value, so clearing the old links below cannot alter
    // it.
    const AnimationClipVector clips = GetAnimationClipsToRegister();
    m_ClipDependencies.Clear();
    m_ClipDependencies.Reserve(clips.size());
    // References that do not resolve are skipped, so the list can end up with fewer links than
    // were reserved.
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference)
            clip->AddSelfToDependencies(m_ClipDependencies);
}

torvik::animation::ControllerConstant* RuntimeAnimatorController::BuildCustomController(
    AnimationClip& clip, const torvik::animation::ControllerConstant& source, torvik::memory::Allocator& allocator)
{
    namespace a = torvik::animation;
    namespace sm = torvik::statemachine;
    const char* name = clip.GetName();
    // An unnamed clip gets ID 0 without hashing. The same ID then serves as all three of the
    // state's name IDs.
    const uint32_t nameID = name[0] == '\0' ? 0u : ComputeCRC32(name, std::strlen(name));
    // The tree refers to its clip by index 0, so whoever plays this controller must supply a clip
    // list with the clip first.
    a::BlendTreeConstant* tree = a::CreateBlendTreeConstant(0, allocator);
    sm::StateConstant* state = sm::CreateStateConstant(nullptr, 0, 1.0f, 0, true, true, false, 0, 0.0f, 0, &tree, 1,
                                                       nameID, nameID, nameID, 0, true, allocator);
    sm::StateMachineConstant* machine =
        sm::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, allocator);
    a::LayerConstant* layer = a::CreateLayerConstant(0, 0, allocator);
    const torvik::human::HumanPoseMask full = torvik::human::FullBodyMask();
    layer->m_BodyMask = a::HumanPoseMask{full.m_Words[0], full.m_Words[1], full.m_Words[2]};
    const torvik::ValueArrayConstant* sourceLayout = source.m_Values.Get();
    // The layout is a copy, not shared with the source, so freeing this controller leaves the
    // source intact. A source without a layout gives a count of 0.
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstantCopy(
        sourceLayout, sourceLayout != nullptr ? sourceLayout->m_Count : 0, allocator);
    torvik::ValueArray* values = torvik::CreateValueArray(layout, allocator);
    // The values are created from the copied layout, so the source's defaults fit them slot for
    // slot.
    if (!source.m_DefaultValues.IsNull())
        torvik::ValueArrayCopy(source.m_DefaultValues.Get(), values);
    return a::CreateControllerConstant(1, &layer, 1, &machine, layout, values, 0, allocator);
}

void RuntimeAnimatorController::DestroyCustomController(torvik::animation::ControllerConstant* controller,
                                                        torvik::memory::Allocator& allocator)
{
    namespace a = torvik::animation;
    namespace sm = torvik::statemachine;
    if (controller == nullptr)
        return;
    // Children are reached through their parents, so each pointer is read before the object
    // holding it is freed: the tree goes before its state, the state before its machine, and the
    // controller last.
    sm::StateMachineConstant* machine = controller->m_StateMachineArray[0].Get();
    sm::StateConstant* state = machine->m_StateConstantArray[0].Get();
    a::DestroyBlendTreeConstant(state->m_BlendTreeConstantArray[0].Get(), allocator);
    sm::DestroyStateConstant(state, allocator);
    sm::DestroyStateMachineConstant(machine, allocator);
    a::DestroyLayerConstant(controller->m_LayerArray[0].Get(), allocator);
    torvik::DestroyValueArray(controller->m_DefaultValues.Get(), allocator);
    torvik::DestroyValueArrayConstant(controller->m_Values.Get(), allocator);
    a::DestroyControllerConstant(controller, allocator);
}

void RegisterClass_RuntimeAnimatorController()
{
    RegisterInitializeClassCallback(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass,
                                    nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

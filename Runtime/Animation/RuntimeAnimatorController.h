#pragma once
// RuntimeAnimatorController: the abstract base of every controller an animator runs (the
// controller asset and the override controller). It owns the list of objects that use it and
// the list linked to the clips it plays, and builds the one-clip controllers an animator samples
// single clips with.
#include "Runtime/Animation/AnimationClipOverride.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>

class AnimationClip;
class MonoBehaviour;
struct StateMachineBehaviourVectorDescription;

namespace torvik
{
namespace memory
{
class Allocator;
}
namespace animation
{
struct ControllerConstant;
}
} // namespace torvik

namespace OrvaneEngine
{
namespace Animation
{
struct AnimationSetBindings;
}
} // namespace OrvaneEngine

using AnimationClipVector = dynamic_array<PPtr<AnimationClip>>;
using StateMachineBehaviourVector = dynamic_array<PPtr<MonoBehaviour>>;
using AnimationClipOverrideVector = dynamic_array<AnimationClipOverride>;

class RuntimeAnimatorController : public NamedObject
{
    ORVANE_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject, 93, "RuntimeAnimatorController")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    virtual torvik::animation::ControllerConstant* GetAsset() = 0;
    virtual OrvaneEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual const AnimationClipVector& GetAnimationClips() const = 0;
    virtual std::string StringFromID(uint32_t id) const = 0;
    virtual const StateMachineBehaviourVector& GetBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const = 0;
    virtual const AnimationClipOverrideVector* GetAnimationClipOverrideVector() const { return nullptr; }
    // Links the clip list to every clip of GetAnimationClipsToRegister that resolves, once each,
    // replacing the links of the previous run.
    virtual void RegisterAnimationClips();
    virtual AnimationClipVector GetAnimationClipsToRegister() const = 0;

    void MainThreadCleanup() override;
    void ThreadedCleanup() {}
    void NotifyObjectUsers(const MessageIdentifier& message);

    UserList& GetObjectUsers() { return m_ObjectUsers; }
    UserList& GetClipDependencies() { return m_ClipDependencies; }

    // A controller playing only the clip (index 0 of a one-clip list), with the source's value
    // layout and defaults, so bindings and memory made for the source fit it.
    static torvik::animation::ControllerConstant*
    BuildCustomController(AnimationClip& clip, const torvik::animation::ControllerConstant& source,
                          torvik::memory::Allocator& allocator);
    static void DestroyCustomController(torvik::animation::ControllerConstant* controller,
                                        torvik::memory::Allocator& allocator);
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    UserList m_ObjectUsers;
    UserList m_ClipDependencies;
};

void RegisterClass_RuntimeAnimatorController();

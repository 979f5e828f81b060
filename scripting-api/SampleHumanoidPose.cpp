/*
 * Builds a humanoid avatar from the hierarchy under the script's object and uses it to raise one
 * arm. Start runs it as a single sequence: the transforms are collected into a skeleton and a set
 * of names, the names are matched to human bones, the avatar is built from both, and a temporary
 * pose handler reads, edits and writes the pose. A failure along the way returns before the pose
 * is touched. Nothing is kept in the script afterwards.
 */
#include "scripting-api/SampleHumanoidPose.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/AvatarBuilder.h"
#include "scripting-api/Animation/HumanPose.h"
#include "scripting-api/Animation/HumanPoseHandler.h"
#include "scripting-api/Animation/HumanTrait.h"
#include "scripting-api/Debug.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Samples
{
namespace
{
// Every transform of the hierarchy, parents before children, with its local pose as the
// skeleton entry; an explicit stack keeps a deep hierarchy off the call stack.
void CollectHumanoidSkeleton(Transform& root, OrvaneEngine::HumanDescription& description,
                             std::set<std::string>& names)
{
    // Holds the transforms still to be visited. A transform is taken off before its children are
    // put on, which is what places parents before children in the skeleton.
    std::vector<Transform*> stack{&root};
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        const std::string name = transform->GetName();
        names.insert(name);
        // The reference is good only until the skeleton grows again, so the entry is filled in
        // completely within this pass.
        OrvaneEngine::SkeletonBone& bone = description.skeleton.emplace_back();
        bone.name = name;
        const Vector3f position = transform->GetLocalPosition();
        const Quaternionf rotation = transform->GetLocalRotation();
        const Vector3f scale = transform->GetLocalScale();
        bone.position = {position.x, position.y, position.z};
        bone.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
        bone.scale = {scale.x, scale.y, scale.z};
        // Pushed last to first so that the first child comes off the stack first. With children A,
        // B and C, A and everything below it are listed before B.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i));
    }
}
} // namespace

void SampleHumanoidPose::Awake()
{
    // Set in Awake so that the fixed step is in force before Start poses the hierarchy.
    OrvaneEngine::Time::set_captureFramerate(kCaptureFramerate);
}

void SampleHumanoidPose::Start()
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    Transform* root = OrvaneEngine::UI::TransformOf(this);
    if (go == nullptr || root == nullptr)
        return;
    OrvaneEngine::HumanDescription description;
    std::set<std::string> transforms;
    // Has to run before the bone loop, which looks its names up in the set filled here.
    CollectHumanoidSkeleton(*root, description, transforms);
    for (const ScriptRef<MonoString>& humanName : OrvaneEngine::HumanTrait::get_BoneName())
    {
        std::string boneName = humanName->text;
        // remove only moves the kept characters to the front; erase then cuts off the leftover
        // tail.
        boneName.erase(std::remove(boneName.begin(), boneName.end(), ' '), boneName.end());
        // A human bone without a transform of that name is left out of the description; whether
        // the avatar can do without it shows in the validity check after the build.
        if (transforms.count(boneName) == 0)
            continue;
        OrvaneEngine::HumanBone& bone = description.human.emplace_back();
        bone.set_boneName(boneName);
        bone.set_humanName(humanName->text);
        // The bone takes the default muscle range, so no limits of its own are needed here.
        bone.limit.set_useDefaultValues(true);
    }
    // The usual twist and stretch settings of a humanoid.
    description.set_upperArmTwist(0.5f);
    description.set_lowerArmTwist(0.5f);
    description.set_upperLegTwist(0.5f);
    description.set_lowerLegTwist(0.5f);
    description.set_armStretch(0.05f);
    description.set_legStretch(0.05f);

    OrvaneEngine::Avatar* avatar =
        OrvaneEngine::AvatarBuilder::BuildHumanAvatar(OrvaneEngine::FaceOf<OrvaneEngine::GameObjectRef>(go), description);
    // The null test comes first because the other two use the avatar. An avatar that is valid but
    // not human is refused as well, since the pose handler works on human muscles.
    if (avatar == nullptr || !avatar->get_isValid() || !avatar->get_isHuman())
    {
        OrvaneEngine::Debug::LogWarning("SampleHumanoidPose: the avatar is not valid");
        return;
    }
    ScriptRef<OrvaneEngine::HumanPoseHandler> handler =
        Scripting::New<OrvaneEngine::HumanPoseHandler>(avatar, OrvaneEngine::ScriptTransformOf(root));
    OrvaneEngine::HumanPose pose;
    // The whole pose is read first so that changing two muscles leaves the body position and the
    // other muscles as they were when it is written back.
    handler->GetHumanPose(pose);
    (*pose.muscles)[kArmDownUp] = kArmDownUpValue;
    (*pose.muscles)[kArmFrontBack] = kArmFrontBackValue;
    handler->SetHumanPose(pose);
    // The handler is needed for this one edit only, so it is released at once; the pose stays in
    // the transforms.
    handler->Dispose();
    OrvaneEngine::Debug::Log("SampleHumanoidPose: the left arm is raised");
}

MonoClass* RegisterSampleHumanoidPose(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleHumanoidPose")
        .Parent(monoBehaviour)
        .CppType<SampleHumanoidPose>()
        .Method<&SampleHumanoidPose::Awake>("Awake")
        .Method<&SampleHumanoidPose::Start>("Start");
}
} // namespace Samples

/*
 * Answers script questions about human muscles and bones by forwarding them to the native
 * ::HumanTrait. It holds no state of its own; what it adds is turning name lists into script
 * strings, testing the avatar reference and binding the calls. Muscle and bone indices are passed
 * on as received.
 */
#include "scripting-api/Animation/HumanTrait.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

#include <string>

namespace OrvaneEngine
{
namespace
{
// Order is kept, so entry n of the result names the same muscle or bone as entry n of the native
// list.
std::vector<ScriptRef<MonoString>> ScriptStringsOf(const std::vector<std::string>& texts)
{
    std::vector<ScriptRef<MonoString>> strings;
    strings.reserve(texts.size());
    for (const std::string& text : texts)
        strings.emplace_back(scripting_string_new(text));
    return strings;
}
} // namespace

int HumanTrait::get_MuscleCount()
{
    // HumanPose::Init sizes and checks its muscle array against this number, so it also sets the
    // length of the buffers given to the pose handler.
    return ::HumanTrait::kMuscleCount;
}

std::vector<ScriptRef<MonoString>> HumanTrait::get_MuscleName()
{
    return ScriptStringsOf(::HumanTrait::GetMuscleName());
}

int HumanTrait::get_BoneCount()
{
    return ::HumanTrait::kBoneCount;
}

std::vector<ScriptRef<MonoString>> HumanTrait::get_BoneName()
{
    return ScriptStringsOf(::HumanTrait::GetBoneName());
}

int HumanTrait::MuscleFromBone(int i, int dofIndex)
{
    return ::HumanTrait::MuscleFromBone(i, dofIndex);
}

int HumanTrait::BoneFromMuscle(int i)
{
    return ::HumanTrait::BoneFromMuscle(i);
}

bool HumanTrait::RequiredBone(int i)
{
    return ::HumanTrait::RequiredBone(i);
}

int HumanTrait::get_RequiredBoneCount()
{
    return ::HumanTrait::RequiredBoneCount();
}

bool HumanTrait::HasCollider(Avatar* avatar, int i)
{
    // The test has to precede avatar->Native(), which is a member call and needs an object.
    if (avatar == nullptr)
        ObjectRefBase::RaiseNullReference();
    return ::HumanTrait::HasCollider(avatar->Native(), i);
}

float HumanTrait::GetMuscleDefaultMin(int i)
{
    return ::HumanTrait::GetMuscleDefaultMin(i);
}

float HumanTrait::GetMuscleDefaultMax(int i)
{
    return ::HumanTrait::GetMuscleDefaultMax(i);
}

int HumanTrait::GetParentBone(int i)
{
    return ::HumanTrait::GetParent(i);
}

void HumanTrait::Register()
{
    EngineClassBuilder("OrvaneEngine", "HumanTrait").Parent(mono_orvane_defaults().objectClass).Sealed();
    // The entries are bound as static, so none takes a script instance. The quoted strings are the
    // script-side names and do not follow a renamed C++ method by themselves.
    InternalCallBinder<Object*>("OrvaneEngine.HumanTrait")
        .Static<&HumanTrait::get_MuscleCount>("get_MuscleCount")
        .Static<&HumanTrait::get_MuscleName>("get_MuscleName")
        .Static<&HumanTrait::get_BoneCount>("get_BoneCount")
        .Static<&HumanTrait::get_BoneName>("get_BoneName")
        .Static<&HumanTrait::MuscleFromBone>("MuscleFromBone")
        .Static<&HumanTrait::BoneFromMuscle>("BoneFromMuscle")
        .Static<&HumanTrait::RequiredBone>("RequiredBone")
        .Static<&HumanTrait::get_RequiredBoneCount>("get_RequiredBoneCount")
        .Static<&HumanTrait::HasCollider>("HasCollider")
        .Static<&HumanTrait::GetMuscleDefaultMin>("GetMuscleDefaultMin")
        .Static<&HumanTrait::GetMuscleDefaultMax>("GetMuscleDefaultMax")
        .Static<&HumanTrait::GetParentBone>("GetParentBone");
}
} // namespace OrvaneEngine

/*
 * Resolves the clip behind a clip record on demand, from a stored instance ID to the native object
 * and on to its script object, and exposes that lookup to scripts.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimatorInfo.h"

namespace OrvaneEngine
{
namespace
{
AnimationClip* AnimatorClipInfo_ClipInstanceToScriptingObject(int instanceID)
{
    return AnimationClip::From(dynamic_object_cast<::AnimationClip>(InstanceIDToObject(instanceID)));
}
} // namespace

AnimationClip* AnimatorClipInfo::get_clip() const
{
    // An ID of 0 means no clip, so it returns null without any lookup.
    return m_ClipInstanceID == 0 ? nullptr : AnimatorClipInfo_ClipInstanceToScriptingObject(m_ClipInstanceID);
}

void RegisterAnimatorClipInfoCalls()
{
    InternalCallBinder<AnimatorClipInfo*>("OrvaneEngine.AnimatorClipInfo")
        .Static<&AnimatorClipInfo_ClipInstanceToScriptingObject>("ClipInstanceToScriptingObject");
}
} // namespace OrvaneEngine

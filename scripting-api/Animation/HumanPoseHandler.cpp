/*
 * Lets a script read and write a humanoid pose on a transform hierarchy through a native handler
 * that the script object owns by way of m_Ptr. The constructor checks its arguments and then
 * creates the handler; reads and writes first run Init on the pose and then go to the native side.
 * The same internal functions serve the C++ methods and the runtime's bindings. When m_Ptr is 0,
 * reads and writes log a warning instead of throwing.
 */
#include "scripting-api/Animation/HumanPoseHandler.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanPoseHandler.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/HumanPose.h"
#include "scripting-api/Debug.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
namespace
{
::HumanPoseHandler* NativeHandlerOf(HumanPoseHandler* self)
{
    return self != nullptr ? reinterpret_cast<::HumanPoseHandler*>(self->m_Ptr) : nullptr;
}

// ---- internal calls ----

void HumanPoseHandler_Internal_HumanPoseHandler(HumanPoseHandler* self, Avatar* avatar, Object* root)
{
    // The cast to Transform is unchecked, so root has to wrap a transform; the constructor meets
    // this by taking a TransformRef.
    auto& transform = static_cast<::Transform&>(ObjectRefBase::NativeObjectOrRaise(root));
    // An object of another class than an avatar gives no handler.
    auto* asset = dynamic_object_cast<::Avatar>(&ObjectRefBase::NativeObjectOrRaise(avatar));
    // The handler is allocated under kMemAnimation, the same label that Dispose names when it
    // deletes it.
    self->m_Ptr = asset != nullptr
                      ? reinterpret_cast<intptr_t>(ORVANE_NEW(::HumanPoseHandler, kMemAnimation)(*asset, transform))
                      : 0;
}

void HumanPoseHandler_Dispose(HumanPoseHandler* self)
{
    if (::HumanPoseHandler* handler = NativeHandlerOf(self))
        ORVANE_DELETE(handler, kMemAnimation);
    // With the pointer cleared, a second Dispose, or the destructor after a Dispose, finds nothing
    // left to delete.
    self->m_Ptr = 0;
}

bool HumanPoseHandler_Internal_GetHumanPose(HumanPoseHandler* self, Vector3& bodyPosition, Quaternion& bodyRotation,
                                            std::vector<float>& muscles)
{
    ::HumanPoseHandler* handler = NativeHandlerOf(self);
    if (handler == nullptr)
        return false;
    // Position and rotation go through local copies and reach the caller only on success. The
    // muscles are handed over as the caller's own buffer, which must already hold the full muscle
    // count.
    Vector3f position = ToNative(bodyPosition);
    Quaternionf rotation = ToNative(bodyRotation);
    if (!handler->GetHumanPose(position, rotation, muscles.data()))
        return false;
    bodyPosition = ToScript(position);
    bodyRotation = ToScript(rotation);
    return true;
}

bool HumanPoseHandler_Internal_SetHumanPose(HumanPoseHandler* self, const Vector3& bodyPosition,
                                            const Quaternion& bodyRotation, const std::vector<float>& muscles)
{
    ::HumanPoseHandler* handler = NativeHandlerOf(self);
    if (handler == nullptr)
        return false;
    // data() carries no length, so the vector must already have the full muscle count; the public
    // SetHumanPose ensures that through Init.
    return handler->SetHumanPose(ToNative(bodyPosition), ToNative(bodyRotation), muscles.data());
}
} // namespace

HumanPoseHandler::HumanPoseHandler(Avatar* avatar, const TransformRef& root)
{
    if (!root)
        throw System::ArgumentNullException("root");
    // The alive test comes before get_isValid and get_isHuman, so a destroyed avatar is reported
    // as a missing argument and does not reach those calls.
    if (avatar == nullptr || !ObjectRefBase::IsNativeObjectAlive(avatar))
        throw System::ArgumentNullException("avatar");
    if (!avatar->get_isValid())
        throw System::ArgumentException("HumanPoseHandler avatar is invalid");
    if (!avatar->get_isHuman())
        throw System::ArgumentException("HumanPoseHandler avatar is not human");
    HumanPoseHandler_Internal_HumanPoseHandler(this, avatar, root.GetWrapper());
}

HumanPoseHandler::~HumanPoseHandler()
{
    // A handler nobody disposed must not keep its avatar's user list entry or its poses.
    HumanPoseHandler_Dispose(this);
}

void HumanPoseHandler::Dispose()
{
    HumanPoseHandler_Dispose(this);
}

void HumanPoseHandler::GetHumanPose(HumanPose& humanPose)
{
    // Init has to come first: it gives muscles a value, and dereferencing an empty optional is
    // undefined behaviour.
    humanPose.Init();
    // False covers both a missing handler and a refusal by the native one, so the same warning
    // text appears for either.
    if (!HumanPoseHandler_Internal_GetHumanPose(this, humanPose.bodyPosition, humanPose.bodyRotation,
                                                *humanPose.muscles))
        Debug::LogWarning("HumanPoseHandler is null");
}

void HumanPoseHandler::SetHumanPose(HumanPose& humanPose)
{
    // Init may fill in the muscles and the rotation, which is why the pose is not const: a fresh
    // one goes back to the caller with zeroed muscles.
    humanPose.Init();
    if (!HumanPoseHandler_Internal_SetHumanPose(this, humanPose.bodyPosition, humanPose.bodyRotation,
                                                *humanPose.muscles))
        Debug::LogWarning("HumanPoseHandler is null");
}

void HumanPoseHandler::Register()
{
    EngineClassBuilder("OrvaneEngine", "HumanPoseHandler")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<HumanPoseHandler>();
    InternalCallBinder<HumanPoseHandler*>("OrvaneEngine.HumanPoseHandler")
        .Instance<&HumanPoseHandler_Internal_HumanPoseHandler>("Internal_HumanPoseHandler")
        .Instance<&HumanPoseHandler_Dispose>("Dispose")
        .Instance<&HumanPoseHandler_Internal_GetHumanPose>("INTERNAL_CALL_Internal_GetHumanPose")
        .Instance<&HumanPoseHandler_Internal_SetHumanPose>("INTERNAL_CALL_Internal_SetHumanPose");
}
} // namespace OrvaneEngine

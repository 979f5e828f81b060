/*
 * Turns a stored instance ID into its managed wrapper by one of two routes, chosen by the
 * threaded-serialization flag.
 */
#include "Runtime/Scripting/Serialization/TransferPPtrToMonoObject.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

ScriptingObjectPtr TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags)
{
    if ((flags & kThreadedSerialization) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    // Tested before the lock, so an empty reference never waits for other threads that are
    // creating objects.
    if (instanceID == 0)
        return nullptr;
    // The lock covers just the table lookup and is released again before the preallocation below
    // is called.
    LockObjectCreation();
    Object* object = Object::IDToPointer(instanceID);
    UnlockObjectCreation();
    if (object == nullptr)
        object = PreallocateObjectFromPersistentManager(instanceID, true);
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, ScriptingClassPtr, void*, TransferInstructionFlags flags)
{
    return TransferPPtrToMonoObjectUnChecked(instanceID, flags);
}

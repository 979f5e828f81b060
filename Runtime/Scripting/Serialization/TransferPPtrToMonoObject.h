#pragma once
// The managed object that a stored engine-object reference denotes.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

// Null for ID 0 and for an object that does not exist. Off the loading thread the object is
// looked up (and loaded when needed); with the threaded-loading flag it is found in the
// object table under the creation lock, or else preallocated, and never loaded here. The
// class and the null-wrapper data take no part.
ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, ScriptingClassPtr klass, void* nullWrapperData,
                                            TransferInstructionFlags flags);
ScriptingObjectPtr TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags);

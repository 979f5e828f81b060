#pragma once
// The toolkit internal calls share: the engine fields of a managed wrapper, default
// construction with logging, element access of object and string arrays, the generic list
// class, field helpers and UTF-16 text helpers.
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>

namespace Scripting
{
// A new wrapper of the managed class bound to the class ID; null when none is bound.
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);
inline ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr)
{
    return nullptr;
}

// Runs the object's parameterless constructor; an exception it raises is logged.
void RuntimeObjectInitLogException(ScriptingObjectPtr object);

// Elements of object and string arrays: 8-byte reference slots, no bounds test. The setters
// store a counted reference; the slot addresses are for reading.
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, intptr_t index, ScriptingObjectPtr object);
void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, intptr_t index, ScriptingStringPtr string);
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, intptr_t index);
ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, intptr_t index);
ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, intptr_t index);
ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, intptr_t index);

// The core library's "List`1" (not a class derived from it).
bool IsSystemCollectionsGenericList(ScriptingClassPtr klass);
// The list's element array field (its second declared field); null for any other class.
ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass);
inline bool IsFieldFlagsPublic(uint32_t flags)
{
    return (flags & 0xF) == 6;
}
std::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field);
} // namespace Scripting

intptr_t mono_array_length_safe(ScriptingArrayPtr array);
inline bool IsMonoFieldPublic(uint32_t flags)
{
    return Scripting::IsFieldFlagsPublic(flags);
}
// The class of a field's type.
ScriptingClassPtr FieldTypeOf(ScriptingFieldPtr field);

// A managed string from NUL-terminated UTF-16 text; an empty string when the runtime refuses it.
ScriptingStringPtr MonoStringNewUTF16(const uint16_t* text);
bool IsUtf16InAsciiRange(const uint16_t* units, int count);
// Copies units into bytes while each is below 128; false at the first that is not (the bytes
// before it are written).
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count);

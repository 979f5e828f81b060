/*
 * Gives the engine low-level access to managed data: wrapper fields, reference array elements,
 * class and field queries, and UTF-16 text. Wrapper access goes through the atomic fields of the
 * managed object base and tolerates a null wrapper. Array access goes through one helper that
 * computes the slot address, and the setters add the garbage collector's write barrier.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"

#include <cstring>

namespace
{
constexpr int kScriptingReferenceSlotSize = static_cast<int>(sizeof(void*));

// The element size is that of a pointer, so this suits arrays of references and not arrays of
// value types.
void** ScriptingReferenceSlot(ScriptingArrayPtr array, intptr_t index)
{
    return reinterpret_cast<void**>(scripting_array_element_ptr(array, index, kScriptingReferenceSlotSize));
}
} // namespace

namespace Scripting
{
// ---- Wrappers ----

int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    // A null wrapper reads as 0, the same as one whose native object is gone. Relaxed order is
    // enough to read the number by itself, but it does not order access to other data.
    return wrapper != nullptr
               ? static_cast<OrvaneEngine::Object*>(wrapper)->m_InstanceID.load(std::memory_order_relaxed)
               : 0;
}

void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper != nullptr)
        static_cast<OrvaneEngine::Object*>(wrapper)->m_InstanceID = instanceID;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* pointer)
{
    // Plain assignment to an atomic is a sequentially consistent store. It pairs with the acquire
    // load in GetCachedPtrFromScriptingWrapper, so a thread that reads this pointer also sees what
    // was written before it was stored.
    if (wrapper != nullptr)
        static_cast<OrvaneEngine::Object*>(wrapper)->m_CachedPtr = pointer;
}

void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<OrvaneEngine::Object*>(wrapper)->m_CachedPtr.load(std::memory_order_acquire)
                              : nullptr;
}

ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID)
{
    return MonoInstantiateScriptingWrapperForClassID(classID);
}

void RuntimeObjectInitLogException(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    // The constructor's exception is caught in the local and logged, so the caller is not told
    // that it failed and the object remains as the constructor left it.
    if (exception != nullptr)
        LogException(exception, 0, std::string());
}

// ---- Array elements ----

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, intptr_t index, ScriptingObjectPtr object)
{
    // The store goes through the write barrier so that the collector learns of the new reference.
    // A plain pointer write could leave it unaware that the array refers to the object.
    mono_gc_wbarrier_set_arrayref(array, ScriptingReferenceSlot(array, index), object);
}

void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, intptr_t index, ScriptingStringPtr string)
{
    mono_gc_wbarrier_set_arrayref(array, ScriptingReferenceSlot(array, index), static_cast<MonoObject*>(string));
}

ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, intptr_t index)
{
    // Returns the address of the element, not the reference in it. Writing through this address
    // bypasses the write barrier that the setters use.
    return reinterpret_cast<ScriptingObjectPtr*>(ScriptingReferenceSlot(array, index));
}

ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, intptr_t index)
{
    return reinterpret_cast<ScriptingStringPtr*>(ScriptingReferenceSlot(array, index));
}

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, intptr_t index)
{
    return *GetScriptingArrayObjectElementImpl(array, index);
}

ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, intptr_t index)
{
    return *GetScriptingArrayStringElementImpl(array, index);
}

// ---- Classes and fields ----

bool IsSystemCollectionsGenericList(ScriptingClassPtr klass)
{
    const char* name = scripting_class_get_name(klass);
    // The suffix `1 is the runtime's mark for one type parameter. Comparing the image with the
    // core library keeps out a class of the same name from another assembly.
    return name != nullptr && std::strcmp(name, "List`1") == 0 &&
           scripting_class_get_image(klass) == scripting_get_corlib();
}

ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass)
{
    if (!IsSystemCollectionsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    // Each call moves the iterator on by one field. The first field is discarded and the second
    // returned, so the result depends on the order in which the runtime lists the fields of
    // List`1.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

std::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field)
{
    char* typeName = scripting_type_get_name(scripting_field_get_type(field));
    const char* fieldName = scripting_field_get_name(field);
    const char* className = scripting_class_get_name(scripting_field_get_parent(field));
    std::string message =
        Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
               fieldName != nullptr ? fieldName : "", className != nullptr ? className : "");
    // The type name is a buffer that the caller must free. This happens after Format has copied it
    // into the message; the field and class names are not freed.
    scripting_free(typeName);
    return message;
}
} // namespace Scripting

intptr_t mono_array_length_safe(ScriptingArrayPtr array)
{
    return scripting_array_length_safe(array);
}

ScriptingClassPtr FieldTypeOf(ScriptingFieldPtr field)
{
    return scripting_class_from_type(scripting_field_get_type(field));
}

// ---- UTF-16 text ----

ScriptingStringPtr MonoStringNewUTF16(const uint16_t* text)
{
    ScriptingStringPtr string = mono_string_from_utf16(text);
    // A null result from the runtime is replaced by a new empty string.
    return string != nullptr ? string : scripting_string_new("");
}

// The highest unit accepted is 127. A count of 0 gives true without reading the text.
bool IsUtf16InAsciiRange(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Tests and copies in a single pass, so a false result can leave part of the text behind: for
// units 97, 98, 233 it writes "ab" and then returns false. The destination needs room for count
// characters, and no terminator is added.
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

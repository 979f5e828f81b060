#pragma once
// The command functions of script-field serialization, one family per field kind, each a
// template over the transfer function, and the queue builder that chooses them. Included
// only by the source that instantiates them for the six transfer functions: the functions
// know their transfer's type statically and the queue holds plain function pointers.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/JSONSerialize/MonoPPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Serialization/FieldSelection.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "Runtime/Scripting/Serialization/TransferPPtrToMonoObject.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class JSONRead;
class JSONWrite;

namespace ManagedFieldSerialization
{
// Type names built at queue-building time live as long as the process (queues are shared).
const char* InternString(const std::string& text);

template<class TF>
constexpr bool kIsProxy = std::is_same_v<TF, ProxyTransfer>;
template<class TF>
constexpr bool kIsSafe = std::is_same_v<TF, SafeBinaryRead>;
template<class TF>
constexpr bool kIsRemap = std::is_same_v<TF, RemapPPtrTransfer>;
template<class TF>
constexpr bool kIsStreamedRead =
    std::is_same_v<TF, StreamedBinaryRead<false>> || std::is_same_v<TF, StreamedBinaryRead<true>>;
template<class TF>
constexpr bool kIsWrite = std::is_same_v<TF, StreamedBinaryWrite<false>>;
template<class TF>
constexpr bool kIsJSONRead = std::is_same_v<TF, JSONRead>;
template<class TF>
constexpr bool kIsJSONWrite = std::is_same_v<TF, JSONWrite>;
template<class TF>
constexpr bool kIsJSON = kIsJSONRead<TF> || kIsJSONWrite<TF>;
template<class TF>
constexpr bool kIsReading = kIsStreamedRead<TF> || kIsSafe<TF> || kIsJSONRead<TF>;
// The transfers that take their values from the object.
template<class TF>
constexpr bool kIsWriting = kIsWrite<TF> || kIsJSONWrite<TF>;

template<class TF>
TF& TransferOf(RuntimeSerializationCommandInfo& state)
{
    return *static_cast<TF*>(state.transfer);
}

inline char* FieldAddressOf(const SerializationCommandArguments& arguments,
                            const RuntimeSerializationCommandInfo& state)
{
    return state.object.data != nullptr ? state.object.FieldAddress(arguments.staticTransferFieldInfo.fieldOffset)
                                        : nullptr;
}

inline MonoObject* OwnerObject(const GeneralMonoObject& object)
{
    return object.isReferenceObject ? static_cast<MonoObject*>(object.data) : nullptr;
}

// One value under its field name and type name; the type-tree generator records the field's
// own address so that the node's offset in the object is known.
template<class TF, class T>
void TransferNamedValue(TF& transfer, T& value, char* address, const char* name, const char* typeName,
                        TransferMetaFlags flags)
{
    if constexpr (kIsProxy<TF>)
    {
        transfer.BeginTransfer(name, typeName, address != nullptr ? address : reinterpret_cast<char*>(&value), flags);
        SerializeTraits<T>::Transfer(value, transfer);
        transfer.EndTransfer();
    }
    else
        transfer.TransferWithTypeString(value, name, typeName, flags);
}

// A managed array of the element class with count elements, or the given one when its length
// already is count.
inline ScriptingArrayPtr ArrayOfLength(ScriptingArrayPtr current, ScriptingClassPtr elementClass, int64_t count)
{
    if (current != nullptr && int64_t(current->length) == count)
        return current;
    return mono_array_new(mono_domain_get(), elementClass, uintptr_t(count));
}

inline char* ElementAddress(ScriptingArrayPtr array, int64_t index)
{
    return reinterpret_cast<char*>(array->data.get()) + index * int64_t(array->elementSize);
}

// The class of an array's elements, as its array class names it; null for no array.
inline ScriptingClassPtr ElementClassOfArray(ScriptingArrayPtr array)
{
    ScriptingClassPtr arrayClass = array != nullptr ? mono_object_get_class(array) : nullptr;
    return arrayClass != nullptr ? arrayClass->elementClass : nullptr;
}

// Whether the roads that take a collection's elements as strings, references, wrappers or
// nested objects of elementClass may take them from this array: its elements are of that class
// or, for a class of references, of one derived from it (each element then is one). A field
// that holds another array (a type mix-up in code) has slots of another size or kind, which
// would be read as references or objects they are not.
inline bool ArrayHoldsElementsOf(ScriptingArrayPtr array, ScriptingClassPtr elementClass)
{
    ScriptingClassPtr held = ElementClassOfArray(array);
    if (held == nullptr || elementClass == nullptr)
        return false;
    if (held == elementClass)
        return true;
    return array->holdsReferences && !mono_class_is_valuetype(elementClass) &&
           mono_class_is_subclass_of(held, elementClass, false);
}

// The collection's array as those roads may use it under TF: a read fills in place only an
// array of exactly the element class (what it would make itself, so that everything it stores
// is of the array's type); a write or a remap takes its elements from any array that holds
// them. Any other array counts as none: a read makes a new one, a write writes no elements.
template<class TF>
bool KeepArrayOnlyForItsElements(ArrayInfo& arrayInfo, ScriptingClassPtr elementClass)
{
    if (arrayInfo.array == nullptr)
        return true;
    const bool usable = kIsReading<TF> ? ElementClassOfArray(arrayInfo.array) == elementClass
                                       : ArrayHoldsElementsOf(arrayInfo.array, elementClass);
    if (!usable)
        arrayInfo = ArrayInfo{};
    return usable;
}

// The managed object of a stored reference, when it is of the field's class: a reference to
// an object of another class is read as null rather than handed to script code as the wrong type.
inline MonoObject* ManagedObjectForReference(int instanceID, ScriptingClassPtr klass, TransferInstructionFlags flags)
{
    MonoObject* wrapper = TransferPPtrToMonoObject(instanceID, klass, nullptr, flags);
    if (wrapper != nullptr && klass != nullptr &&
        !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return wrapper;
}

inline int InstanceIDOfManaged(MonoObject* object)
{
    return object != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(object) : 0;
}

// ---- Values ----

// Moves one value of native type T at the field's address; Bool stores a read byte as
// a C++ bool (0 or 1), never as the raw byte.
template<class TF, class T, bool kAlign, bool kBool = false>
void Transfer_Builtin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    if constexpr (kIsRemap<TF>)
        return;
    else
    {
        TF& transfer = TransferOf<TF>(state);
        const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
        char* address = FieldAddressOf(arguments, state);
        T value{};
        // A streamed read overwrites the whole value; the others start from the field's.
        if (address != nullptr && !kIsStreamedRead<TF>)
        {
            // A managed bool is a byte that may hold any value: true when nonzero.
            if constexpr (std::is_same_v<T, bool>)
                value = *reinterpret_cast<const uint8_t*>(address) != 0;
            else
                std::memcpy(static_cast<void*>(&value), address, sizeof(T));
        }
        TransferNamedValue(transfer, value, address, info.fieldName, SerializeTraits<T>::GetTypeString(&value),
                           info.metaFlags);
        if constexpr (kIsReading<TF>)
            if (address != nullptr && transfer.DidReadLastProperty())
            {
                if constexpr (kBool)
                    *reinterpret_cast<bool*>(address) = value != 0;
                else
                    std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
            }
        if constexpr (kAlign)
            transfer.Align();
    }
}

// The streamed transfers move a collection of primitive values as one block between the
// stream and the managed array (reused when the count is unchanged).
template<class TF, class T, bool kBool>
[[gnu::always_inline]] inline void StreamPrimitiveArrayAsBlock(TF& transfer, ArrayInfo& arrayInfo,
                                                               ScriptingClassPtr elementClass)
{
    if constexpr (kIsWrite<TF>)
    {
        int32_t count = int32_t(arrayInfo.array != nullptr && arrayInfo.count > 0 ? arrayInfo.count : 0);
        transfer.TransferBasicData(count);
        if (count > 0)
            transfer.GetCachedWriter().Write(arrayInfo.array->data.get(), size_t(count) * sizeof(T));
    }
    else
    {
        int32_t count = 0;
        transfer.TransferBasicData(count);
        CachedReader& reader = transfer.GetCachedReader();
        if (!reader.CheckCount(count, sizeof(T)))
            count = 0;
        ScriptingArrayPtr array = ArrayOfLength(arrayInfo.array, elementClass, count);
        if (array == nullptr || array->elementSize != int(sizeof(T)))
            return;
        auto* elements = reinterpret_cast<T*>(array->data.get());
        if (count > 0)
            reader.Read(elements, size_t(count) * sizeof(T));
        for (int32_t i = 0; i < count; ++i)
        {
            if constexpr (kBool)
                reinterpret_cast<uint8_t*>(elements)[i] = reinterpret_cast<uint8_t*>(elements)[i] != 0;
            else if constexpr (TF::IsSwapping())
                SwapEndianBytes(elements[i]);
        }
        arrayInfo.array = array;
        arrayInfo.count = count;
    }
}

// The element function: the whole collection through a native vector of T.
template<class TF, class T, bool kAlign, bool kBool = false>
void Transfer_BuiltinArray(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    if constexpr (kIsRemap<TF>)
        return;
    else
    {
        TF& transfer = TransferOf<TF>(state);
        const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
        ArrayInfo& arrayInfo = *state.arrayInfo;
        if constexpr ((kIsWrite<TF> || kIsStreamedRead<TF>)&&SerializeTraits<T>::IsBasicType())
            if (arrayInfo.array == nullptr || arrayInfo.array->elementSize == int(sizeof(T)))
            {
                StreamPrimitiveArrayAsBlock<TF, T, kBool>(transfer, arrayInfo, info.classToTransfer);
                if constexpr (kAlign)
                    transfer.Align();
                return;
            }
        std::vector<T> buffer;
        if constexpr (kIsProxy<TF> && std::is_same_v<T, unsigned char>)
        {
            // A byte vector pads after its elements inside its own node as well: its "Array"
            // is marked aligned besides the vector itself.
            transfer.BeginTransfer(info.fieldName, "vector", nullptr, info.metaFlags);
            transfer.TransferSTLStyleArray(buffer);
            transfer.Align();
            transfer.EndTransfer();
            transfer.Align();
            return;
        }
        // Only an array of this element size is written from: its elements are copied out at
        // that size. A field holding another one (a type mix-up in code) writes no elements.
        if constexpr (kIsWriting<TF>)
            if (arrayInfo.array != nullptr && arrayInfo.count > 0 && arrayInfo.array->elementSize == int(sizeof(T)))
            {
                buffer.resize(size_t(arrayInfo.count));
                for (int64_t i = 0; i < arrayInfo.count; ++i)
                    std::memcpy(static_cast<void*>(&buffer[size_t(i)]), ElementAddress(arrayInfo.array, i), sizeof(T));
            }
        transfer.Transfer(buffer, info.fieldName, info.metaFlags);
        if constexpr (kAlign)
            transfer.Align();
        if constexpr (kIsReading<TF>)
        {
            if (!transfer.DidReadLastProperty())
                return;
            // Only an array of this element size is reused: the values are copied in at that size.
            ScriptingArrayPtr held = arrayInfo.array != nullptr && arrayInfo.array->elementSize == int(sizeof(T))
                                         ? arrayInfo.array
                                         : nullptr;
            ScriptingArrayPtr array = ArrayOfLength(held, info.classToTransfer, int64_t(buffer.size()));
            if (array == nullptr || array->elementSize != int(sizeof(T)))
                return;
            for (size_t i = 0; i < buffer.size(); ++i)
            {
                char* element = ElementAddress(array, int64_t(i));
                if constexpr (kBool)
                    *reinterpret_cast<bool*>(element) = buffer[i] != 0;
                else
                    std::memcpy(element, static_cast<const void*>(&buffer[i]), sizeof(T));
            }
            arrayInfo.array = array;
            arrayInfo.count = int64_t(buffer.size());
        }
    }
}

// ---- Strings ----

template<class TF>
void Transfer_String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    if constexpr (kIsRemap<TF>)
        return;
    else
    {
        TF& transfer = TransferOf<TF>(state);
        const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
        char* address = FieldAddressOf(arguments, state);
        std::string text;
        if constexpr (kIsWriting<TF>)
            if (address != nullptr)
                if (auto* string = *reinterpret_cast<MonoString**>(address))
                    text = string->text;
        TransferNamedValue(transfer, text, address, info.fieldName, "string", info.metaFlags);
        if constexpr (kIsReading<TF>)
            if (address != nullptr && transfer.DidReadLastProperty())
                mono_gc_wbarrier_set_field(OwnerObject(state.object), address,
                                           mono_string_new_len(mono_domain_get(), text.data(), text.size()));
    }
}

template<class TF>
void Transfer_StringArray(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    if constexpr (kIsRemap<TF>)
        return;
    else
    {
        TF& transfer = TransferOf<TF>(state);
        const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
        ArrayInfo& arrayInfo = *state.arrayInfo;
        KeepArrayOnlyForItsElements<TF>(arrayInfo, info.classToTransfer);
        std::vector<std::string> buffer;
        if constexpr (kIsWriting<TF>)
            if (arrayInfo.array != nullptr && arrayInfo.count > 0)
            {
                buffer.resize(size_t(arrayInfo.count));
                for (int64_t i = 0; i < arrayInfo.count; ++i)
                    if (auto* string = *reinterpret_cast<MonoString**>(ElementAddress(arrayInfo.array, i)))
                        buffer[size_t(i)] = string->text;
            }
        transfer.Transfer(buffer, info.fieldName, info.metaFlags);
        if constexpr (kIsReading<TF>)
        {
            if (!transfer.DidReadLastProperty())
                return;
            ScriptingArrayPtr array = ArrayOfLength(arrayInfo.array, info.classToTransfer, int64_t(buffer.size()));
            if (array == nullptr)
                return;
            for (size_t i = 0; i < buffer.size(); ++i)
                mono_gc_wbarrier_set_arrayref(
                    array, ElementAddress(array, int64_t(i)),
                    mono_string_new_len(mono_domain_get(), buffer[i].data(), buffer[i].size()));
            arrayInfo.array = array;
            arrayInfo.count = int64_t(buffer.size());
        }
    }
}

// ---- Engine-object references ----

template<class TF>
void Transfer_OrvaneEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    char* address = FieldAddressOf(arguments, state);
    auto** slot = reinterpret_cast<MonoObject**>(address);
    if constexpr (kIsJSON<TF>)
    {
        // Read into a reference that starts at none: a member without "m_FileID" clears it.
        MonoPPtr reference;
        if constexpr (kIsJSONWrite<TF>)
            reference.SetInstanceID(slot != nullptr ? InstanceIDOfManaged(*slot) : 0);
        TransferNamedValue(transfer, reference, address, info.fieldName, arguments.elementClassName, info.metaFlags);
        if constexpr (kIsJSONRead<TF>)
            if (slot != nullptr && transfer.DidReadLastProperty())
                mono_gc_wbarrier_set_field(
                    OwnerObject(state.object), address,
                    ManagedObjectForReference(reference.GetInstanceID(), info.classToTransfer, transfer.GetFlags()));
        return;
    }
    PPtr<Object> reference;
    reference.SetInstanceID(slot != nullptr ? InstanceIDOfManaged(*slot) : 0);
    if constexpr (kIsRemap<TF>)
    {
        transfer.Transfer(reference, info.fieldName, info.metaFlags);
        if (slot != nullptr)
            mono_gc_wbarrier_set_field(
                OwnerObject(state.object), address,
                ManagedObjectForReference(reference.GetInstanceID(), info.classToTransfer, transfer.GetFlags()));
    }
    else
    {
        TransferNamedValue(transfer, reference, address, info.fieldName, arguments.elementClassName, info.metaFlags);
        if constexpr (kIsReading<TF>)
            if (slot != nullptr && transfer.DidReadLastProperty())
                mono_gc_wbarrier_set_field(
                    OwnerObject(state.object), address,
                    ManagedObjectForReference(reference.GetInstanceID(), info.classToTransfer, transfer.GetFlags()));
    }
}

template<class TF>
void Transfer_OrvaneEngineObjectArray(const SerializationCommandArguments& arguments,
                                      RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    ArrayInfo& arrayInfo = *state.arrayInfo;
    // A remap leaves an array of other elements as it is: it changes references, not types.
    if (!KeepArrayOnlyForItsElements<TF>(arrayInfo, info.classToTransfer) && kIsRemap<TF>)
        return;
    std::vector<std::conditional_t<kIsJSON<TF>, MonoPPtr, PPtr<Object>>> buffer;
    if constexpr (kIsWriting<TF> || kIsRemap<TF>)
        if (arrayInfo.array != nullptr && arrayInfo.count > 0)
        {
            buffer.resize(size_t(arrayInfo.count));
            for (int64_t i = 0; i < arrayInfo.count; ++i)
                buffer[size_t(i)].SetInstanceID(
                    InstanceIDOfManaged(*reinterpret_cast<MonoObject**>(ElementAddress(arrayInfo.array, i))));
        }
    if constexpr (kIsProxy<TF>)
    {
        // The element node names the element class, as a single reference field does.
        transfer.BeginTransfer(info.fieldName, "vector", nullptr, info.metaFlags);
        int size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        PPtr<Object> element;
        TransferNamedValue(transfer, element, nullptr, "data", arguments.elementClassName, 0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else
    {
        transfer.Transfer(buffer, info.fieldName, info.metaFlags);
        if constexpr (kIsReading<TF> || kIsRemap<TF>)
        {
            if constexpr (kIsReading<TF>)
                if (!transfer.DidReadLastProperty())
                    return;
            ScriptingArrayPtr array = ArrayOfLength(arrayInfo.array, info.classToTransfer, int64_t(buffer.size()));
            if (array == nullptr)
                return;
            for (size_t i = 0; i < buffer.size(); ++i)
                mono_gc_wbarrier_set_arrayref(
                    array, ElementAddress(array, int64_t(i)),
                    ManagedObjectForReference(buffer[i].GetInstanceID(), info.classToTransfer, transfer.GetFlags()));
            arrayInfo.array = array;
            arrayInfo.count = int64_t(buffer.size());
        }
    }
}

// ---- Native-described classes ----

// The managed wrapper in the slot, created (constructor run) when null; stores it.
template<class Native>
ScriptingNativeValue<Native>* WrapperInSlot(MonoObject* owner, MonoObject** slot, ScriptingClassPtr klass, bool inArray,
                                            ScriptingArrayPtr array)
{
    if (*slot == nullptr)
    {
        MonoObject* created = mono_object_new(mono_domain_get(), klass);
        if (created == nullptr)
            return nullptr;
        mono_runtime_object_init(created);
        if (inArray)
            mono_gc_wbarrier_set_arrayref(array, slot, created);
        else
            mono_gc_wbarrier_set_field(owner, slot, created);
    }
    return dynamic_cast<ScriptingNativeValue<Native>*>(*slot);
}

template<class Native>
void AfterNativeRead(MonoObject* wrapper)
{
    if constexpr (std::is_same_v<Native, GUIStyle>)
        ClassSpecificAfterDeserializeCallback(wrapper);
}

template<class TF, class Native>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    char* address = FieldAddressOf(arguments, state);
    auto** slot = reinterpret_cast<MonoObject**>(address);
    Native value{};
    if constexpr (kIsWriting<TF> || kIsRemap<TF>)
        if (slot != nullptr && *slot != nullptr)
            if (auto* wrapper = dynamic_cast<ScriptingNativeValue<Native>*>(*slot))
                value = wrapper->m_Native;
    if constexpr (kIsRemap<TF>)
    {
        if constexpr (SerializeTraits<Native>::MightContainPPtr())
            transfer.Transfer(value, info.fieldName, info.metaFlags);
    }
    else
        TransferNamedValue(transfer, value, address, info.fieldName, SerializeTraits<Native>::GetTypeString(&value),
                           info.metaFlags);
    if constexpr (kIsReading<TF> || kIsRemap<TF>)
    {
        if (slot == nullptr)
            return;
        if constexpr (kIsReading<TF>)
            if (!transfer.DidReadLastProperty())
                return;
        // A style is remapped into its field's wrapper, made for a null field like a read does.
        if constexpr (kIsRemap<TF> && !std::is_same_v<Native, GUIStyle>)
            if (*slot == nullptr)
                return;
        if (auto* wrapper =
                WrapperInSlot<Native>(OwnerObject(state.object), slot, info.classToTransfer, false, nullptr))
        {
            wrapper->m_Native = value;
            AfterNativeRead<Native>(wrapper);
        }
    }
}

template<class TF, class Native>
void Transfer_SimpleNativeClassArray(const SerializationCommandArguments& arguments,
                                     RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    ArrayInfo& arrayInfo = *state.arrayInfo;
    if (!KeepArrayOnlyForItsElements<TF>(arrayInfo, info.classToTransfer) && kIsRemap<TF>)
        return;
    std::vector<Native> buffer;
    if constexpr (kIsWriting<TF> || kIsRemap<TF>)
        if (arrayInfo.array != nullptr && arrayInfo.count > 0)
        {
            buffer.resize(size_t(arrayInfo.count));
            for (int64_t i = 0; i < arrayInfo.count; ++i)
                if (auto* wrapper = dynamic_cast<ScriptingNativeValue<Native>*>(
                        *reinterpret_cast<MonoObject**>(ElementAddress(arrayInfo.array, i))))
                    buffer[size_t(i)] = wrapper->m_Native;
        }
    if constexpr (kIsRemap<TF>)
    {
        if constexpr (!SerializeTraits<Native>::MightContainPPtr())
            return;
    }
    transfer.Transfer(buffer, info.fieldName, info.metaFlags);
    if constexpr (kIsReading<TF> || kIsRemap<TF>)
    {
        if constexpr (kIsReading<TF>)
            if (!transfer.DidReadLastProperty())
                return;
        ScriptingArrayPtr array = ArrayOfLength(arrayInfo.array, info.classToTransfer, int64_t(buffer.size()));
        if (array == nullptr)
            return;
        for (size_t i = 0; i < buffer.size(); ++i)
        {
            auto** slot = reinterpret_cast<MonoObject**>(ElementAddress(array, int64_t(i)));
            if (auto* wrapper = WrapperInSlot<Native>(nullptr, slot, info.classToTransfer, true, array))
            {
                wrapper->m_Native = buffer[i];
                AfterNativeRead<Native>(wrapper);
            }
        }
        arrayInfo.array = array;
        arrayInfo.count = int64_t(buffer.size());
    }
}

// ---- Running a queue ----

// The transfers whose executor moves plain values itself.
template<class TF>
constexpr bool kMovesPlainValues = kIsWrite<TF> || std::is_same_v<TF, StreamedBinaryRead<false>>;

// The size of the plain 4- or 8-byte value a command function moves under TF, or 0: the
// command function would do exactly what the executor does, behind an indirect call that
// costs more than the copy.
template<class TF>
int PlainValueSizeOf(SerializationCommandFunction function)
{
    if constexpr (!kMovesPlainValues<TF>)
        return 0;
    else
    {
        if (function == &Transfer_Builtin<TF, int, false> || function == &Transfer_Builtin<TF, float, false> ||
            function == &Transfer_Builtin<TF, unsigned int, false>)
            return 4;
        if (function == &Transfer_Builtin<TF, long long, false> || function == &Transfer_Builtin<TF, double, false> ||
            function == &Transfer_Builtin<TF, unsigned long long, false>)
            return 8;
        return 0;
    }
}

// The element size of a collection whose element function moves plain 4- or 8-byte values as
// one block under TF (such collections pad nothing after them), or 0.
template<class TF>
int PlainElementSizeOf(SerializationCommandFunction elementFunction)
{
    if constexpr (!kMovesPlainValues<TF>)
        return 0;
    else
    {
        if (elementFunction == &Transfer_BuiltinArray<TF, int, false> ||
            elementFunction == &Transfer_BuiltinArray<TF, float, false> ||
            elementFunction == &Transfer_BuiltinArray<TF, unsigned int, false>)
            return 4;
        if (elementFunction == &Transfer_BuiltinArray<TF, long long, false> ||
            elementFunction == &Transfer_BuiltinArray<TF, double, false> ||
            elementFunction == &Transfer_BuiltinArray<TF, unsigned long long, false>)
            return 8;
        return 0;
    }
}

template<class TF, class Plain>
void MovePlainValue(TF& transfer, char* address)
{
    Plain value = 0;
    if constexpr (kIsWrite<TF>)
    {
        if (address != nullptr)
            std::memcpy(&value, address, sizeof(Plain));
        transfer.TransferBasicData(value);
    }
    else
    {
        transfer.TransferBasicData(value);
        if (address != nullptr)
            std::memcpy(address, &value, sizeof(Plain));
    }
}

// The first and last sizeof(Chunk) bytes of size bytes, Chunk <= size <= 2 * sizeof(Chunk):
// together they cover all of them.
template<class Chunk>
[[gnu::always_inline]] inline void CopyBothEnds(unsigned char* out, const unsigned char* in, size_t size)
{
    Chunk head, tail;
    std::memcpy(&head, in, sizeof(Chunk));
    std::memcpy(&tail, in + size - sizeof(Chunk), sizeof(Chunk));
    std::memcpy(out, &head, sizeof(Chunk));
    std::memcpy(out + size - sizeof(Chunk), &tail, sizeof(Chunk));
}

struct Bytes16
{
    unsigned char bytes[16];
};
struct Bytes32
{
    unsigned char bytes[32];
};

// Copies size bytes (a multiple of 4 for every caller) between the stream and the object or
// an array, which never overlap. The blocks of plain values are short: up to 64 bytes go as
// overlapping fixed-size moves from the two ends, which cost less than a call to the library's
// copy for a size it must test first.
[[gnu::always_inline]] inline void CopyPlainBytes(void* to, const void* from, size_t size)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (size > 64)
        std::memcpy(out, in, size);
    else if (size > 32)
        CopyBothEnds<Bytes32>(out, in, size);
    else if (size > 16)
        CopyBothEnds<Bytes16>(out, in, size);
    else if (size >= 8)
        CopyBothEnds<uint64_t>(out, in, size);
    else if (size == 4)
        std::memcpy(out, in, 4);
    else if (size != 0)
        std::memcpy(out, in, size);
}

// A run of plain values of one object moved with one bounds test on the current block, when
// the whole run lies in it (for a write: fits before its last byte); false when it does not,
// and nothing has moved. The bytes and positions are those of the values moved one by one.
template<class TF>
[[gnu::always_inline]] inline bool MovePlainRun(TF& transfer, const SerializationCommand* first,
                                                const GeneralMonoObject& object)
{
    const SerializationCommandArguments& head = first->arguments;
    auto* bytes = [&]
    {
        if constexpr (kIsWrite<TF>)
            return transfer.GetCachedWriter().TakeInBlock(size_t(head.plainRunBytes));
        else
            return transfer.GetCachedReader().TakeInBlock(size_t(head.plainRunBytes));
    }();
    if (bytes == nullptr)
        return false;
    if (head.plainRunContiguous)
    {
        char* fields = object.FieldAddress(head.staticTransferFieldInfo.fieldOffset);
        if constexpr (kIsWrite<TF>)
            CopyPlainBytes(bytes, fields, size_t(head.plainRunBytes));
        else
            CopyPlainBytes(fields, bytes, size_t(head.plainRunBytes));
        return true;
    }
    for (const SerializationCommand* command = first; command != first + head.plainRunCount; ++command)
    {
        char* address = object.FieldAddress(command->arguments.staticTransferFieldInfo.fieldOffset);
        const bool eight = command->arguments.plainValueSize == 8;
        if constexpr (kIsWrite<TF>)
            eight ? std::memcpy(bytes, address, 8) : std::memcpy(bytes, address, 4);
        else
            eight ? std::memcpy(address, bytes, 8) : std::memcpy(address, bytes, 4);
        bytes += eight ? 8 : 4;
    }
    return true;
}

// A collection of plain elements, as its command and element function move it, called
// straight: the collection's array, its count and elements as one block, and for a read the
// array stored back. False, with nothing moved, for an array of another element size: that
// one takes the command's own road.
template<class TF, class Plain>
[[gnu::noinline]] bool MovePlainCollectionInFull(TF& transfer, const SerializationCommand& command,
                                                 RuntimeSerializationCommandInfo& state)
{
    const SerializationCommandArguments& arguments = command.arguments;
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    LinearCollectionField collection(state.object, info);
    ArrayInfo arrayInfo = state.object.data != nullptr ? collection.GetArray() : ArrayInfo{};
    if (arrayInfo.array != nullptr && arrayInfo.array->elementSize != int(sizeof(Plain)))
        return false;
    StreamPrimitiveArrayAsBlock<TF, Plain, false>(transfer, arrayInfo, info.classToTransfer);
    if constexpr (kIsReading<TF>)
        if (state.object.data != nullptr && arrayInfo.count != -1)
            collection.SetArray(arrayInfo);
    return true;
}

// The common read of such a collection, inline: the field holds an array, or a list over one,
// of the stored length and of this element size, and the count and elements lie in the
// current block and the range. The elements are copied into the array kept in place and a
// list's size and version are set, as the full road does for them; anything else goes there.
template<class TF, class Plain>
[[gnu::always_inline]] inline bool MovePlainCollection(TF& transfer, const SerializationCommand& command,
                                                       RuntimeSerializationCommandInfo& state)
{
    if constexpr (std::is_same_v<TF, StreamedBinaryRead<false>>)
    {
        const StaticTransferFieldInfo& info = command.arguments.staticTransferFieldInfo;
        if (state.object.data != nullptr)
        {
            MonoObject* held = *reinterpret_cast<MonoObject**>(state.object.FieldAddress(info.fieldOffset));
            const bool isList = info.typeCode != MONO_TYPE_SZARRAY;
            auto* list = isList ? static_cast<System::Collections::Generic::ListBase*>(held) : nullptr;
            ScriptingArrayPtr array = isList ? (list != nullptr ? list->_items.Get() : nullptr)
                                             : static_cast<ScriptingArrayPtr>(held);
            CachedReader& reader = transfer.GetCachedReader();
            int32_t count = -1;
            if (const unsigned char* stored = reader.PeekInBlock(sizeof(count)))
                std::memcpy(&count, stored, sizeof(count));
            if (array != nullptr && array->elementSize == int(sizeof(Plain)) && count >= 0 &&
                uintptr_t(count) == array->length)
            {
                const size_t bytes = size_t(count) * sizeof(Plain);
                if (reader.LiesInBlockAndRange(sizeof(count) + bytes))
                {
                    const unsigned char* stored = reader.TakeInBlock(sizeof(count) + bytes);
                    CopyPlainBytes(array->data.get(), stored + sizeof(count), bytes);
                    if (isList)
                    {
                        list->_size = count;
                        ++list->_version;
                    }
                    return true;
                }
            }
        }
    }
    return MovePlainCollectionInFull<TF, Plain>(transfer, command, state);
}

// Runs the commands of state's provider on state's object. The executor of the transfers that
// move plain values themselves. The position in the queue stays in a local between commands
// and is handed to the provider only around a command function, which may move it.
template<class TF>
[[gnu::always_inline]] inline void RunCommandsMovingPlainValues(TF& transfer, RuntimeSerializationCommandInfo& state)
{
    SerializationCommandProvider& provider = *state.provider;
    const GeneralMonoObject& object = state.object;
    const SerializationCommand* current = provider.current;
    const SerializationCommand* const end = provider.end;
    while (current < end)
    {
        const SerializationCommand& command = *current;
        const SerializationCommandArguments& arguments = command.arguments;
        // A run's commands are consecutive commands of this object's own level, so it never
        // reaches past the provider; the test keeps a malformed queue from doing so.
        if (arguments.plainRunCount > 1 && object.data != nullptr && end - current >= arguments.plainRunCount &&
            MovePlainRun(transfer, current, object))
        {
            current += arguments.plainRunCount;
            continue;
        }
        ++current;
        if (arguments.plainValueSize == 4)
            MovePlainValue<TF, uint32_t>(transfer, FieldAddressOf(arguments, state));
        else if (arguments.plainValueSize == 8)
            MovePlainValue<TF, uint64_t>(transfer, FieldAddressOf(arguments, state));
        else if (arguments.plainElementSize == 4 && MovePlainCollection<TF, uint32_t>(transfer, command, state))
            continue;
        else if (arguments.plainElementSize == 8 && MovePlainCollection<TF, uint64_t>(transfer, command, state))
            continue;
        else
        {
            provider.current = current;
            command.function(arguments, state);
            current = provider.current;
        }
    }
    provider.current = current;
}

template<class TF>
void ExecuteCommandsFor(SerializationCommandProvider& provider, TF& transfer, const GeneralMonoObject& object)
{
    if constexpr (!kMovesPlainValues<TF>)
        ExecuteSerializationCommands(provider, &transfer, object);
    else
    {
        RuntimeSerializationCommandInfo state;
        state.object = object;
        state.provider = &provider;
        state.transfer = &transfer;
        RunCommandsMovingPlainValues(transfer, state);
    }
}

// ---- Nested objects ----

inline GeneralMonoObject GetOrCreateObjectStoredInField(const StaticTransferFieldInfo& info,
                                                        const GeneralMonoObject& owner, bool store)
{
    GeneralMonoObject result;
    if (owner.data == nullptr)
        return result;
    char* address = owner.FieldAddress(info.fieldOffset);
    MonoObject* held = *reinterpret_cast<MonoObject**>(address);
    if (held == nullptr)
    {
        held = mono_object_new(mono_domain_get(), info.fieldClass);
        if (held == nullptr)
            return result;
        mono_runtime_object_init(held);
        if (store)
            mono_gc_wbarrier_set_field(OwnerObject(owner), address, held);
    }
    result.data = held;
    result.klass = info.fieldClass;
    return result;
}

inline GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& info,
                                                        const RuntimeSerializationCommandInfo& state)
{
    const bool valueType = info.typeCode == MONO_TYPE_VALUETYPE;
    if (state.object.data != nullptr)
    {
        if (valueType)
            return {false, state.object.FieldAddress(info.fieldOffset), info.fieldClass};
        return GetOrCreateObjectStoredInField(info, state.object, true);
    }
    // The type-tree pass without an instance describes a class through an object stored nowhere.
    if (valueType)
        return {true, nullptr, info.fieldClass};
    return {true, mono_object_new(mono_domain_get(), info.fieldClass), info.fieldClass};
}

template<class TF>
void Transfer_ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    SerializationCommandProvider nested{state.provider->current,
                                        state.provider->current + arguments.nestedCommandCount};
    state.provider->current = nested.end;
    const GeneralMonoObject object = GeneralMonoObjectToTransferFor(info, state);
    const char* typeName = info.typeName != nullptr ? info.typeName : "Generic Mono";
    if constexpr (kIsProxy<TF>)
    {
        transfer.BeginTransfer(info.fieldName, typeName, FieldAddressOf(arguments, state), info.metaFlags);
        ExecuteSerializationCommands(nested, &transfer, object);
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafe<TF>)
    {
        if (transfer.BeginTransfer(info.fieldName, typeName, nullptr, true) == SafeBinaryRead::kNotFound)
            return;
        ExecuteSerializationCommands(nested, &transfer, object);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<TF>)
    {
        if (info.metaFlags != 0)
            transfer.PushMetaFlag(info.metaFlags);
        ExecuteSerializationCommands(nested, &transfer, object);
        if (info.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else if constexpr (kIsJSON<TF>)
        transfer.TransferValue(info.fieldName, typeName, info.metaFlags,
                               [&] { ExecuteSerializationCommands(nested, &transfer, object); });
    else
        ExecuteCommandsFor(nested, transfer, object);
}

// One element of a collection of nested objects: a struct in place, a class object from its
// slot (created and stored when null).
inline GeneralMonoObject PrepareManagedElement(ScriptingArrayPtr array, int64_t index, ScriptingClassPtr klass)
{
    char* slot = ElementAddress(array, index);
    if (mono_class_is_valuetype(klass))
        return {false, slot, klass};
    auto** reference = reinterpret_cast<MonoObject**>(slot);
    if (*reference == nullptr)
    {
        MonoObject* created = mono_object_new(mono_domain_get(), klass);
        if (created == nullptr)
            return {true, nullptr, klass};
        mono_runtime_object_init(created);
        mono_gc_wbarrier_set_arrayref(array, slot, created);
    }
    return {true, *reference, klass};
}

template<class TF>
void Transfer_ManagedObjectArray(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    TF& transfer = TransferOf<TF>(state);
    const StaticTransferFieldInfo& info = arguments.staticTransferFieldInfo;
    ScriptingClassPtr elementClass = info.classToTransfer;
    const SerializationCommand* first = state.provider->current;
    const SerializationCommand* last = first + arguments.nestedCommandCount;
    state.provider->current = last;
    ArrayInfo& arrayInfo = *state.arrayInfo;
    // The element commands run at the element class's offsets, in slots of its size.
    if (!KeepArrayOnlyForItsElements<TF>(arrayInfo, elementClass) && kIsRemap<TF>)
        return;
    auto runOn = [&](const GeneralMonoObject& element)
    {
        SerializationCommandProvider provider{first, last};
        ExecuteCommandsFor(provider, transfer, element);
    };
    auto resize = [&](int64_t count) -> bool
    {
        if (count == arrayInfo.count && arrayInfo.array != nullptr)
            return true;
        ScriptingArrayPtr array = mono_array_new(mono_domain_get(), elementClass, uintptr_t(count));
        if (array == nullptr)
            return false;
        arrayInfo.array = array;
        arrayInfo.count = count;
        return true;
    };
    const char* elementTypeName = arguments.elementClassName != nullptr ? arguments.elementClassName : "Generic Mono";

    if constexpr (kIsWrite<TF>)
    {
        int32_t count = int32_t(arrayInfo.array != nullptr && arrayInfo.count > 0 ? arrayInfo.count : 0);
        transfer.TransferBasicData(count);
        for (int32_t i = 0; i < count; ++i)
            runOn(PrepareManagedElement(arrayInfo.array, i, elementClass));
    }
    else if constexpr (kIsStreamedRead<TF>)
    {
        int32_t count = 0;
        transfer.TransferBasicData(count);
        // A hostile count must not make that many objects: each element takes stream bytes.
        if (!transfer.GetCachedReader().CheckCount(count, size_t(arguments.elementMinimumStreamedSize)))
            count = 0;
        if (!resize(count))
            return;
        for (int32_t i = 0; i < count; ++i)
            runOn(PrepareManagedElement(arrayInfo.array, i, elementClass));
    }
    else if constexpr (kIsSafe<TF>)
    {
        if (transfer.BeginTransfer(info.fieldName, elementTypeName, nullptr, true) == SafeBinaryRead::kNotFound)
            return;
        int32_t size = int32_t(arrayInfo.count < 0 ? 0 : arrayInfo.count);
        if (transfer.BeginArrayTransfer("Array", "Array", size) != SafeBinaryRead::kNotFound)
        {
            if (resize(size) && size > 0)
            {
                GeneralMonoObject element = PrepareManagedElement(arrayInfo.array, 0, elementClass);
                const int probe = transfer.BeginTransfer("data", elementTypeName, nullptr, true);
                if (probe == SafeBinaryRead::kFastPathMatchesType)
                {
                    // Stored elements of one fixed size without padding: each lies at its index
                    // times that size, no search needed.
                    const int64_t first = transfer.GetCurrentStackInfo()->bytePosition;
                    for (int32_t i = 0; i < size; ++i)
                    {
                        if (i > 0)
                            element = PrepareManagedElement(arrayInfo.array, i, elementClass);
                        transfer.PositionAtFixedElement(first, i);
                        runOn(element);
                    }
                    transfer.EndTransfer();
                }
                else
                {
                    if (probe != SafeBinaryRead::kNotFound)
                        transfer.EndTransfer();
                    transfer.ResetElementIndex();
                    for (int32_t i = 0; i < size; ++i)
                    {
                        if (i > 0)
                            element = PrepareManagedElement(arrayInfo.array, i, elementClass);
                        if (transfer.BeginTransfer("data", elementTypeName, nullptr, true) == SafeBinaryRead::kNotFound)
                            continue;
                        runOn(element);
                        transfer.EndTransfer();
                    }
                }
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    else if constexpr (kIsProxy<TF>)
    {
        transfer.BeginTransfer(info.fieldName, elementTypeName, nullptr, info.metaFlags);
        int size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        runOn(GeneralMonoObject{true, nullptr, elementClass});
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsJSONRead<TF>)
    {
        transfer.TransferValue(info.fieldName, "Array", info.metaFlags,
                               [&]
                               {
                                   // A member that is neither null nor an array was logged and leaves the array.
                                   const int64_t count = transfer.ArrayOfObjectsSize();
                                   if (count < 0 || !resize(count))
                                       return;
                                   transfer.ForEachArrayElement(
                                       size_t(count), elementTypeName,
                                       [&](size_t i)
                                       { runOn(PrepareManagedElement(arrayInfo.array, int64_t(i), elementClass)); });
                               });
    }
    else if constexpr (kIsJSONWrite<TF>)
    {
        const size_t count = size_t(arrayInfo.array != nullptr && arrayInfo.count > 0 ? arrayInfo.count : 0);
        transfer.TransferValue(info.fieldName, "Array", info.metaFlags,
                               [&]
                               {
                                   transfer.TransferArrayOfObjects(
                                       count, [&](size_t i)
                                       { runOn(PrepareManagedElement(arrayInfo.array, int64_t(i), elementClass)); });
                               });
    }
    else
    {
        if (info.metaFlags != 0)
            transfer.PushMetaFlag(info.metaFlags);
        for (int64_t i = 0; arrayInfo.array != nullptr && i < arrayInfo.count; ++i)
            runOn(PrepareManagedElement(arrayInfo.array, i, elementClass));
        if (info.metaFlags != 0)
            transfer.PopMetaFlag();
    }
}

// ---- Collections ----

template<class TF>
void TransferField_LinearCollection(const SerializationCommandArguments& arguments,
                                    RuntimeSerializationCommandInfo& state)
{
    LinearCollectionField collection(state.object, arguments.staticTransferFieldInfo);
    ArrayInfo arrayInfo = state.object.data != nullptr ? collection.GetArray() : ArrayInfo{};
    if constexpr (kIsRemap<TF>)
        if (state.object.data != nullptr && arrayInfo.array == nullptr)
            arrayInfo = {mono_array_new(mono_domain_get(), arguments.staticTransferFieldInfo.classToTransfer, 0), 0};
    // The element function runs on this very state, given the collection's array for the
    // time of its run.
    ArrayInfo* const outerArray = state.arrayInfo;
    state.arrayInfo = &arrayInfo;
    arguments.elementFunction(arguments, state);
    state.arrayInfo = outerArray;
    if (state.object.data == nullptr || arrayInfo.count == -1)
        return;
    if constexpr (kIsReading<TF>)
        collection.SetArray(arrayInfo);
    else if constexpr (kIsRemap<TF>)
        if (TransferOf<TF>(state).IsWriteBack())
            collection.SetArray(arrayInfo);
}

// ---- Serialization callbacks ----

template<class TF>
void InvokeMethod(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& state)
{
    if constexpr (kIsProxy<TF>)
        return;
    else
    {
        if constexpr (kIsReading<TF>)
            if (arguments.skipWhenReading)
                return;
        if constexpr (kIsWriting<TF>)
            if (arguments.skipWhenWriting)
                return;
        if constexpr (kIsRemap<TF>)
            if (arguments.skipWhenWriting && !TransferOf<TF>(state).IsWriteBack())
                return;
        // Methods of this runtime are called on objects; a struct's callbacks are not reachable.
        if (state.object.data == nullptr || !state.object.isReferenceObject)
            return;
        ScriptingInvocationNoArgs invocation(arguments.callbackMethod);
        invocation.object = static_cast<MonoObject*>(state.object.data);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception, true);
    }
}

// ---- Queue building ----

inline StaticTransferFieldInfo StaticInfoFor(const TransferField_Info& info)
{
    StaticTransferFieldInfo result;
    result.field = info.field;
    result.fieldName = info.fieldName;
    result.fieldClass = info.fieldClass;
    result.typeName = mono_class_get_name(info.fieldClass);
    result.typeCode = info.typeCode;
    result.fieldOffset = int(mono_field_get_offset(info.field));
    result.metaFlags = info.metaFlags;
    result.classToTransfer = info.fieldClass;
    result.classToTransferTypeCode = info.typeCode;
    return result;
}

// The fewest stream bytes of the commands [first, last): nested runs are counted through
// their own command.
int MinimumStreamedSizeOf(const SerializationCommand* first, const SerializationCommand* last);

template<class TF, bool kArray, class T, bool kAlign, bool kBool = false>
SerializationCommandFunction BuiltinFor(int& minimumSize)
{
    minimumSize = kArray ? 4 : int(sizeof(T));
    if constexpr (kArray)
        return &Transfer_BuiltinArray<TF, T, kAlign, kBool>;
    else
        return &Transfer_Builtin<TF, T, kAlign, kBool>;
}

template<class TF, bool kArray, class Native>
SerializationCommandFunction SimpleNativeFor(int& minimumSize)
{
    minimumSize = 4;
    if constexpr (kArray)
        return &Transfer_SimpleNativeClassArray<TF, Native>;
    else
        return &Transfer_SimpleNativeClass<TF, Native>;
}

// The direct function for a field (or, kArray, for the elements of a collection) of type
// code and class; null when there is none. May add meta flags, sets holdsReferences and,
// for references, the type-tree type name.
template<class TF, bool kArray>
SerializationCommandFunction SerializationFunctionFor(int typeCode, ScriptingClassPtr klass,
                                                      const TransferField_Info& field, StaticTransferFieldInfo& info,
                                                      bool& holdsReferences, const char*& referenceTypeName,
                                                      int& minimumSize)
{
    holdsReferences = false;
    switch (typeCode)
    {
    case MONO_TYPE_BOOLEAN:
        info.metaFlags |= 0x100;
        // JSON writes a single bool field as true or false, the elements of a collection as bytes.
        if constexpr (kIsJSON<TF> && !kArray)
            return BuiltinFor<TF, kArray, bool, true, true>(minimumSize);
        else
            return BuiltinFor<TF, kArray, unsigned char, true, true>(minimumSize);
    case MONO_TYPE_U1:
        return BuiltinFor<TF, kArray, unsigned char, true>(minimumSize);
    case MONO_TYPE_CHAR:
        info.metaFlags |= 0x2000000;
        return BuiltinFor<TF, kArray, unsigned short, true>(minimumSize);
    case MONO_TYPE_U2:
        return BuiltinFor<TF, kArray, unsigned short, true>(minimumSize);
    case MONO_TYPE_I1:
        return BuiltinFor<TF, kArray, signed char, true>(minimumSize);
    case MONO_TYPE_I2:
        return BuiltinFor<TF, kArray, short, true>(minimumSize);
    case MONO_TYPE_I4:
        return BuiltinFor<TF, kArray, int, false>(minimumSize);
    case MONO_TYPE_U4:
        return BuiltinFor<TF, kArray, unsigned int, false>(minimumSize);
    case MONO_TYPE_I8:
        return BuiltinFor<TF, kArray, long long, false>(minimumSize);
    case MONO_TYPE_U8:
        return BuiltinFor<TF, kArray, unsigned long long, false>(minimumSize);
    case MONO_TYPE_R4:
        return BuiltinFor<TF, kArray, float, false>(minimumSize);
    case MONO_TYPE_R8:
        return BuiltinFor<TF, kArray, double, false>(minimumSize);
    case MONO_TYPE_STRING:
        minimumSize = 4;
        if constexpr (kArray)
            return &Transfer_StringArray<TF>;
        else
            return &Transfer_String<TF>;
    default:
        break;
    }
    if (klass == nullptr || field.coreClasses == nullptr)
        return nullptr;
    const CoreScriptingClasses& core = *field.coreClasses;
    if (klass == core.vector3)
        return BuiltinFor<TF, kArray, Vector3f, false>(minimumSize);
    if (klass == core.vector2)
        return BuiltinFor<TF, kArray, Vector2f, false>(minimumSize);
    if (klass == core.vector4)
        return BuiltinFor<TF, kArray, Vector4f, false>(minimumSize);
    if (klass == core.rect)
        return BuiltinFor<TF, kArray, Rectf, false>(minimumSize);
    if (klass == core.quaternion)
        return BuiltinFor<TF, kArray, Quaternionf, false>(minimumSize);
    if (klass == core.matrix4x4)
        return BuiltinFor<TF, kArray, Matrix4x4f, false>(minimumSize);
    if (klass == core.bounds)
        return BuiltinFor<TF, kArray, AABB, false>(minimumSize);
    if (klass == core.color)
        return BuiltinFor<TF, kArray, ColorRGBAf, false>(minimumSize);
    if (klass == core.color32)
        return BuiltinFor<TF, kArray, ColorRGBA32, false>(minimumSize);
    if (klass == core.layerMask)
        return BuiltinFor<TF, kArray, BitField, false>(minimumSize);
    if (mono_class_is_enum(klass))
    {
        const int underlying = mono_type_get_type(mono_class_enum_basetype(klass));
        if (underlying == MONO_TYPE_I4)
            return BuiltinFor<TF, kArray, int, false>(minimumSize);
        if (underlying == MONO_TYPE_U1)
            return BuiltinFor<TF, kArray, unsigned char, true>(minimumSize);
        ErrorString(Scripting::ErrorMessageForUnsupportedEnumField(field.field).c_str());
        return nullptr;
    }
    if (klass == core.animationCurve)
        return SimpleNativeFor<TF, kArray, AnimationCurveTpl<float>>(minimumSize);
    if (klass == core.gradient)
        return SimpleNativeFor<TF, kArray, GradientNEW>(minimumSize);
    if (klass == core.rectOffset)
        return SimpleNativeFor<TF, kArray, RectOffset>(minimumSize);
    if (ScriptingClassPtr style = GUIStyleScriptingClass(); style != nullptr && klass == style)
    {
        holdsReferences = true;
        return SimpleNativeFor<TF, kArray, GUIStyle>(minimumSize);
    }
    if (typeCode == MONO_TYPE_CLASS && core.object != nullptr && mono_class_is_subclass_of(klass, core.object, false))
    {
        holdsReferences = true;
        minimumSize = kArray ? 4 : 12;
        referenceTypeName = InternString(std::string("PPtr<$") + mono_class_get_name(klass) + ">");
        if constexpr (kArray)
            return &Transfer_OrvaneEngineObjectArray<TF>;
        else
            return &Transfer_OrvaneEngineObject<TF>;
    }
    return nullptr;
}

template<class TF>
void AppendNestedQueue(SerializationCommandQueueBuilder& builder, const SerializationCommand& head,
                       const SerializationCommandQueue& nested)
{
    builder.commands.push_back(head);
    builder.commands.back().arguments.nestedCommandCount = int(nested.size());
    builder.commands.insert(builder.commands.end(), nested.begin(), nested.end());
}

template<class TF>
bool BuildNestedQueue(const TransferField_Info& field, ScriptingClassPtr klass,
                      SerializationCommandQueueBuilder& builder, SerializationCommandQueue& out)
{
    SerializationCommandQueueBuilder nested;
    nested.depthLimitReported = builder.depthLimitReported;
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.buildForClass = klass;
    args.coreClasses = field.coreClasses;
    args.depth = field.depth + 1;
    args.signature = field.signature;
    BuildSerializationCommandQueueFor<TF>(args, nested, false);
    builder.depthLimitReported = builder.depthLimitReported || nested.depthLimitReported;
    out = std::move(nested.commands);
    return field.signature.referencesOnly == 0 || !out.empty();
}

template<class TF>
void EmitSerializationCommandsForLinearCollectionField(const TransferField_Info& field,
                                                       SerializationCommandQueueBuilder& builder)
{
    ScriptingClassPtr elementClass = LinearCollectionElementClass(field.fieldClass, field.typeCode, field.fieldType);
    if (elementClass == nullptr)
        return;
    TransferArrayField_Info array;
    static_cast<TransferField_Info&>(array) = field;
    array.elementClass = elementClass;
    array.elementTypeCode = mono_type_get_type(mono_class_get_type(elementClass));
    SerializationCommand command;
    command.function = &TransferField_LinearCollection<TF>;
    command.arguments.staticTransferFieldInfo = StaticInfoFor(field);
    command.arguments.staticTransferFieldInfo.classToTransfer = elementClass;
    command.arguments.staticTransferFieldInfo.classToTransferTypeCode = array.elementTypeCode;
    bool holdsReferences = false;
    int minimumSize = 1;
    command.arguments.elementFunction = SerializationFunctionFor<TF, true>(
        array.elementTypeCode, elementClass, field, command.arguments.staticTransferFieldInfo, holdsReferences,
        command.arguments.elementClassName, minimumSize);
    if (command.arguments.elementFunction != nullptr)
    {
        command.arguments.plainElementSize = PlainElementSizeOf<TF>(command.arguments.elementFunction);
        if (field.signature.referencesOnly == 0 || holdsReferences)
            builder.commands.push_back(command);
        return;
    }
    if (array.elementTypeCode != MONO_TYPE_VALUETYPE && array.elementTypeCode != MONO_TYPE_CLASS)
        return;
    if (!CanTransferTypeAsNestedObject(elementClass))
        return;
    SerializationCommandQueue nested;
    if (!BuildNestedQueue<TF>(field, elementClass, builder, nested))
        return;
    command.arguments.elementFunction = &Transfer_ManagedObjectArray<TF>;
    command.arguments.elementClassName = mono_class_get_name(elementClass);
    const int elementSize = MinimumStreamedSizeOf(nested.data(), nested.data() + nested.size());
    command.arguments.elementMinimumStreamedSize = elementSize > 0 ? elementSize : 1;
    AppendNestedQueue<TF>(builder, command, nested);
}

template<class TF>
void EmitSerializationCommandsForField(const TransferField_Info& field, SerializationCommandQueueBuilder& builder)
{
    if (IsLinearCollection(field.fieldClass, field.typeCode))
    {
        EmitSerializationCommandsForLinearCollectionField<TF>(field, builder);
        return;
    }
    SerializationCommand command;
    command.arguments.staticTransferFieldInfo = StaticInfoFor(field);
    bool holdsReferences = false;
    int minimumSize = 0;
    command.function = SerializationFunctionFor<TF, false>(field.typeCode, field.fieldClass, field,
                                                           command.arguments.staticTransferFieldInfo, holdsReferences,
                                                           command.arguments.elementClassName, minimumSize);
    if (command.function != nullptr)
    {
        command.arguments.elementMinimumStreamedSize = minimumSize;
        command.arguments.plainValueSize = PlainValueSizeOf<TF>(command.function);
        if (field.signature.referencesOnly == 0 || holdsReferences)
            builder.commands.push_back(command);
        return;
    }
    if (field.typeCode != MONO_TYPE_VALUETYPE && field.typeCode != MONO_TYPE_CLASS)
        return;
    if (!CanTransferTypeAsNestedObject(field.fieldClass))
        return;
    SerializationCommandQueue nested;
    if (!BuildNestedQueue<TF>(field, field.fieldClass, builder, nested))
        return;
    command.function = &Transfer_ManagedObject<TF>;
    command.arguments.elementMinimumStreamedSize = MinimumStreamedSizeOf(nested.data(), nested.data() + nested.size());
    AppendNestedQueue<TF>(builder, command, nested);
}

// Marks the runs of consecutive plain values among the commands of one object's level (a
// nested object's or element's commands are a level of their own, marked when they were built,
// and end a run of the level around them).
template<class TF>
void MarkPlainValueRuns(SerializationCommandQueue& commands)
{
    if constexpr (kMovesPlainValues<TF>)
    {
        std::vector<size_t> level;
        for (size_t i = 0; i < commands.size(); i += 1 + size_t(std::max(commands[i].arguments.nestedCommandCount, 0)))
            level.push_back(i);
        int count = 0;
        int bytes = 0;
        bool contiguous = true;
        int nextOffset = 0; // the field offset of the run's next value
        for (auto index = level.rbegin(); index != level.rend(); ++index)
        {
            SerializationCommandArguments& arguments = commands[*index].arguments;
            if (arguments.plainValueSize == 0)
            {
                count = 0;
                bytes = 0;
                continue;
            }
            const int offset = arguments.staticTransferFieldInfo.fieldOffset;
            contiguous = count == 0 || (contiguous && int64_t(offset) + arguments.plainValueSize == nextOffset);
            nextOffset = offset;
            ++count;
            bytes += arguments.plainValueSize;
            arguments.plainRunCount = count;
            arguments.plainRunBytes = bytes;
            arguments.plainRunContiguous = contiguous && offset >= 0;
        }
    }
}

// The class's own override of a serialization-callback interface method, or the null method.
ScriptingMethodMono ResolveSerializationCallback(ScriptingClassPtr klass, const CoreScriptingClasses& core,
                                                 const ScriptingMethodMono& interfaceMethod);

template<class TF>
void EmitInvokeInterfaceMethodCommandIfRequired(const ScriptingMethodMono& interfaceMethod, ScriptingClassPtr klass,
                                                const CoreScriptingClasses& core,
                                                SerializationCommandQueueBuilder& builder, bool afterDeserialize)
{
    ScriptingMethodMono method = ResolveSerializationCallback(klass, core, interfaceMethod);
    if (method.IsNull())
        return;
    SerializationCommand command;
    command.function = &InvokeMethod<TF>;
    command.arguments.callbackMethod = method;
    command.arguments.skipWhenReading = !afterDeserialize;
    command.arguments.skipWhenWriting = afterDeserialize;
    command.arguments.elementMinimumStreamedSize = 0;
    builder.commands.push_back(command);
}
} // namespace ManagedFieldSerialization

template<class TransferFunction>
void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, bool isBaseClass)
{
    using namespace ManagedFieldSerialization;
    static const CoreScriptingClasses s_NoCoreClasses{};
    const CoreScriptingClasses& core = args.coreClasses != nullptr ? *args.coreClasses : s_NoCoreClasses;
    ScriptingClassPtr klass = args.klass;
    if (klass == nullptr)
        return;
    if (!isBaseClass)
        EmitInvokeInterfaceMethodCommandIfRequired<TransferFunction>(
            core.iSerializationCallbackReceiverOnBeforeSerialize, klass, core, builder, false);
    ScriptingClassPtr parent = mono_class_get_parent(klass);
    if (parent != nullptr && parent != core.monoBehaviour && parent != core.scriptableObject && parent != core.object)
    {
        BuildSerializationCommandQueueArgs parentArgs = args;
        parentArgs.klass = parent;
        BuildSerializationCommandQueueFor<TransferFunction>(parentArgs, builder, true);
    }
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = mono_class_get_fields(klass, &iterator))
    {
        TransferField_Info info;
        if (InitializeTransferFieldFromScriptingField(info, field, klass, args, builder, core))
            EmitSerializationCommandsForField<TransferFunction>(info, builder);
    }
    if (!isBaseClass)
    {
        EmitInvokeInterfaceMethodCommandIfRequired<TransferFunction>(
            core.iSerializationCallbackReceiverOnAfterDeserialize, klass, core, builder, true);
        MarkPlainValueRuns<TransferFunction>(builder.commands);
    }
}

// ---- Entry and cache (shared by the sources that instantiate the transfer functions) ----

namespace ManagedFieldSerialization
{
inline const CoreScriptingClasses* CoreClassesForBuild()
{
    return GetCoreScriptingClassesPtr();
}

// Runs a class's queue on one object.
template<class TF>
void RunCommandQueue(TF& transfer, const SerializationCommandQueue& commands, ScriptingObjectPtr instance,
                     ScriptingClassPtr klass)
{
    if constexpr (std::is_same_v<TF, ProxyTransfer>)
        transfer.SetScriptingObject(instance, mono_class_instance_size(klass));
    SerializationCommandProvider provider{commands.data(), commands.data() + commands.size()};
    if constexpr (kMovesPlainValues<TF>)
    {
        // The state is filled where the object is known rather than copied from a description.
        RuntimeSerializationCommandInfo state;
        state.object.isReferenceObject = true;
        state.object.data = instance;
        state.object.klass = klass;
        state.provider = &provider;
        state.transfer = &transfer;
        RunCommandsMovingPlainValues(transfer, state);
    }
    else
        ExecuteCommandsFor(provider, transfer, GeneralMonoObject{true, instance, klass});
}

// A kind the class's cache does not hold: its queue is built for this call only.
template<class TF>
[[gnu::noinline]] void TransferWithQueueBuiltNow(TF& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                                 const TransferRequestSignature& signature)
{
    SerializationCommandQueueBuilder temporary;
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.buildForClass = klass;
    args.coreClasses = CoreClassesForBuild();
    args.signature = signature;
    BuildSerializationCommandQueueFor<TF>(args, temporary, false);
    RunCommandQueue(transfer, temporary.commands, instance, klass);
}

template<class TF>
void TransferScriptingObjectWith(TF& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                 const MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    const TransferRequestSignature signature = SignatureFor<TF>();
    // A published cache answers without the call that builds one.
    const CachedSerializationData* published = cache != nullptr ? cache->GetSerializationCache() : nullptr;
    bool depthLimitReported = false;
    const SerializationCommandQueue* queue =
        published != nullptr ? published->Get(signature) : FindCommandsInCache(cache, signature, depthLimitReported);
    if (queue == nullptr)
    {
        TransferWithQueueBuiltNow(transfer, instance, klass, signature);
        return;
    }
    RunCommandQueue(transfer, *queue, instance, klass);
}

template<class TF>
void AppendCacheEntry(CachedSerializationData& data, ScriptingClassPtr klass, bool& depthLimitReported)
{
    SerializationCommandQueueBuilder builder;
    builder.depthLimitReported = depthLimitReported;
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.buildForClass = klass;
    args.coreClasses = CoreClassesForBuild();
    args.signature = SignatureFor<TF>();
    BuildSerializationCommandQueueFor<TF>(args, builder, false);
    if (data.entryCount < CachedSerializationData::kMaxEntries)
    {
        data.entries[data.entryCount].signature = args.signature;
        data.entries[data.entryCount].commands = std::move(builder.commands);
        ++data.entryCount;
    }
    depthLimitReported = depthLimitReported || builder.depthLimitReported;
}
} // namespace ManagedFieldSerialization

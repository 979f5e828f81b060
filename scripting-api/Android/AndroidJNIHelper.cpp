/*
 * Translates between managed values and JNI: it derives Java signatures, finds constructor, method
 * and field IDs, and converts arguments and arrays both ways. A typical call builds its signature
 * from the arguments, looks up the ID with it, fills a jvalue array, makes the Java call and then
 * releases the references that array created. CreateJNIArgArray and DeleteJNIArgArray must
 * therefore agree on which argument kinds make new references. Branches start with primitives and
 * go on to strings, Java handles and arrays, and a kind they don't know raises an exception.
 */
#include "scripting-api/Android/AndroidJNIHelper.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNIPrimitives.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/_AndroidJNIHelper.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstring>

namespace OrvaneEngine
{
namespace
{
using AndroidJNIPrimitives::Primitive;
using AndroidJNIPrimitives::PrimitiveInfo;
using AndroidJNIPrimitives::PrimitiveOf;

// Compares class pointers, so a subclass does not match. The null test keeps a missing class from
// matching a name that finds nothing.
bool IsExactly(MonoClass* klass, const char* name)
{
    return klass != nullptr && klass == EngineClass(name);
}

bool IsArrayClass(MonoClass* klass)
{
    return klass != nullptr && klass->elementClass != nullptr && klass->rank > 0;
}

// Gives the class a value stands for. A boxed int gives int with the flag false; the type object
// of int gives int too, but with the flag true.
MonoClass* ClassOfValue(MonoObject* value, bool& isTypeObject)
{
    isTypeObject = false;
    // A boxed value is no type object: the cast that tells one is spared on every primitive.
    MonoClass* klass = mono_object_get_class(value);
    if (mono_class_is_valuetype(klass))
        return klass;
    if (MonoType* type = mono_orvane_type_object_get_type(value))
    {
        // Callers need this flag because the value is then a type object and must not be used as
        // an instance of the returned class.
        isTypeObject = true;
        return mono_class_from_mono_type(type);
    }
    return klass;
}

// The script string's text, copied out before any JNI call can raise.
JavaString JavaTextOf(MonoString* string)
{
    char* text = mono_string_to_utf8(string);
    if (text == nullptr)
        return std::nullopt;
    std::string copy(text);
    // The runtime allocated this buffer, so its own free function has to release it, here on the
    // one path that received a buffer.
    mono_free(text);
    return copy;
}

// Does not check the type: T must match the boxed class. The reference points into the box, so
// callers copy the value at once.
template<class T>
const T& Unboxed(MonoObject* value)
{
    return *static_cast<const T*>(mono_object_unbox(value));
}

// Copies elements bytewise, so sizeof(T) must equal the array's element size. T cannot be bool,
// because std::vector<bool> has no addressable elements. The length covers all dimensions, so
// callers check the rank first.
template<class T>
std::vector<T> Elements(MonoArray* array)
{
    std::vector<T> values(array->length);
    for (uintptr_t i = 0; i < array->length; ++i)
        std::memcpy(&values[i], mono_array_addr_with_size(array, static_cast<int>(sizeof(T)), i), sizeof(T));
    return values;
}

// Deletes a lookup's reflected member last, however the lookup ends.
struct MemberRelease
{
    JNIRef member = 0;
    ~MemberRelease() { AndroidJNISafe::DeleteLocalRef(member); }
};

// Picks the branch in both switches of LookUp, so a new kind needs a case in the reflective step
// and in the direct one.
enum class MemberKind
{
    kConstructor,
    kMethod,
    kField,
};

// Tries Java reflection first and, if that raises, JNI's exact-signature lookup. An ID from the
// second step hides the first error. If the second step returns 0 without raising, the first error
// is raised after all.
JNIRef LookUp(MemberKind kind, JNIRef klass, const std::string& name, const std::string& signature, bool isStatic)
{
    MemberRelease release;
    try
    {
        switch (kind)
        {
        case MemberKind::kConstructor:
            // Stored in the guard before it is converted, so the reference is released even if
            // FromReflectedMethod raises.
            release.member = AndroidReflection::GetConstructorMember(klass, signature);
            return AndroidJNISafe::FromReflectedMethod(release.member);
        case MemberKind::kMethod:
            release.member = AndroidReflection::GetMethodMember(klass, name, signature, isStatic);
            return AndroidJNISafe::FromReflectedMethod(release.member);
        case MemberKind::kField:
            release.member = AndroidReflection::GetFieldMember(klass, name, signature, isStatic);
            return AndroidJNISafe::FromReflectedField(release.member);
        }
    }
    catch (const MonoException& reflective)
    {
        // The direct lookup; its own error propagates instead of the held one.
        JNIRef id = 0;
        switch (kind)
        {
        case MemberKind::kConstructor:
            // JNI has no separate constructor lookup: constructors are found as methods under a
            // reserved name.
            id = AndroidJNISafe::GetMethodID(klass, AndroidJNIHelper::kConstructorName, signature);
            break;
        case MemberKind::kMethod:
            // Static and instance members have separate JNI lookups, so a wrong isStatic fails
            // here even when name and signature are right.
            id = isStatic ? AndroidJNISafe::GetStaticMethodID(klass, name, signature)
                          : AndroidJNISafe::GetMethodID(klass, name, signature);
            break;
        case MemberKind::kField:
            id = isStatic ? AndroidJNISafe::GetStaticFieldID(klass, name, signature)
                          : AndroidJNISafe::GetFieldID(klass, name, signature);
            break;
        }
        if (id != 0)
            return id;
        reflective.Throw();
    }
    return 0;
}
} // namespace

bool AndroidJNIHelper::get_debug()
{
    // The flag lives in the native table; no copy is kept on this side.
    return AndroidJNINative().GetDebug();
}

void AndroidJNIHelper::set_debug(bool value)
{
    AndroidJNINative().SetDebug(value);
}

std::string AndroidJNIHelper::GetSignature(MonoObject* value)
{
    // A null argument has no class to inspect, so it is described as a plain Java object.
    if (value == nullptr)
        return kObjectDescriptor;
    bool isTypeObject = false;
    MonoClass* klass = ClassOfValue(value, isTypeObject);
    return SignatureOfClass(klass, value, isTypeObject);
}

// Works from the class and looks at the value just for proxies and Java handles, which must be
// asked for their Java name. With isTypeObject true the value is never treated as an instance, so
// callers that have just a class pass null and true.
std::string AndroidJNIHelper::SignatureOfClass(MonoClass* klass, MonoObject* value, bool isTypeObject)
{
    if (AndroidReflection::IsPrimitive(klass))
    {
        const PrimitiveInfo* info = PrimitiveOf(klass);
        // A primitive without a table entry gives an empty string and no error, so it adds nothing
        // to a signature.
        return info != nullptr ? info->descriptor : "";
    }
    if (klass == mono_orvane_defaults().stringClass)
        return kStringDescriptor;
    // For a type object the value is not the proxy itself, so this branch is skipped and the class
    // tests below decide.
    if (auto* proxy = isTypeObject ? nullptr : dynamic_cast<AndroidJavaProxy*>(value))
    {
        // The interface's reported name; the temporary handle is left to its own release.
        const ScriptRef<AndroidJavaObject> interfaceClass = Scripting::New<AndroidJavaObject>(
            proxy->GetInterfaceClass() != nullptr ? proxy->GetInterfaceClass()->GetRawClass() : 0);
        return "L" + interfaceClass->Call<JavaString>("getName", {}).value_or(std::string()) + ";";
    }
    if (IsExactly(klass, "AndroidJavaRunnable"))
        return kRunnableDescriptor;
    if (IsExactly(klass, "AndroidJavaClass"))
        return kClassDescriptor;
    if (IsExactly(klass, "AndroidJavaObject"))
    {
        // A type has no Java object behind it to ask, so it gets the general descriptor.
        if (isTypeObject)
            return kObjectDescriptor;
        // The object's Java class reports its name; that class handle is disposed however the
        // question ends.
        ScriptRef<AndroidJavaObject> javaClass =
            static_cast<AndroidJavaObject*>(value)->Call<ScriptRef<AndroidJavaObject>>("getClass", {});
        struct ClassDispose
        {
            AndroidJavaObject* handle;
            ~ClassDispose() { handle->Dispose(); }
        } dispose{javaClass.Get()};
        // The text from getName is used as it comes, so a handle on an ArrayList gives
        // Ljava.util.ArrayList; with its dots. If Java returns no name, the result is just L and a
        // semicolon.
        return "L" + javaClass->Call<JavaString>("getName", {}).value_or(std::string()) + ";";
    }
    if (IsArrayClass(klass))
    {
        if (klass->rank != 1)
            throw System::Exception("JNI: System.Array in n dimensions is not allowed");
        // Recurses on the element class as a type. An int[][] has rank 1 with int[] elements, so
        // it gives two brackets and then int's descriptor, while int[,] has rank 2 and is refused
        // above.
        return "[" + SignatureOfClass(klass->elementClass, nullptr, true);
    }
    // Subclasses of AndroidJavaObject other than AndroidJavaClass end here too, since the tests
    // above match exact classes.
    throw System::Exception(
        "JNI: Unknown signature for type '" + AndroidJNIPrimitives::TypeNameOf(klass) + "' (obj = " +
        (value != nullptr ? AndroidJNIPrimitives::TypeNameOf(mono_object_get_class(value)) : std::string("null")) +
        ") " + (isTypeObject ? "equal" : "instance"));
}

namespace
{
// "(" and every argument's signature. A boxed primitive, the commonest argument, writes its
// descriptor straight into the signature; it is its own class, so GetSignature would give the
// same. Every other value takes GetSignature's whole path.
std::string ArgumentSignatures(const std::vector<MonoObject*>& args)
{
    // The parenthesis is left open; both callers add the closing part with the result type.
    std::string signature = "(";
    for (MonoObject* argument : args)
    {
        // Null is tested before its class is read; it then takes the GetSignature path, which has
        // an answer for null.
        const PrimitiveInfo* info = argument != nullptr ? PrimitiveOf(mono_object_get_class(argument)) : nullptr;
        if (info != nullptr)
            signature += info->descriptor;
        else
            signature += AndroidJNIHelper::GetSignature(argument);
    }
    return signature;
}
} // namespace

std::string AndroidJNIHelper::GetSignature(const std::vector<MonoObject*>& args)
{
    std::string signature = ArgumentSignatures(args);
    // No parenthesis is added here, so the constant has to supply the closing one along with the
    // void result.
    signature += kVoidResult;
    return signature;
}

std::string AndroidJNIHelper::GetSignature(const std::vector<MonoObject*>& args, MonoClass* returnType)
{
    std::string signature = ArgumentSignatures(args);
    signature += ")";
    // There is no returned value yet, so the class is described as a type: an AndroidJavaObject
    // result gets the general object descriptor, not a specific class.
    signature += SignatureOfClass(returnType, nullptr, true);
    return signature;
}

JNIRef AndroidJNIHelper::GetConstructorID(JNIRef klass, const std::string& signature)
{
    // The empty name and the false are placeholders, as the constructor branches of LookUp read
    // neither.
    return LookUp(MemberKind::kConstructor, klass, std::string(), signature, false);
}

JNIRef AndroidJNIHelper::GetMethodID(JNIRef klass, const std::string& name, const std::string& signature, bool isStatic)
{
    return LookUp(MemberKind::kMethod, klass, name, signature, isStatic);
}

JNIRef AndroidJNIHelper::GetFieldID(JNIRef klass, const std::string& name, const std::string& signature, bool isStatic)
{
    return LookUp(MemberKind::kField, klass, name, signature, isStatic);
}

// Produces one slot per argument in the same order. Strings, arrays, proxies and runnables get
// references made for this call, which the caller hands back through DeleteJNIArgArray once the
// Java call is done.
JValueArray AndroidJNIHelper::CreateJNIArgArray(const std::vector<MonoObject*>& args)
{
    // Zeroed slots matter: a null argument is skipped below, and its zero is what Java sees as
    // null.
    JValueArray values(args.size(), jvalue{});
    for (size_t i = 0; i < args.size(); ++i)
    {
        MonoObject* argument = args[i];
        if (argument == nullptr)
            continue;
        MonoClass* klass = mono_object_get_class(argument);
        // One of the eight, the commonest argument, is told by its type code alone; the full
        // primitive test is left to the rest, which it keeps zero.
        const PrimitiveInfo* info = PrimitiveOf(klass);
        if (info != nullptr || AndroidReflection::IsPrimitive(klass))
        {
            // A primitive outside the table has no info, and kNone stands in so that the switch
            // leaves its slot zero.
            switch (info != nullptr ? info->kind : Primitive::kNone)
            {
            case Primitive::kInt:
                values[i].i = Unboxed<int32_t>(argument);
                break;
            case Primitive::kBool:
                values[i].z = Unboxed<bool>(argument);
                break;
            case Primitive::kByte:
                // A managed byte is unsigned and Java's is signed, so the bits are kept and the
                // reading changes: 200 arrives in Java as -56.
                values[i].b = static_cast<int8_t>(Unboxed<uint8_t>(argument));
                break;
            case Primitive::kShort:
                values[i].s = Unboxed<int16_t>(argument);
                break;
            case Primitive::kLong:
                values[i].j = Unboxed<int64_t>(argument);
                break;
            case Primitive::kFloat:
                values[i].f = Unboxed<float>(argument);
                break;
            case Primitive::kDouble:
                values[i].d = Unboxed<double>(argument);
                break;
            case Primitive::kChar:
                values[i].c = Unboxed<uint16_t>(argument);
                break;
            case Primitive::kNone:
                break; // left zero, as the runtime's other primitives are
            }
            continue;
        }
        if (auto* string = dynamic_cast<MonoString*>(argument))
        {
            values[i].l = AndroidJNISafe::NewStringUTF(JavaTextOf(string));
            continue;
        }
        if (auto* handle = dynamic_cast<AndroidJavaObject*>(argument))
        {
            // These references are borrowed from the handle, not made for the call, so
            // DeleteJNIArgArray must leave them alone. A class handle passes its class, any other
            // handle its object.
            values[i].l =
                dynamic_cast<AndroidJavaClass*>(handle) != nullptr ? handle->GetRawClass() : handle->GetRawObject();
            continue;
        }
        if (auto* array = dynamic_cast<MonoArray*>(argument))
        {
            values[i].l = ConvertToJNIArray(array);
            continue;
        }
        if (auto* proxy = dynamic_cast<AndroidJavaProxy*>(argument))
        {
            values[i].l = CreateJavaProxy(proxy);
            continue;
        }
        if (auto* runnable = dynamic_cast<AndroidJavaRunnable*>(argument))
        {
            values[i].l = CreateJavaRunnable(runnable);
            continue;
        }
        throw System::Exception("JNI: Unknown argument type '" + AndroidJNIPrimitives::TypeNameOf(klass) + "'");
    }
    return values;
}

// Expects the same argument list that built jniArgs, since the managed type at an index decides
// whether the slot there holds a reference to delete. Java handles are left out because their
// references belong to the handle. A kind that starts to make references in CreateJNIArgArray must
// be added here.
void AndroidJNIHelper::DeleteJNIArgArray(const std::vector<MonoObject*>& args, const JValueArray& jniArgs)
{
    // Stops at the shorter list, so a mismatch in length never reads past either one.
    for (size_t i = 0; i < args.size() && i < jniArgs.size(); ++i)
        // Boxed values made no reference; they are most arguments and skip the casts.
        if (args[i] != nullptr && !mono_class_is_valuetype(mono_object_get_class(args[i])) &&
            (dynamic_cast<MonoString*>(args[i]) != nullptr || dynamic_cast<AndroidJavaRunnable*>(args[i]) != nullptr ||
             dynamic_cast<AndroidJavaProxy*>(args[i]) != nullptr || dynamic_cast<MonoArray*>(args[i]) != nullptr))
            AndroidJNISafe::DeleteLocalRef(jniArgs[i].l);
}

JNIRef AndroidJNIHelper::CreateJavaRunnable(AndroidJavaRunnable* runnable)
{
    return _AndroidJNIHelper::CreateJavaRunnable(runnable);
}

JNIRef AndroidJNIHelper::CreateJavaProxy(AndroidJavaProxy* proxy)
{
    return AndroidJNINative().CreateJavaProxy(proxy);
}

// Returns a new local reference that the caller must delete. Primitive arrays are copied out and
// converted in one call; strings and Java handles are stored as references in an object array.
JNIRef AndroidJNIHelper::ConvertToJNIArray(MonoArray* array)
{
    MonoClass* arrayClass = mono_object_get_class(array);
    MonoClass* element = arrayClass != nullptr ? arrayClass->elementClass : nullptr;
    if (AndroidReflection::IsPrimitive(element))
    {
        // The check has to come before Elements, which would run through all dimensions as one
        // flat list.
        if (array->rank != 1)
            throw System::InvalidCastException("Specified cast is not valid.");
        const PrimitiveInfo* info = PrimitiveOf(element);
        switch (info != nullptr ? info->kind : Primitive::kNone)
        {
        case Primitive::kInt:
            return AndroidJNISafe::ToIntArray(Elements<int32_t>(array));
        case Primitive::kBool:
        {
            // Booleans are read as bytes first, as a packed std::vector<bool> cannot be the target
            // of a memory copy. Any nonzero byte counts as true.
            std::vector<bool> values;
            for (uint8_t byte : Elements<uint8_t>(array))
                values.push_back(byte != 0);
            return AndroidJNISafe::ToBooleanArray(values);
        }
        case Primitive::kByte:
            return AndroidJNISafe::ToByteArray(Elements<uint8_t>(array));
        case Primitive::kShort:
            return AndroidJNISafe::ToShortArray(Elements<int16_t>(array));
        case Primitive::kLong:
            return AndroidJNISafe::ToLongArray(Elements<int64_t>(array));
        case Primitive::kFloat:
            return AndroidJNISafe::ToFloatArray(Elements<float>(array));
        case Primitive::kDouble:
            return AndroidJNISafe::ToDoubleArray(Elements<double>(array));
        case Primitive::kChar:
            return AndroidJNISafe::ToCharArray(Elements<uint16_t>(array));
        case Primitive::kNone:
            // A primitive with no Java counterpart in the table gives a null array, not an
            // exception.
            return 0;
        }
    }
    const int32_t length = static_cast<int32_t>(array->rank == 1 ? array->length : array->lengths[0]);
    if (element == mono_orvane_defaults().stringClass)
    {
        const JNIRef stringClass = AndroidJNISafe::FindClass("java/lang/String");
        const JNIRef result = AndroidJNI::NewObjectArray(length, stringClass, 0);
        for (int32_t i = 0; i < length; ++i)
        {
            // The slot holds a pointer to the string object, so it is read through one more level;
            // it may be null.
            auto* string = *reinterpret_cast<MonoString**>(mono_array_addr_with_size(array, sizeof(void*), i));
            const JNIRef javaString = AndroidJNISafe::NewStringUTF(JavaTextOf(string));
            AndroidJNI::SetObjectArrayElement(result, i, javaString);
            // The Java array now holds the string itself. Deleting the local reference on every
            // pass keeps the count from growing with the array's length.
            AndroidJNISafe::DeleteLocalRef(javaString);
        }
        AndroidJNISafe::DeleteLocalRef(stringClass);
        return result;
    }
    if (IsExactly(element, "AndroidJavaObject"))
    {
        // Slots start at 0, so null handles, which the loop skips, end up as null elements in
        // Java.
        std::vector<JNIRef> references(static_cast<size_t>(length), 0);
        // Fetched up front so that the loop can switch to it as soon as two element classes
        // differ.
        const JNIRef fallback = AndroidJNISafe::FindClass("java/lang/Object");
        JNIRef elementClass = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            auto* handle = *reinterpret_cast<AndroidJavaObject**>(mono_array_addr_with_size(array, sizeof(void*), i));
            if (handle == nullptr)
                continue;
            // Borrowed from the handle, so these references are not deleted after the array is
            // built.
            references[static_cast<size_t>(i)] = handle->GetRawObject();
            const JNIRef klass = handle->GetRawClass();
            // The first class found becomes the element type and any difference falls back to
            // Object. Classes A, A, B give A, A, Object, and a later A differs from Object and
            // leaves it there. The test compares reference values, not classes. If all handles are
            // null, the class stays 0.
            if (klass != elementClass)
                elementClass = elementClass == 0 ? klass : fallback;
        }
        const JNIRef result = AndroidJNISafe::ToObjectArray(references, elementClass);
        // Must wait until the array exists, because the fallback may be its element class.
        AndroidJNISafe::DeleteLocalRef(fallback);
        return result;
    }
    // Nested arrays end here as well: the element class of int[][] is int[], which matches none of
    // the cases above.
    throw System::Exception("JNI: Unknown array type '" + AndroidJNIPrimitives::TypeNameOf(element) + "'");
}

// The reverse of ConvertToJNIArray, with the element class supplied by the caller because a JNIRef
// does not carry it. The Java array is read and not released here, so its reference stays with the
// caller.
MonoArray* AndroidJNIHelper::ConvertFromJNIArray(MonoClass* elementClass, JNIRef array)
{
    if (AndroidReflection::IsPrimitive(elementClass))
    {
        const PrimitiveInfo* info = PrimitiveOf(elementClass);
        // Shared by the primitive cases: an empty optional becomes a null managed array, and
        // otherwise the elements are copied one by one. sizeof(Element) must match the slot size
        // of elementClass, which the choice of case ensures.
        auto fill = [&](const auto& values) -> MonoArray*
        {
            if (!values)
                return nullptr;
            MonoArray* result = mono_array_new(mono_domain_get(), elementClass, values->size());
            using Element = typename std::decay_t<decltype(*values)>::value_type;
            // The null test sits in the loop condition so that a failed allocation skips the
            // copying and returns null.
            for (size_t i = 0; result != nullptr && i < values->size(); ++i)
            {
                const Element value = (*values)[i];
                std::memcpy(mono_array_addr_with_size(result, static_cast<int>(sizeof(Element)), i), &value,
                            sizeof(Element));
            }
            return result;
        };
        switch (info != nullptr ? info->kind : Primitive::kNone)
        {
        case Primitive::kInt:
            return fill(AndroidJNISafe::FromIntArray(array));
        case Primitive::kBool:
        {
            const std::optional<std::vector<bool>> values = AndroidJNISafe::FromBooleanArray(array);
            // Tested here as well as in fill, because the next step reads the values before fill
            // sees them.
            if (!values)
                return nullptr;
            // Spreads the packed bits to one byte per value, 1 or 0, which is the width of a
            // managed bool slot.
            std::vector<uint8_t> bytes(values->begin(), values->end());
            return fill(std::optional<std::vector<uint8_t>>(bytes));
        }
        case Primitive::kByte:
            return fill(AndroidJNISafe::FromByteArray(array));
        case Primitive::kShort:
            return fill(AndroidJNISafe::FromShortArray(array));
        case Primitive::kLong:
            return fill(AndroidJNISafe::FromLongArray(array));
        case Primitive::kFloat:
            return fill(AndroidJNISafe::FromFloatArray(array));
        case Primitive::kDouble:
            return fill(AndroidJNISafe::FromDoubleArray(array));
        case Primitive::kChar:
            return fill(AndroidJNISafe::FromCharArray(array));
        case Primitive::kNone:
            return nullptr;
        }
    }
    if (elementClass == mono_orvane_defaults().stringClass)
    {
        const int32_t length = AndroidJNISafe::GetArrayLength(array);
        MonoArray* result = AndroidJNIPrimitives::NewArrayOfJavaLength(elementClass, length);
        for (int32_t i = 0; i < length; ++i)
        {
            const JNIRef element = AndroidJNI::GetObjectArrayElement(array, i);
            const JavaString text = AndroidJNISafe::GetStringUTFChars(element);
            // A null Java string stays a null slot, while an empty one becomes an empty managed
            // string.
            MonoString* string = text ? mono_string_new_wrapper(text->c_str()) : nullptr;
            // Storing a reference in a managed array has to go through the write barrier, or the
            // garbage collector could miss it.
            mono_gc_wbarrier_set_arrayref(result, mono_array_addr_with_size(result, sizeof(void*), i), string);
            // Every element read made its own local reference, so it is dropped before the next
            // pass.
            AndroidJNISafe::DeleteLocalRef(element);
        }
        return result;
    }
    if (IsExactly(elementClass, "AndroidJavaObject"))
    {
        const int32_t length = AndroidJNISafe::GetArrayLength(array);
        MonoArray* result = AndroidJNIPrimitives::NewArrayOfJavaLength(elementClass, length);
        for (int32_t i = 0; i < length; ++i)
        {
            const JNIRef element = AndroidJNISafe::GetObjectArrayElement(array, i);
            // A null element stays null; the handle keeps its own references to any other.
            const ScriptRef<AndroidJavaObject> handle =
                element != 0 ? AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(element) : nullptr;
            // The array has to hold the handle before the ScriptRef leaves scope at the end of
            // this pass; from then on the array keeps it alive.
            mono_gc_wbarrier_set_arrayref(result, mono_array_addr_with_size(result, sizeof(void*), i), handle.Get());
        }
        return result;
    }
    throw System::Exception("JNI: Unknown return type '" + AndroidJNIPrimitives::TypeNameOf(elementClass) + "'");
}
} // namespace OrvaneEngine

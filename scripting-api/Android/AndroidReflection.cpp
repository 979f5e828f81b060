/*
 * Classifies script types and asks a Java helper class for reflected members and proxy instances.
 * The lookups take the helper's class and method IDs from Helper(), which finds them once under a
 * mutex and shares them, then pack their arguments in the order of the Java signature and make a
 * static call. Strings made for a call are released when it ends. The type tests do not touch this
 * shared state.
 */
#include "scripting-api/Android/AndroidReflection.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNISafe.h"

#include <memory>
#include <mutex>

namespace OrvaneEngine
{
namespace
{
// Guards the creation and reset of s_Helper. Callers use the reference from Helper() after the
// lock is gone, so a reset must not overlap a lookup.
std::mutex s_HelperMutex;
std::unique_ptr<AndroidReflection::HelperState> s_Helper;

// Deletes the Java strings a lookup made, however the lookup ends.
struct TemporaryStrings
{
    JNIRef first = 0;
    JNIRef second = 0;
    ~TemporaryStrings()
    {
        AndroidJNISafe::DeleteLocalRef(first);
        AndroidJNISafe::DeleteLocalRef(second);
    }
};
} // namespace

bool AndroidReflection::IsPrimitive(MonoClass* type)
{
    // An enum answers false here whatever integer type lies beneath it.
    if (type == nullptr || mono_class_is_enum(type))
        return false;
    const int code = mono_type_get_type(mono_class_get_type(type));
    // Relies on the type codes from boolean to double being consecutive; string comes right after
    // them and is left out. The pointer-sized integers lie outside that range and are tested
    // separately.
    return (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8) || code == MONO_TYPE_I || code == MONO_TYPE_U;
}

bool AndroidReflection::IsAssignableFrom(MonoClass* type, MonoClass* from)
{
    // The argument order is reversed for the runtime, and true makes interfaces count. With type
    // object and from string the answer is true, the other way round false.
    return type != nullptr && from != nullptr && mono_class_is_subclass_of(from, type, true);
}

JNIRef AndroidReflection::GetStaticMethodID(const std::string& className, const std::string& methodName,
                                            const std::string& signature)
{
    const JNIRef klass = AndroidJNISafe::FindClass(className);
    // Releases the class reference on return and on a throw alike. The method ID does not depend
    // on that local reference.
    struct ClassRelease
    {
        JNIRef klass;
        ~ClassRelease() { AndroidJNISafe::DeleteLocalRef(klass); }
    } release{klass};
    return AndroidJNISafe::GetStaticMethodID(klass, methodName, signature);
}

const AndroidReflection::HelperState& AndroidReflection::Helper()
{
    std::lock_guard<std::mutex> lock(s_HelperMutex);
    if (s_Helper == nullptr)
    {
        // Filled aside and published last, so a throw halfway leaves s_Helper null and the next
        // call starts again.
        auto state = std::make_unique<HelperState>();
        // The global reference is what is kept; the lookup's local one is released, not left
        // for the thread's frame to drop.
        const JNIRef local = AndroidJNISafe::FindClass(kHelperClass);
        state->helperClass = AndroidJNI::NewGlobalRef(local);
        AndroidJNISafe::DeleteLocalRef(local);
        // GetStaticMethodID must not call Helper(), since the mutex is already held here and is
        // not recursive.
        state->getConstructorMemberID = GetStaticMethodID(kHelperClass, kGetConstructorName, kGetConstructorSignature);
        state->getMethodMemberID = GetStaticMethodID(kHelperClass, kGetMethodName, kGetMethodSignature);
        state->getFieldMemberID = GetStaticMethodID(kHelperClass, kGetFieldName, kGetFieldSignature);
        state->newProxyInstanceID = GetStaticMethodID(kHelperClass, kNewProxyName, kNewProxySignature);
        s_Helper = std::move(state);
    }
    return *s_Helper;
}

void AndroidReflection::ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_HelperMutex);
    s_Helper.reset();
}

JNIRef AndroidReflection::GetConstructorMember(JNIRef klass, const std::string& signature)
{
    const HelperState& helper = Helper();
    JValueArray args(2, jvalue{});
    args[0].l = klass;
    TemporaryStrings strings;
    // The reference goes both into the argument and into the guard, whose destructor runs only
    // after the Java call has returned.
    strings.first = args[1].l = AndroidJNISafe::NewStringUTF(signature);
    return AndroidJNISafe::CallStaticObjectMethod(helper.helperClass, helper.getConstructorMemberID, args);
}

// Serves methods and fields alike, because both helper signatures take a class, two strings and a
// boolean; only memberID tells them apart.
JNIRef AndroidReflection::GetMember(JNIRef memberID, JNIRef klass, const std::string& name,
                                    const std::string& signature, bool isStatic)
{
    JValueArray args(4, jvalue{});
    args[0].l = klass;
    TemporaryStrings strings;
    strings.first = args[1].l = AndroidJNISafe::NewStringUTF(name);
    strings.second = args[2].l = AndroidJNISafe::NewStringUTF(signature);
    args[3].z = isStatic;
    return AndroidJNISafe::CallStaticObjectMethod(Helper().helperClass, memberID, args);
}

JNIRef AndroidReflection::GetMethodMember(JNIRef klass, const std::string& name, const std::string& signature,
                                          bool isStatic)
{
    return GetMember(Helper().getMethodMemberID, klass, name, signature, isStatic);
}

JNIRef AndroidReflection::GetFieldMember(JNIRef klass, const std::string& name, const std::string& signature,
                                         bool isStatic)
{
    return GetMember(Helper().getFieldMemberID, klass, name, signature, isStatic);
}

JNIRef AndroidReflection::NewProxyInstance(int32_t delegateHandle, JNIRef interfaceClass)
{
    const HelperState& helper = Helper();
    JValueArray args(2, jvalue{});
    args[0].i = delegateHandle;
    args[1].l = interfaceClass;
    return AndroidJNISafe::CallStaticObjectMethod(helper.helperClass, helper.newProxyInstanceID, args);
}
} // namespace OrvaneEngine

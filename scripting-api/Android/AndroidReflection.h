#pragma once
// OrvaneEngine.AndroidReflection: type tests on script types, and reflective member lookups
// through the engine's Java-side helper class (not part of this program: only its four static
// methods are called). Where no Java runtime exists the helper is never found and every lookup
// answers zero.
#include "scripting-api/Android/AndroidJNINative.h"

#include <string>

struct MonoClass;

namespace OrvaneEngine
{
class AndroidReflection
{
public:
    // The Java-side helper (lookup form) and its methods.
    static constexpr const char* kHelperClass = "com/orvane/engine/ReflectionHelper";
    static constexpr const char* kGetConstructorName = "getConstructorID";
    static constexpr const char* kGetConstructorSignature =
        "(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;";
    static constexpr const char* kGetMethodName = "getMethodID";
    static constexpr const char* kGetMethodSignature =
        "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;";
    static constexpr const char* kGetFieldName = "getFieldID";
    static constexpr const char* kGetFieldSignature =
        "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Field;";
    static constexpr const char* kNewProxyName = "newProxyInstance";
    static constexpr const char* kNewProxySignature = "(ILjava/lang/Class;)Ljava/lang/Object;";

    // The runtime's primitive test: the numeric types, bool, char and the pointer-sized ones.
    static bool IsPrimitive(MonoClass* type);
    // Whether a value of type `from` can be stored where `type` is expected.
    static bool IsAssignableFrom(MonoClass* type, MonoClass* from);

    static JNIRef GetStaticMethodID(const std::string& className, const std::string& methodName,
                                    const std::string& signature);
    // New local references to the reflected member, or zero.
    static JNIRef GetConstructorMember(JNIRef klass, const std::string& signature);
    static JNIRef GetMethodMember(JNIRef klass, const std::string& name, const std::string& signature, bool isStatic);
    static JNIRef GetFieldMember(JNIRef klass, const std::string& name, const std::string& signature, bool isStatic);
    static JNIRef NewProxyInstance(int32_t delegateHandle, JNIRef interfaceClass);

    // The helper's class and method IDs, found on first use and kept.
    struct HelperState
    {
        JNIRef helperClass = 0;
        JNIRef getConstructorMemberID = 0;
        JNIRef getMethodMemberID = 0;
        JNIRef getFieldMemberID = 0;
        JNIRef newProxyInstanceID = 0;
    };
    static const HelperState& Helper();
    // Tests: the next use finds the helper again (its global reference is not released here).
    static void ResetForTests();

private:
    static JNIRef GetMember(JNIRef memberID, JNIRef klass, const std::string& name, const std::string& signature,
                            bool isStatic);
};
} // namespace OrvaneEngine

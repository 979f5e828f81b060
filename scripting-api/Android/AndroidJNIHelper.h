#pragma once
// OrvaneEngine.AndroidJNIHelper: JNI signatures of script values, constructor, method and
// field ID lookups (reflective first, then direct), argument arrays and script-to-Java array
// conversions. Script values are runtime objects: boxed primitives, strings, arrays, type
// objects and the Java handles. Every JNI step goes through AndroidJNISafe or AndroidJNI.
#include "scripting-api/Android/AndroidJNINative.h"

#include <string>
#include <vector>

struct MonoArray;
struct MonoClass;

namespace OrvaneEngine
{
class AndroidJavaProxy;
struct AndroidJavaRunnable;

class AndroidJNIHelper
{
public:
    static constexpr const char* kObjectDescriptor = "Ljava/lang/Object;";
    static constexpr const char* kStringDescriptor = "Ljava/lang/String;";
    static constexpr const char* kRunnableDescriptor = "Ljava/lang/Runnable;";
    static constexpr const char* kClassDescriptor = "Ljava/lang/Class;";
    static constexpr const char* kVoidResult = ")V";
    static constexpr const char* kConstructorName = "<init>";

    static bool get_debug();
    static void set_debug(bool value);

    // ---- Signatures ----
    // Of one value; a type object stands for its type.
    static std::string GetSignature(MonoObject* value);
    static std::string GetSignature(const std::vector<MonoObject*>& args);
    static std::string GetSignature(const std::vector<MonoObject*>& args, MonoClass* returnType);

    // ---- ID lookups ----
    static JNIRef GetConstructorID(JNIRef klass, const std::string& signature = std::string());
    static JNIRef GetMethodID(JNIRef klass, const std::string& name, const std::string& signature = std::string(),
                              bool isStatic = false);
    static JNIRef GetFieldID(JNIRef klass, const std::string& name, const std::string& signature = std::string(),
                             bool isStatic = false);

    // ---- Arguments ----
    static JValueArray CreateJNIArgArray(const std::vector<MonoObject*>& args);
    // Deletes only the references CreateJNIArgArray made (strings and arrays).
    static void DeleteJNIArgArray(const std::vector<MonoObject*>& args, const JValueArray& jniArgs);

    // ---- Proxies ----
    // New local references to the Java object standing for the callback or proxy; zero where
    // no Java runtime exists.
    static JNIRef CreateJavaRunnable(AndroidJavaRunnable* runnable);
    static JNIRef CreateJavaProxy(AndroidJavaProxy* proxy);

    // ---- Arrays ----
    // A new local reference; zero for an unhandled primitive element type.
    static JNIRef ConvertToJNIArray(MonoArray* array);
    // A new script array of the element class; null for an unhandled primitive element type.
    static MonoArray* ConvertFromJNIArray(MonoClass* elementClass, JNIRef array);

private:
    static std::string SignatureOfClass(MonoClass* klass, MonoObject* value, bool isTypeObject);
};
} // namespace OrvaneEngine

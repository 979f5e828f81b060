#pragma once
// The native side of the Android bridge: one table of function pointers, one per raw JNI
// operation. Its default entries answer as this platform does, where no Java virtual machine
// exists: zero, null, false or 0.0, and nothing for the operations without a result. A test
// installs a table of its own (Testing/FakeJNI.h) to drive the managed logic through real
// answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MonoObject;

namespace OrvaneEngine
{
// A JNI reference (object, class, string, array, reflected member, throwable) or a method or
// field ID: pointer-sized and opaque, zero for none.
using JNIRef = intptr_t;
// A Java string as a script sees it: null or UTF-8 text.
using JavaString = std::optional<std::string>;

// One JNI argument: an 8-byte union whose members all start at byte 0.
union jvalue
{
    // Zero-filled, as a new argument array is.
    constexpr jvalue() : j(0) {}
    bool z;
    int8_t b;
    uint16_t c;
    int16_t s;
    int32_t i;
    int64_t j;
    float f;
    double d;
    JNIRef l;
};
static_assert(sizeof(jvalue) == 8, "a jvalue is 8 bytes");

using JValueArray = std::vector<jvalue>;

// The primitive families: JNI name, script element type.
#define ORVANE_JNI_PRIMITIVES(X)                                                                                       \
    X(Boolean, bool)                                                                                                   \
    X(Byte, uint8_t)                                                                                                   \
    X(Char, uint16_t)                                                                                                  \
    X(Short, int16_t)                                                                                                  \
    X(Int, int32_t)                                                                                                    \
    X(Long, int64_t)                                                                                                   \
    X(Float, float)                                                                                                    \
    X(Double, double)

// The value families of calls and fields: the primitives, references and strings.
#define ORVANE_JNI_VALUES(X)                                                                                           \
    ORVANE_JNI_PRIMITIVES(X)                                                                                           \
    X(Object, JNIRef)                                                                                                  \
    X(String, JavaString)

struct AndroidJNINativeTable
{
    int32_t (*AttachCurrentThread)();
    int32_t (*DetachCurrentThread)();
    int32_t (*GetVersion)();
    int32_t (*PushLocalFrame)(int32_t capacity);
    JNIRef (*PopLocalFrame)(JNIRef result);
    int32_t (*EnsureLocalCapacity)(int32_t capacity);
    JNIRef (*FindClass)(const std::string& name);
    JNIRef (*GetSuperclass)(JNIRef klass);
    bool (*IsAssignableFrom)(JNIRef klass, JNIRef other);
    JNIRef (*FromReflectedMethod)(JNIRef method);
    JNIRef (*FromReflectedField)(JNIRef field);
    JNIRef (*ToReflectedMethod)(JNIRef klass, JNIRef methodID, bool isStatic);
    JNIRef (*ToReflectedField)(JNIRef klass, JNIRef fieldID, bool isStatic);
    int32_t (*Throw)(JNIRef throwable);
    int32_t (*ThrowNew)(JNIRef klass, const std::string& message);
    JNIRef (*ExceptionOccurred)();
    void (*ExceptionDescribe)();
    void (*ExceptionClear)();
    void (*FatalError)(const std::string& message);
    JNIRef (*NewGlobalRef)(JNIRef object);
    JNIRef (*NewLocalRef)(JNIRef object);
    void (*DeleteGlobalRef)(JNIRef object);
    void (*DeleteLocalRef)(JNIRef object);
    bool (*IsSameObject)(JNIRef a, JNIRef b);
    JNIRef (*AllocObject)(JNIRef klass);
    JNIRef (*NewObject)(JNIRef klass, JNIRef constructorID, const JValueArray& args);
    JNIRef (*GetObjectClass)(JNIRef object);
    bool (*IsInstanceOf)(JNIRef object, JNIRef klass);
    JNIRef (*GetMethodID)(JNIRef klass, const std::string& name, const std::string& signature);
    JNIRef (*GetFieldID)(JNIRef klass, const std::string& name, const std::string& signature);
    JNIRef (*GetStaticMethodID)(JNIRef klass, const std::string& name, const std::string& signature);
    JNIRef (*GetStaticFieldID)(JNIRef klass, const std::string& name, const std::string& signature);
    JNIRef (*NewStringUTF)(const JavaString& text);
    int32_t (*GetStringUTFLength)(JNIRef string);
    JavaString (*GetStringUTFChars)(JNIRef string);
    void (*CallVoidMethod)(JNIRef object, JNIRef methodID, const JValueArray& args);
    void (*CallStaticVoidMethod)(JNIRef klass, JNIRef methodID, const JValueArray& args);
#define ORVANE_JNI_TABLE_VALUE(Name, Type)                                                                             \
    Type (*Call##Name##Method)(JNIRef object, JNIRef methodID, const JValueArray& args);                               \
    Type (*CallStatic##Name##Method)(JNIRef klass, JNIRef methodID, const JValueArray& args);                          \
    Type (*Get##Name##Field)(JNIRef object, JNIRef fieldID);                                                           \
    void (*Set##Name##Field)(JNIRef object, JNIRef fieldID, Type value);                                               \
    Type (*GetStatic##Name##Field)(JNIRef klass, JNIRef fieldID);                                                      \
    void (*SetStatic##Name##Field)(JNIRef klass, JNIRef fieldID, Type value);
    ORVANE_JNI_VALUES(ORVANE_JNI_TABLE_VALUE)
#undef ORVANE_JNI_TABLE_VALUE
#define ORVANE_JNI_TABLE_ARRAY(Name, Type)                                                                             \
    JNIRef (*To##Name##Array)(const std::vector<Type>& array);                                                         \
    std::optional<std::vector<Type>> (*From##Name##Array)(JNIRef array);                                               \
    JNIRef (*New##Name##Array)(int32_t length);                                                                        \
    Type (*Get##Name##ArrayElement)(JNIRef array, int32_t index);                                                      \
    void (*Set##Name##ArrayElement)(JNIRef array, int32_t index, Type value);
    ORVANE_JNI_PRIMITIVES(ORVANE_JNI_TABLE_ARRAY)
#undef ORVANE_JNI_TABLE_ARRAY
    JNIRef (*ToObjectArray)(const std::vector<JNIRef>& array, JNIRef elementClass);
    std::optional<std::vector<JNIRef>> (*FromObjectArray)(JNIRef array);
    JNIRef (*NewObjectArray)(int32_t length, JNIRef elementClass, JNIRef initialElement);
    int32_t (*GetArrayLength)(JNIRef array);
    JNIRef (*GetObjectArrayElement)(JNIRef array, int32_t index);
    void (*SetObjectArrayElement)(JNIRef array, int32_t index, JNIRef value);
    // Of AndroidJNIHelper.
    bool (*GetDebug)();
    void (*SetDebug)(bool value);
    JNIRef (*CreateJavaProxy)(MonoObject* proxy);
};

// The table of a platform without a Java virtual machine.
const AndroidJNINativeTable& AndroidJNIConstantTable();
// The table in use.
const AndroidJNINativeTable& AndroidJNINative();
// Tests: installs a table (null restores the constants); the caller keeps it alive.
void SetAndroidJNINativeForTests(const AndroidJNINativeTable* table);
} // namespace OrvaneEngine

#include "scripting-api/Android/AndroidJNINative.h"

#include <atomic>
#include <type_traits>

namespace OrvaneEngine
{
namespace
{
// What every operation answers without a Java virtual machine.
template<class R, class... A>
R Constant(A...)
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

AndroidJNINativeTable MakeConstantTable()
{
    AndroidJNINativeTable t{};
    t.AttachCurrentThread = &Constant;
    t.DetachCurrentThread = &Constant;
    t.GetVersion = &Constant;
    t.PushLocalFrame = &Constant;
    t.PopLocalFrame = &Constant;
    t.EnsureLocalCapacity = &Constant;
    t.FindClass = &Constant;
    t.GetSuperclass = &Constant;
    t.IsAssignableFrom = &Constant;
    t.FromReflectedMethod = &Constant;
    t.FromReflectedField = &Constant;
    t.ToReflectedMethod = &Constant;
    t.ToReflectedField = &Constant;
    t.Throw = &Constant;
    t.ThrowNew = &Constant;
    t.ExceptionOccurred = &Constant;
    t.ExceptionDescribe = &Constant;
    t.ExceptionClear = &Constant;
    t.FatalError = &Constant;
    t.NewGlobalRef = &Constant;
    t.NewLocalRef = &Constant;
    t.DeleteGlobalRef = &Constant;
    t.DeleteLocalRef = &Constant;
    t.IsSameObject = &Constant;
    t.AllocObject = &Constant;
    t.NewObject = &Constant;
    t.GetObjectClass = &Constant;
    t.IsInstanceOf = &Constant;
    t.GetMethodID = &Constant;
    t.GetFieldID = &Constant;
    t.GetStaticMethodID = &Constant;
    t.GetStaticFieldID = &Constant;
    t.NewStringUTF = &Constant;
    t.GetStringUTFLength = &Constant;
    t.GetStringUTFChars = &Constant;
    t.CallVoidMethod = &Constant;
    t.CallStaticVoidMethod = &Constant;
#define ORVANE_JNI_CONSTANT_VALUE(Name, Type)                                                                          \
    t.Call##Name##Method = &Constant;                                                                                  \
    t.CallStatic##Name##Method = &Constant;                                                                            \
    t.Get##Name##Field = &Constant;                                                                                    \
    t.Set##Name##Field = &Constant;                                                                                    \
    t.GetStatic##Name##Field = &Constant;                                                                              \
    t.SetStatic##Name##Field = &Constant;
    ORVANE_JNI_VALUES(ORVANE_JNI_CONSTANT_VALUE)
#undef ORVANE_JNI_CONSTANT_VALUE
#define ORVANE_JNI_CONSTANT_ARRAY(Name, Type)                                                                          \
    t.To##Name##Array = &Constant;                                                                                     \
    t.From##Name##Array = &Constant;                                                                                   \
    t.New##Name##Array = &Constant;                                                                                    \
    t.Get##Name##ArrayElement = &Constant;                                                                             \
    t.Set##Name##ArrayElement = &Constant;
    ORVANE_JNI_PRIMITIVES(ORVANE_JNI_CONSTANT_ARRAY)
#undef ORVANE_JNI_CONSTANT_ARRAY
    t.ToObjectArray = &Constant;
    t.FromObjectArray = &Constant;
    t.NewObjectArray = &Constant;
    t.GetArrayLength = &Constant;
    t.GetObjectArrayElement = &Constant;
    t.SetObjectArrayElement = &Constant;
    t.GetDebug = &Constant;
    t.SetDebug = &Constant;
    t.CreateJavaProxy = &Constant;
    return t;
}

std::atomic<const AndroidJNINativeTable*> s_Table{nullptr};
} // namespace

const AndroidJNINativeTable& AndroidJNIConstantTable()
{
    static const AndroidJNINativeTable table = MakeConstantTable();
    return table;
}

const AndroidJNINativeTable& AndroidJNINative()
{
    const AndroidJNINativeTable* table = s_Table.load(std::memory_order_acquire);
    return table != nullptr ? *table : AndroidJNIConstantTable();
}

void SetAndroidJNINativeForTests(const AndroidJNINativeTable* table)
{
    s_Table.store(table, std::memory_order_release);
}
} // namespace OrvaneEngine

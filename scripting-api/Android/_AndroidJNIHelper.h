#pragma once
// OrvaneEngine._AndroidJNIHelper, the internal half of the JNI helper that scripts cannot
// reach: boxing of script values into Java objects and unboxing back, the managed half of Java
// proxy creation, and the entry through which Java calls a script proxy.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Android/AndroidJNINative.h"

namespace OrvaneEngine
{
class AndroidJavaObject;
class AndroidJavaProxy;
struct AndroidJavaRunnable;

class _AndroidJNIHelper
{
public:
    // Null for null; a primitive or string as a new Java object of its wrapper class; a
    // class handle as an object handle of its class; an object handle itself; an array,
    // proxy or runnable as a handle of the Java object made for it. Anything else raises
    // the unknown-argument error.
    static ScriptRef<AndroidJavaObject> Box(MonoObject* value);
    // Java's boxed primitives as script primitives, strings as script strings, class objects
    // as class handles, arrays as script arrays; other objects stay as they are.
    static ScriptRef<MonoObject> Unbox(AndroidJavaObject* object);
    static ScriptRef<MonoArray> UnboxArray(AndroidJavaObject* object);

    // A new local reference to a Java runnable that runs the callback.
    static JNIRef CreateJavaRunnable(ScriptRef<AndroidJavaRunnable> runnable);
    // The managed half of making a proxy's Java object, which carries the handle by which
    // its calls find the proxy again.
    static JNIRef CreateJavaProxy(int32_t delegateHandle, AndroidJavaProxy* proxy);
    // A call from Java: a new local reference to the boxed result, or zero.
    static JNIRef InvokeJavaProxyMethod(AndroidJavaProxy* proxy, JNIRef methodName, JNIRef args);
};
} // namespace OrvaneEngine

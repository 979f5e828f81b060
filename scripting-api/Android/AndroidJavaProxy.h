#pragma once
// OrvaneEngine.AndroidJavaProxy: the script side of a Java interface. Java's calls of the
// interface's methods arrive as Java object handles, are unboxed into script values, and run
// the script method of the same name and argument types on the proxy's own class, found by
// reflection over public, non-public, instance and static methods; the result goes back boxed
// for Java. OrvaneEngine.AndroidJavaRunnable is the callback a runnable proxy runs.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoObject.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class AndroidJavaClass;
class AndroidJavaObject;

// A callback without arguments or result; an empty one raises the null-reference exception
// when run.
struct AndroidJavaRunnable : System::MulticastDelegate
{
    AndroidJavaRunnable() = default;
    explicit AndroidJavaRunnable(std::function<void()> callback) : m_Callback(std::move(callback)) {}
    void Invoke();

    std::function<void()> m_Callback;
};

class AndroidJavaProxy : public MonoObject
{
public:
    // The interface's class handle, made by name (dots or slashes).
    explicit AndroidJavaProxy(const std::string& javaInterface);
    // The given handle, kept (not copied).
    explicit AndroidJavaProxy(ScriptRef<AndroidJavaClass> javaInterface);
    ~AndroidJavaProxy() override;

    // A call from Java: each handle unboxed (null stays null), then the script-value form.
    virtual ScriptRef<AndroidJavaObject> Invoke(const std::string& methodName,
                                                const std::vector<ScriptRef<AndroidJavaObject>>& javaArgs);
    // The method of this name and the arguments' types, run; its result boxed for Java, or
    // null. A null argument stands for an AndroidJavaObject in the lookup.
    virtual ScriptRef<AndroidJavaObject> Invoke(const std::string& methodName, const std::vector<MonoObject*>& args);

    AndroidJavaClass* GetInterfaceClass() const { return m_InterfaceClass.Get(); }

    static void Register();

protected:
    AndroidJavaProxy() = default;

    ScriptRef<AndroidJavaClass> m_InterfaceClass;
};
} // namespace OrvaneEngine

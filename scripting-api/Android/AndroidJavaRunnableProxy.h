#pragma once
// OrvaneEngine.AndroidJavaRunnableProxy: a proxy of java.lang.Runnable whose "run", which
// Java's call reaches through Invoke by that lower-case name, runs a script callback.
#include "scripting-api/Android/AndroidJavaProxy.h"

namespace OrvaneEngine
{
class AndroidJavaRunnableProxy : public AndroidJavaProxy
{
public:
    static constexpr const char* kRunnableInterface = "java/lang/Runnable";

    explicit AndroidJavaRunnableProxy(ScriptRef<AndroidJavaRunnable> runnable);

    // Runs the callback; a null one raises the null-reference exception.
    void run();

    static void Register();

private:
    ScriptRef<AndroidJavaRunnable> m_Runnable;
};
} // namespace OrvaneEngine

#pragma once
// OrvaneEngine.AndroidJavaException: a Java exception that a JNI call left pending, with the
// Java side's stack trace, which comes before the script frames in the trace text.
#include "Platform/ManagedRuntime/Corlib.h"

#include <string>

namespace OrvaneEngine
{
struct AndroidJavaException : System::Exception
{
    AndroidJavaException() = default;
    AndroidJavaException(std::string message, std::string javaStackTrace)
        : System::Exception(std::move(message)), mJavaStackTrace(std::move(javaStackTrace))
    {
    }
    ORVANE_SCRIPT_EXCEPTION_COPIES(AndroidJavaException)

    const std::string& JavaStackTrace() const { return mJavaStackTrace; }
    // The Java trace, then the script frames.
    std::string get_StackTrace() const { return mJavaStackTrace + GetStackTrace(); }

    static void Register();

    std::string mJavaStackTrace;
};
} // namespace OrvaneEngine

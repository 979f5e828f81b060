/*
 * Stops calls made off the main thread and reports failed FMOD calls, handing each result back
 * unchanged so that a check can wrap a call inside a larger expression.
 */
#include "Runtime/Audio/sound/AudioKitCall.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

void __audio_mainthread_check_internal(const char* signature)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    // The sound lists have no locks: going on from another thread would corrupt them.
    ErrorString(Format("Function %s may only be called from main thread!", signature).c_str());
    std::abort();
}

FMOD_RESULT LogFMODCallResult(FMOD_RESULT result, const char* file, int line, const char* callText)
{
    if (result != FMOD_OK)
        ErrorString(Format("%s(%d) : Error executing %s (%s)", file, line, callText, FMOD_ErrorString(result)).c_str());
    return result;
}

FMOD_RESULT PrintFMODCallResult(FMOD_RESULT result, const char* file, int line)
{
    // This variant writes to the console instead of raising an error entry, and adds the numeric
    // code to the text.
    if (result != FMOD_OK)
        printf_console("FMOD error in %s line %d: code=%s (%d)\n", file, line, FMOD_ErrorString(result),
                       static_cast<int>(result));
    return result;
}

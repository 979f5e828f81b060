#pragma once
// Checks every sound operation shares: the main-thread check, and the log entry of a failing
// audio-kit call (the operation then goes on).
#include "Platform/Audio/AudioKit.h"

// Off the main thread: logs "Function %s may only be called from main thread!" and aborts.
void __audio_mainthread_check_internal(const char* signature);
#define AUDIO_MAINTHREAD_CHECK() __audio_mainthread_check_internal(__PRETTY_FUNCTION__)

// Logs the error "%s(%d) : Error executing %s (%s)" when result is not FMOD_OK; returns result.
FMOD_RESULT LogFMODCallResult(FMOD_RESULT result, const char* file, int line, const char* callText);
#define CHECK_FMOD_CALL(call) LogFMODCallResult((call), __FILE__, __LINE__, #call)

// The mixer runtime's console form: "FMOD error in %s line %d: code=%s (%d)\n".
FMOD_RESULT PrintFMODCallResult(FMOD_RESULT result, const char* file, int line);

#pragma once
// What the output and spectrum readers of sources and the listener share: the script's float
// arrays they fill, and the arrays they make.
#include "Platform/ManagedRuntime/MonoArray.h"

namespace OrvaneEngine::AudioAnalysis
{
// The floats of a script float array and their count; null (count 0) for a null or empty array
// or one of anything but floats.
float* FloatElements(MonoArray* samples, int& count);
// A new float array of numSamples; a negative count or one past 16,384 logs an error naming the
// member and gives an empty array.
ScriptRef<MonoArray> NewFloatArray(int numSamples, const char* member);
// Whether the number names one of the kit's spectrum windows.
bool IsKitWindow(int window);
} // namespace OrvaneEngine::AudioAnalysis

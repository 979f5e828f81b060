/*
 * Checks what scripts pass to the audio readers: it turns a managed array into a float pointer
 * with an int count, makes result arrays of bounded size and tests window numbers.
 */
#include "scripting-api/Audio/AudioAnalysis.h"

#include "Platform/Audio/AudioKit.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace OrvaneEngine::AudioAnalysis
{
namespace
{
constexpr int kLargestAnalysis = 16384;
} // namespace

float* FloatElements(MonoArray* samples, int& count)
{
    count = 0;
    // The reference test matters where pointers are four bytes wide and so match the size of a
    // float.
    if (samples == nullptr || samples->elementSize != static_cast<int>(sizeof(float)) || samples->holdsReferences ||
        samples->length == 0)
        return nullptr;
    count = static_cast<int>(std::min<uintptr_t>(samples->length, static_cast<uintptr_t>(INT32_MAX)));
    return reinterpret_cast<float*>(mono_array_addr_with_size(samples, static_cast<int>(sizeof(float)), 0));
}

ScriptRef<MonoArray> NewFloatArray(int numSamples, const char* member)
{
    if (numSamples < 0 || numSamples > kLargestAnalysis)
    {
        ErrorString(
            (std::string(member) + ": a sample count of " + std::to_string(numSamples) + " was refused").c_str());
        // A refused count still yields a valid array: 16384 passes, while 16385 logs and gives
        // length 0.
        numSamples = 0;
    }
    return ScriptRef<MonoArray>(mono_array_new(mono_domain_get(),
                                               mono_class_from_name(mono_get_corlib(), "System", "Single"),
                                               static_cast<uintptr_t>(numSamples)));
}

bool IsKitWindow(int window)
{
    // Relies on the kit numbering its windows without gaps between these two.
    return window >= FMOD_DSP_FFT_WINDOW_RECT && window <= FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS;
}
} // namespace OrvaneEngine::AudioAnalysis

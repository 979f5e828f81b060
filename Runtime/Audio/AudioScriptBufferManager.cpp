/*
 * Allocates two script float arrays up front and lends them out with a visible length that fits
 * the request. Init sizes them from FMOD's current output while holding both mutexes, and Release
 * restores and frees them under the same locks. The getters take no lock themselves, so a caller
 * must hold the matching mutex for as long as it uses the array.
 */
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <algorithm>

namespace
{
// The kit mixes whole blocks of this many frames, whatever output buffer length is set.
constexpr unsigned int kMixBlockFrames = 1024;
constexpr int kScriptArrayMaxInputChannels = 8;

// On success the handle keeps the array alive while only native code refers to it. On failure the
// handle is left as it was, so it must start at 0.
ScriptingArrayPtr MakeFloatArray(unsigned int length, uint32_t* handle)
{
    MonoClass* single = mono_orvane_class_for_cpp_type(typeid(float));
    if (single == nullptr)
        return nullptr;
    ScriptingArrayPtr array = scripting_array_new(single, sizeof(float), length);
    if (array != nullptr)
        *handle = scripting_gchandle_new(array);
    return array;
}

// The script sees count elements; the storage behind them stays the same.
ScriptingArrayPtr WithLength(ScriptingArrayPtr array, unsigned int capacity, unsigned int count)
{
    // The real capacity is passed in because the array's own length field may already have been
    // shortened by an earlier call.
    if (array == nullptr || count > capacity)
        return nullptr;
    if (array->length != count)
    {
        array->length = count;
        array->lengths[0] = count;
    }
    return array;
}
} // namespace

AudioScriptBufferManager::AudioScriptBufferManager()
{
    Init();
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    // Taking both mutexes in one scoped_lock avoids a deadlock, and waits for a block that still
    // uses either array.
    std::scoped_lock lock(m_DSPMutex, m_PCMMutex);
    Release();
}

// The caller holds both mutexes. Zeroing the handles and lengths at the end makes a second call a
// no-op.
void AudioScriptBufferManager::Release()
{
    // The arrays regain their full length before the collector may see them again.
    WithLength(m_PCMReadArray, m_PCMReadArrayLength, m_PCMReadArrayLength);
    WithLength(m_DSPFilterArray, m_DSPFilterArrayLength, m_DSPFilterArrayLength);
    if (m_PCMReadArrayHandle != 0)
        scripting_gchandle_free(m_PCMReadArrayHandle);
    if (m_DSPFilterArrayHandle != 0)
        scripting_gchandle_free(m_DSPFilterArrayHandle);
    m_PCMReadArray = m_DSPFilterArray = nullptr;
    m_PCMReadArrayHandle = m_DSPFilterArrayHandle = 0;
    m_PCMReadArrayLength = m_DSPFilterArrayLength = 0;
}

void AudioScriptBufferManager::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    std::scoped_lock lock(m_DSPMutex, m_PCMMutex);
    Release();
    unsigned int bufferLength = 0;
    CHECK_FMOD_CALL(system->getDSPBufferSize(&bufferLength, nullptr));
    int outputChannels = 0;
    CHECK_FMOD_CALL(system->getSoftwareFormat(nullptr, nullptr, &outputChannels));
    m_PCMReadArray = MakeFloatArray(kPCMReadArrayLength, &m_PCMReadArrayHandle);
    if (m_PCMReadArray != nullptr)
        m_PCMReadArrayLength = kPCMReadArrayLength;
    // Room for the larger of output and script channels, times the larger block. Stereo output
    // with 512 frames gives 8 * 1024 = 8192 floats; 8 channels with 2048 frames give 16384.
    const unsigned int capacity = static_cast<unsigned int>(std::max(outputChannels, kScriptArrayMaxInputChannels)) *
                                  std::max(bufferLength, kMixBlockFrames);
    m_DSPFilterArray = MakeFloatArray(capacity, &m_DSPFilterArrayHandle);
    // The length stays 0 if allocation failed, so it reports a capacity only for an array that
    // exists.
    if (m_DSPFilterArray != nullptr)
        m_DSPFilterArrayLength = capacity;
}

void AudioScriptBufferManager::DidReloadDomain()
{
    // Init drops the old arrays and handles before it makes new ones.
    Init();
}

ScriptingArrayPtr AudioScriptBufferManager::GetPCMReadArray(unsigned int count)
{
    // A request for more than 4096 floats returns null and leaves the visible length as it was.
    return WithLength(m_PCMReadArray, m_PCMReadArrayLength, count);
}

ScriptingArrayPtr AudioScriptBufferManager::GetDSPFilterArray(unsigned int count)
{
    return WithLength(m_DSPFilterArray, m_DSPFilterArrayLength, count);
}

/*
 * Runs a script behaviour's OnAudioFilterRead inside the kit's mix. Init creates the DSP and
 * caches the method, instance, ID and domain, so the mixer thread needs no lookup on the
 * behaviour; GetOrCreateDSP calls it again while there is no DSP. In readCallback a block goes
 * straight from input to output, then through a sample array shared between filters, and the
 * script's result replaces the output only when the call succeeds. Cleanup must run before the
 * object dies, because the DSP points back at it.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ScopedThreadAttach.h"

#include <algorithm>
#include <cstring>

namespace
{
AudioCustomFilter::StopPlayingSourceFunction s_StopPlayingSource = nullptr;
// Changed by the constructor and destructor without a lock, so filters are made, destroyed and
// walked on the main thread.
std::vector<AudioCustomFilter*> s_LiveFilters;

} // namespace

void AudioCustomFilter::SetStopPlayingSourceFunction(StopPlayingSourceFunction function)
{
    s_StopPlayingSource = function;
}

const std::vector<AudioCustomFilter*>& AudioCustomFilter::GetLiveFilters()
{
    return s_LiveFilters;
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour)
{
    s_LiveFilters.push_back(this);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
    s_LiveFilters.erase(std::remove(s_LiveFilters.begin(), s_LiveFilters.end(), this), s_LiveFilters.end());
}

void AudioCustomFilter::Init()
{
    if (!IsAudioRunning())
        return;
    // An existing DSP is kept, so a repeated Init only takes the script state again.
    if (m_DSP == nullptr)
    {
        FMOD_DSP_DESCRIPTION description{};
        description.read = &AudioCustomFilter::readCallback;
        // readCallback is static and finds its filter through this pointer.
        description.userdata = this;
        if (CHECK_FMOD_CALL(GetAudioManager().GetFMODSystem()->createDSP(&description, &m_DSP)) != FMOD_OK)
            m_DSP = nullptr;
        else
            // Silent until a source or listener switches it on.
            CHECK_FMOD_CALL(m_DSP->setBypass(true));
    }
    m_ScriptDomain = scripting_domain_get();
    if (m_Behaviour != nullptr)
    {
        m_Method = m_Behaviour->FindMethod("OnAudioFilterRead");
        m_Instance = m_Behaviour->GetInstance();
        m_InstanceID = m_Behaviour->GetInstanceID();
        SetBehaviourEnabled(m_Behaviour->GetEnabled());
    }
    // The buffers exist before the first block asks for them.
    GetAudioManager().GetScriptBufferManager();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped while the DSP still exists; releasing first would leave it playing a
    // dead unit.
    if (m_PlayingSource != nullptr && s_StopPlayingSource != nullptr)
        s_StopPlayingSource(m_PlayingSource);
    m_PlayingSource = nullptr;
    CHECK_FMOD_CALL(m_DSP->release());
    m_DSP = nullptr;
}

FMOD_RESULT AudioCustomFilter::readCallback(FMOD_DSP_STATE* state, float* inBuffer, float* outBuffer,
                                            unsigned int length, int inChannels, int)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    // length counts samples per channel: 1024 with 2 channels gives 2048 interleaved floats, or
    // 8192 bytes.
    const unsigned int count = length * static_cast<unsigned int>(inChannels);
    // This kit does not hand a unit its input as output: a block the script does not change
    // passes through, where leaving the output alone would replay the previous block.
    std::memcpy(outBuffer, inBuffer, sizeof(float) * count);
    if (filter == nullptr || !filter->m_BehaviourEnabled.load(std::memory_order_relaxed))
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBufferManager* buffers = manager != nullptr ? manager->GetScriptBufferManagerPtr() : nullptr;
    if (buffers == nullptr)
        return FMOD_OK;
    filter->m_InCallback.store(true, std::memory_order_relaxed);
    {
        ScopedThreadAttach attach(filter->m_ScriptDomain);
        // Held until the results are copied back, since another filter's block would otherwise
        // overwrite the shared array.
        std::lock_guard<std::mutex> lock(buffers->GetDSPMutex());
        ScriptingArrayPtr array = buffers->GetDSPFilterArray(count);
        // exchange returns the previous value, so a filter warns once and not on each block.
        if (array == nullptr)
        {
            // More than the array holds: the block passes unchanged rather than being cut.
            if (!filter->m_WarnedOversize.exchange(true))
                WarningString("A script filter block is larger than the script sample array; it passes unchanged");
        }
        else if (filter->m_Instance != nullptr && !filter->m_Method.IsNull())
        {
            float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
            std::memcpy(samples, inBuffer, sizeof(float) * count);
            ScriptingInvocation invocation(filter->m_Method);
            invocation.object = filter->m_Instance;
            invocation.arguments.AddArray(array);
            invocation.arguments.AddInt(inChannels);
            // The exception comes back through Invoke instead, to be logged below with the
            // behaviour's instance ID.
            invocation.logException = false;
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            // After an exception the output keeps the input copied at the start, so half-changed
            // samples are not heard.
            if (exception == nullptr)
                std::memcpy(outBuffer, samples, sizeof(float) * count);
            else
                Scripting::LogException(exception, filter->m_InstanceID, "");
        }
    }
    filter->m_InCallback.store(false, std::memory_order_relaxed);
    return FMOD_OK;
}

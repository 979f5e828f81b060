#pragma once
// AudioScriptBufferManager: the script float arrays through which script filters and
// script-generated clips see their samples. Both are made once (and again after a domain
// reload); a block only changes their visible length, so the mixer thread never allocates
// script objects. Each array is used by one block at a time, under its own mutex.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <mutex>

class AudioScriptBufferManager
{
public:
    static constexpr unsigned int kPCMReadArrayLength = 4096;

    AudioScriptBufferManager();
    ~AudioScriptBufferManager();
    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    // (Re)makes both arrays for the kit's current output; nothing while audio is off.
    void Init();
    void DidReloadDomain();

    // The array with its visible length set to count; null when count passes its capacity or
    // no array exists. The caller holds the matching mutex.
    ScriptingArrayPtr GetPCMReadArray(unsigned int count);
    ScriptingArrayPtr GetDSPFilterArray(unsigned int count);
    unsigned int GetDSPFilterArrayLength() const { return m_DSPFilterArrayLength; }

    std::mutex& GetDSPMutex() { return m_DSPMutex; }
    std::mutex& GetPCMMutex() { return m_PCMMutex; }

private:
    void Release();

    ScriptingArrayPtr m_PCMReadArray = nullptr;
    uint32_t m_PCMReadArrayHandle = 0;
    unsigned int m_PCMReadArrayLength = 0;
    ScriptingArrayPtr m_DSPFilterArray = nullptr;
    uint32_t m_DSPFilterArrayHandle = 0;
    unsigned int m_DSPFilterArrayLength = 0;
    std::mutex m_DSPMutex;
    std::mutex m_PCMMutex;
};

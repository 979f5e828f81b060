// The audio settings, filter and reverb-zone records come from the global settings file and
// scenes; plug-in effect tables from native plug-ins. Every record is read streamed, byte-swapped
// and through the checked read, kept in range, and pushed to a software kit on manual output:
// what reaches the kit must be exactly what the record holds after its check (the kit would
// otherwise clamp or refuse it). Plug-in tables are built from the bytes with any sizes, counts,
// names and parameter values and turned into units that mix a block.
// Input: one selector byte (bits 0-1 the read, bits 2-4 the record: 0 the audio manager,
// 1 low-pass, 2 echo, 3 chorus, 4 reverb filter, 5 reverb zone, 6 high-pass, 7 a plug-in table),
// then the record's data.
#include "FuzzFlags.h"
#include "FuzzAudio.h"
#include "FuzzObjectReads.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace AudioSettingsFuzz
{
AudioManager* s_Manager = nullptr;

using FuzzAudio::Require;

bool InRange(float value, float min, float max)
{
    return value >= min && value <= max;
}

// Each written parameter must reach the kit unchanged.
void RequireParameters(FMOD::DSP* dsp, std::initializer_list<std::pair<int, float>> expected)
{
    for (const auto& [index, value] : expected)
    {
        float got = NAN;
        Require(dsp->getParameter(index, &got, nullptr) == FMOD_OK);
        Require(got == value);
    }
}

// 64 frames run every stage of every unit as a longer block would (no unit here holds a block
// back); each frame more is a pass of the per-sample loops, which were a quarter of an input.
constexpr unsigned kMixFrames = 64;

void MixBlock()
{
    static std::vector<float> out(1024 * 8);
    s_Manager->GetFMODSystem()->mixManual(kMixFrames, out.data());
    for (size_t i = 0; i < kMixFrames * 2; ++i)
        Require(std::isfinite(out[i]));
}

void RunFilter(Object& object, int kind)
{
    auto& filter = static_cast<AudioFilter&>(object);
    FMOD::DSP* dsp = filter.GetDSP();
    Require(dsp != nullptr);
    filter.Update();
    if (kind == 1)
    {
        auto& f = static_cast<AudioLowPassFilter&>(object);
        Require(f.GetCustomLowpassLevelCurve().GetKeyCount() >= 1);
        Require(InRange(f.GetCutoffFrequency(), 10.0f, 22000.0f));
        f.SetCutoffFrequencyInternal(f.GetCutoffFrequency());
        RequireParameters(dsp, {{0, f.GetCutoffFrequency()}, {1, f.GetLowpassResonanceQ()}});
    }
    else if (kind == 2)
    {
        auto& f = static_cast<AudioEchoFilter&>(object);
        RequireParameters(dsp,
                          {{0, static_cast<float>(f.m_Delay)}, {1, f.m_DecayRatio}, {3, f.m_DryMix}, {4, f.m_WetMix}});
    }
    else if (kind == 3)
    {
        auto& f = static_cast<AudioChorusFilter&>(object);
        RequireParameters(dsp, {{0, f.m_DryMix},
                                {1, f.m_WetMix1},
                                {2, f.m_WetMix2},
                                {3, f.m_WetMix3},
                                {4, f.m_Delay},
                                {5, f.m_Rate},
                                {6, f.m_Depth}});
    }
    else if (kind == 4)
    {
        auto& f = static_cast<AudioReverbFilter&>(object);
        // The reflections delay is stored as read; only its finiteness is the record's to keep.
        Require(std::isfinite(f.m_ReflectionsDelay));
        RequireParameters(dsp, {{0, f.m_DryLevel},
                                {1, f.m_Room},
                                {3, f.m_DecayTime},
                                {7, f.m_ReverbLevel},
                                {10, f.m_Density},
                                {11, f.m_HFReference}});
    }
    else
    {
        auto& f = static_cast<AudioHighPassFilter&>(object);
        RequireParameters(dsp, {{0, f.m_CutoffFrequency}, {1, f.m_HighpassResonanceQ}});
    }
    s_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    MixBlock();
    filter.Cleanup();
}

void RunZone(AudioReverbZone& zone)
{
    zone.Init();
    Require(zone.GetReverb() != nullptr);
    Require(zone.GetMinDistance() >= 0.0f && zone.GetMaxDistance() >= zone.GetMinDistance());
    Require(InRange(zone.m_DecayTime, 0.1f, 20.0f) && InRange(zone.m_HFReference, 1000.0f, 20000.0f));
    Require(InRange(zone.m_Density, 0.0f, 100.0f) && zone.m_Room <= 0 && zone.m_Room >= -10000);
    zone.SetFMODValues();
    MixBlock();
    zone.Cleanup();
}

// ---- Plug-in tables built from bytes ----

int FuzzProcess(OrvaneAudioEffectState*, float* in, float* out, unsigned int length, int, int outChannels)
{
    std::memcpy(out, in, sizeof(float) * length * outChannels);
    return 0;
}

int FuzzSetParameter(OrvaneAudioEffectState*, int, float)
{
    return 0;
}

void RunPluginTable(const uint8_t* data, size_t size)
{
    // Records as the plug-in hands them: any field values; the pointers are the plug-in's own
    // and so point at real memory (a table of the declared count, or none).
    std::vector<OrvaneAudioEffectDefinition> records;
    std::vector<std::vector<AudioEffectParameterDefinition>> parameters;
    std::vector<std::vector<char>> texts;
    size_t at = 0;
    while (at + sizeof(OrvaneAudioEffectDefinition) <= size && records.size() < 8)
    {
        OrvaneAudioEffectDefinition record;
        std::memcpy(&record, data + at, sizeof(record));
        at += sizeof(record);
        record.create = nullptr;
        record.release = nullptr;
        record.reset = nullptr;
        record.process = (record.flags & 4) != 0 ? &FuzzProcess : nullptr;
        record.setPosition = nullptr;
        record.setFloatParameter = &FuzzSetParameter;
        record.getFloatParameter = nullptr;
        record.getFloatBuffer = nullptr;
        record.paramDefs = nullptr;
        const size_t wanted = record.numParameters;
        if (wanted != 0 && wanted <= 64 && at + wanted * sizeof(AudioEffectParameterDefinition) <= size)
        {
            std::vector<AudioEffectParameterDefinition>& table = parameters.emplace_back(wanted);
            std::memcpy(table.data(), data + at, wanted * sizeof(AudioEffectParameterDefinition));
            at += wanted * sizeof(AudioEffectParameterDefinition);
            for (AudioEffectParameterDefinition& parameter : table)
            {
                std::vector<char>& text = texts.emplace_back(parameter.name, parameter.name + 16);
                text.push_back('\0');
                parameter.description = text.data();
            }
            record.paramDefs = table.data();
        }
        records.push_back(record);
    }
    for (OrvaneAudioEffectDefinition& record : records)
    {
        if (!IsUsableEffectDefinition(record))
            continue;
        AudioEffectInternalDefinition definition(record, true);
        Require(std::strlen(definition.GetName()) < 32);
        std::vector<float> sideChain(1024 * 8, 0.0f);
        OrvaneAudioSpatializerData* spatializer = nullptr;
        FMOD::DSP* dsp = definition.CreateDSP(s_Manager->GetFMODSystem(), nullptr, sideChain.data(), &spatializer);
        Require(dsp != nullptr);
        for (uint32_t i = 0; i < definition.GetDefinition().numParameters; ++i)
            dsp->setParameter(static_cast<int>(i), definition.GetDefinition().paramDefs[i].defaultValue);
        s_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
        MixBlock();
        // The unit leaves the shared manager's chain with its input: kept, every later input
        // would mix through all the units of those before it (and through units whose
        // definition is gone).
        Require(dsp->release() == FMOD_OK);
    }
}
} // namespace AudioSettingsFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace AudioSettingsFuzz;
    FuzzFlags::WithoutEntropicSchedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioSettingsFuzz;
    static bool initialized = []
    {
        s_Manager = FuzzAudio::StartManualAudio();
        return true;
    }();
    (void)initialized;
    if (size < 1 || s_Manager->GetFMODSystem() == nullptr)
        return 0;
    const int read = data[0] & 3;
    const int kind = (data[0] >> 2) & 7;
    if (kind == 7)
    {
        RunPluginTable(data + 1, size - 1);
        return 0;
    }
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    static const ClassIDType kClasses[] = {AudioManager::kClassID,       AudioLowPassFilter::kClassID,
                                           AudioEchoFilter::kClassID,    AudioChorusFilter::kClassID,
                                           AudioReverbFilter::kClassID,  AudioReverbZone::kClassID,
                                           AudioHighPassFilter::kClassID};
    if (kind == 0)
    {
        // The settings are checked and started in place of the shared manager, which is made
        // again afterwards.
        delete s_Manager;
        s_Manager = nullptr;
        AudioManager manager(AudioSettings(), &audiokit::CreateManualSystem);
        FuzzObjectReads::Read(manager, bytes, read, false);
        manager.CheckConsistency();
        const AudioSettings& s = manager.GetSettings();
        Require(InRange(s.volume, 0.0f, 1.0f) && InRange(s.rolloffScale, 0.0f, 10.0f) &&
                InRange(s.dopplerFactor, 0.0f, 10.0f));
        Require(s.defaultSpeakerMode >= 1 && s.defaultSpeakerMode <= 7 && s.sampleRate >= 0 && s.sampleRate <= 96000 &&
                s.dspBufferSize >= 0 && s.dspBufferSize <= 8192);
        Require(s.virtualVoiceCount >= 1 && s.virtualVoiceCount <= 4095 && s.realVoiceCount >= 1 &&
                s.realVoiceCount <= 255);
        manager.AwakeFromLoad();
        manager.Update();
        manager.MainThreadCleanup();
    }
    if (kind == 0)
    {
        s_Manager = new AudioManager(AudioSettings(), &audiokit::CreateManualSystem);
        s_Manager->AwakeFromLoad();
        return 0;
    }
    Object* object = Object::Produce(kClasses[kind], 0, kMemBaseObject, kCreateObjectDefault);
    FuzzObjectReads::Read(*object, bytes, read, false);
    object->CheckConsistency();
    if (kind == 5)
        RunZone(*static_cast<AudioReverbZone*>(object));
    else
        RunFilter(*object, kind);
    FuzzObjectReads::WriteBack(*object);
    delete_object_internal(object);
    return 0;
}

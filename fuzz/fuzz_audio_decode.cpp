// Sound data is bytes from outside (asset files, downloads): every input is opened as a
// sample and as a stream, sniffed and with each suggested type, and played to its end. A
// refusal is fine; a crash, a hang or a read past the input is not. The seeds hold WAV, Ogg,
// MPEG, a tracker module and banks of several entries, and the hostile forms: a bank whose
// entries share bytes, and modules whose few bytes last for hours. The same bytes also feed a
// file-fed record source, pulled onto recordings of one, two and six channels.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace AudioDecodeFuzz
{
FMOD::System* s_System = nullptr;

void PlayToTheEnd(FMOD::Sound* sound, bool stream)
{
    FMOD::Channel* channel = nullptr;
    if (s_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
        return;
    float frequency = 0;
    channel->getFrequency(&frequency);
    // Sixteen times faster: a long sound ends within the pass bound. A stream is refilled by a
    // quarter of a pass each pass, so it starves instead: fewer passes show its refills, and an
    // input that lasts hours (a tracker's loop) still finishes quickly.
    channel->setFrequency(frequency * 16.0f);
    static float out[1024 * 2];
    const int passes = stream ? 48 : 256;
    for (int pass = 0; pass < passes; ++pass)
    {
        if (stream)
            audiokit::RunWorkerOnce(s_System);
        s_System->mixManual(1024, out);
        bool playing = false;
        if (channel->isPlaying(&playing) != FMOD_OK || !playing)
            break;
    }
    s_System->update();
}
} // namespace AudioDecodeFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace AudioDecodeFuzz;
    FMOD_System_Create(&s_System);
    audiokit::SetWorkerThreadEnabled(s_System, false);
    s_System->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    s_System->init(16, 0, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioDecodeFuzz;
    if (size == 0)
        return 0;
    // An exact copy, so that a read past the input trips the address checks.
    std::vector<uint8_t> bytes(data, data + size);
    const FMOD_SOUND_TYPE types[] = {FMOD_SOUND_TYPE_UNKNOWN, FMOD_SOUND_TYPE_BANK, FMOD_SOUND_TYPE_MPEG,
                                     FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_TYPE_S3M};
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM})
    {
        for (FMOD_SOUND_TYPE type : types)
        {
            FMOD_CREATESOUNDEXINFO info;
            std::memset(&info, 0, sizeof(info));
            info.cbsize = sizeof(info);
            info.length = static_cast<unsigned int>(size);
            info.suggestedsoundtype = type;
            FMOD::Sound* sound = nullptr;
            FMOD_RESULT result = s_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                                       mode | FMOD_OPENMEMORY, &info, &sound);
            if (result != FMOD_OK)
            {
                if (sound != nullptr)
                    __builtin_trap();
                continue;
            }
            int subSounds = 0;
            sound->getNumSubSounds(&subSounds);
            if (subSounds == 0)
                PlayToTheEnd(sound, mode == FMOD_CREATESTREAM);
            for (int i = 0; i < subSounds; ++i)
            {
                FMOD::Sound* sub = nullptr;
                if (sound->getSubSound(i, &sub) != FMOD_OK || sub == nullptr)
                    __builtin_trap();
                PlayToTheEnd(sub, mode == FMOD_CREATESTREAM);
            }
            sound->release();
        }
    }
    audiokit::RecordSource source;
    if (audiokit::OpenRecordBytes(bytes, &source) == FMOD_OK)
    {
        // Sixteen pulls of a block: a file that lasts hours still ends the input quickly.
        static float recorded[1024 * 6];
        for (int pull = 0; pull < 16; ++pull)
            source(recorded, 1024, 1 + (pull % 3 == 2 ? 5 : pull % 3));
    }
    return 0;
}

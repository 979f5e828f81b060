#pragma once
// The kit's decoders: each reads encoded bytes held in memory and yields interleaved float
// frames. Opening checks the data (a lying header gives FMOD_ERR_FILE_BAD, a format that is not
// ours FMOD_ERR_FORMAT); reading never goes past the bytes given.
#include "Platform/Audio/AudioKit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audiokit
{
// The largest channel count a sound may have.
constexpr int kMaxSoundChannels = 8;

class Decoder
{
public:
    virtual ~Decoder() = default;
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    // Length in frames, 0 when unknown until the end is reached.
    uint64_t LengthFrames() const { return m_Length; }
    // Up to frames frames into out; 0 at the end or on damaged data (then Failed()).
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    bool Failed() const { return m_Failed; }

protected:
    int m_Channels = 0;
    int m_Rate = 0;
    uint64_t m_Length = 0;
    bool m_Failed = false;
};

// A WAV file's facts: where its PCM lies and how it is laid out.
struct WavInfo
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    size_t dataOffset = 0;
    size_t dataBytes = 0;
};
FMOD_RESULT ParseWav(const uint8_t* data, size_t size, WavInfo* info);
// A WAV file of PCM 8/16/24 or float frames in the kit's formats (tests and the bank writer); its
// 8-bit samples are stored unsigned, as WAV files hold them.
std::vector<uint8_t> WriteWav(FMOD_SOUND_FORMAT format, int channels, int rate, const void* frames, size_t frameCount);

// The bank: "OBNK", version 1, count, then count (offset, size) pairs of 32-bit little-endian
// words; each entry is a whole sound file inside the bank, and no two entries share a byte.
struct BankEntry
{
    uint32_t offset;
    uint32_t size;
};
FMOD_RESULT ParseBank(const uint8_t* data, size_t size, std::vector<BankEntry>* entries);
std::vector<uint8_t> WriteBank(const std::vector<std::vector<uint8_t>>& sounds);

int BytesPerSample(FMOD_SOUND_FORMAT format);
// Raw PCM of a format to floats.
void PcmToFloat(FMOD_SOUND_FORMAT format, const uint8_t* in, float* out, size_t samples);
// 8-bit WAV samples are unsigned with 128 as silence, the kit's PCM8 is signed: the two differ
// only in the top bit, so one flip converts either way.
void FlipSign8(uint8_t* samples, size_t count);

// What the bytes are (FMOD_SOUND_TYPE_UNKNOWN when nothing matches).
FMOD_SOUND_TYPE SniffType(const uint8_t* data, size_t size);

// A decoder of the type over the bytes, which must outlive it. WAV, Ogg Vorbis, MPEG and the
// trackers; AAC and unknown data give FMOD_ERR_FORMAT.
std::unique_ptr<Decoder> OpenDecoder(FMOD_SOUND_TYPE type, const uint8_t* data, size_t size, FMOD_RESULT* result);
} // namespace audiokit

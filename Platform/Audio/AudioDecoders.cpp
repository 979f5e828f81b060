/*
 * Turns encoded sound bytes held in memory into interleaved float frames, and reads and writes the
 * WAV and bank containers around them. SniffType guesses the type from leading bytes, and
 * OpenDecoder builds the matching decoder and runs its header checks before handing it out. Vorbis
 * and MPEG data reach their libraries through callbacks on a MemoryReader, while WAV samples are
 * converted in place from the caller's buffer. A decoder keeps its own position, so Read continues
 * where the last Read or Seek left it. Bank entries are whole sound files, which ParseBank locates
 * but does not decode.
 */
#include "Platform/Audio/AudioDecoders.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace audiokit
{
namespace
{
// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: 01 02 00 00 gives 0x0201, or 513. The caller must have checked that four bytes are
// there.
uint32_t Le32(const uint8_t* p)
{
    // The casts come before the shifts because a byte promotes to signed int, where a top byte of
    // 0x80 or more shifted by 24 would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Appends the low byte first, the reverse of Le32: 513 goes out as 01 02 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A read cursor over bytes in memory, shared by the library callbacks.
struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;

    size_t Read(void* out, size_t bytes)
    {
        // A read near the end is cut short rather than refused. The subtraction cannot wrap
        // because position starts at 0 and neither Read nor Seek lets it pass size.
        size_t n = std::min(bytes, size - position);
        std::memcpy(out, data + position, n);
        position += n;
        return n;
    }
    // whence as for fseek; refuses positions outside the data.
    int64_t Seek(int64_t offset, int whence)
    {
        int64_t base =
            whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? static_cast<int64_t>(position) : static_cast<int64_t>(size));
        int64_t target = base + offset;
        // A target equal to size is allowed, since libraries seek to the end to learn the length.
        // A refused seek leaves position as it was.
        if (target < 0 || target > static_cast<int64_t>(size))
            return -1;
        position = static_cast<size_t>(target);
        return target;
    }
};

// ---- WAV ----

class WavDecoder : public Decoder
{
public:
    // Expects an info that ParseWav filled successfully: the division below needs a nonzero frame
    // size, and the data range is taken as already checked. The bytes are borrowed, not copied.
    WavDecoder(const uint8_t* data, const WavInfo& info) : m_Data(data + info.dataOffset), m_Info(info)
    {
        m_Channels = info.channels;
        m_Rate = info.rate;
        m_FrameBytes = static_cast<size_t>(info.channels) * BytesPerSample(info.format);
        // Counts frames, not samples: 1000 bytes of 16-bit stereo at 4 bytes a frame make 250.
        m_Length = info.dataBytes / m_FrameBytes;
    }

    size_t Read(float* out, size_t frames) override
    {
        // m_Cursor stays at or below m_Length, so the remainder cannot wrap; at the end it is 0
        // and the read returns 0.
        size_t n = std::min<uint64_t>(frames, m_Length - m_Cursor);
        const uint8_t* at = m_Data + m_Cursor * m_FrameBytes;
        // WAV stores 8-bit samples unsigned while PcmToFloat takes PCM8 as signed, so this case is
        // converted here: 128 becomes 0, 0 becomes -1 and 255 about 0.992.
        if (m_Info.format == FMOD_SOUND_FORMAT_PCM8)
        {
            for (size_t i = 0; i < n * m_Channels; ++i)
                out[i] = (static_cast<int>(at[i]) - 128) / 128.0f;
        }
        else
            PcmToFloat(m_Info.format, at, out, n * m_Channels);
        m_Cursor += n;
        return n;
    }
    bool Seek(uint64_t frame) override
    {
        // Seeking to exactly m_Length is accepted and makes the next Read return 0.
        if (frame > m_Length)
            return false;
        m_Cursor = frame;
        return true;
    }

private:
    // Points at the first sample rather than the start of the file, so frame offsets need no
    // header added.
    const uint8_t* m_Data;
    WavInfo m_Info;
    size_t m_FrameBytes;
    uint64_t m_Cursor = 0;
};

// ---- Ogg Vorbis ----

class VorbisDecoder : public Decoder
{
public:
    // Only records where the bytes are; Open must succeed before Read or Seek is called.
    VorbisDecoder(const uint8_t* data, size_t size) : m_Reader{data, size, 0} {}
    ~VorbisDecoder() override
    {
        // Before a successful open m_File holds nothing that ov_clear could release, so the flag
        // guards it.
        if (m_Open)
            ov_clear(&m_File);
    }

    FMOD_RESULT Open()
    {
        ov_callbacks callbacks;
        callbacks.read_func = [](void* ptr, size_t size, size_t count, void* source) -> size_t
        {
            if (size == 0)
                return 0;
            // The callback follows fread and returns whole items, not bytes, hence the division;
            // the zero size test above keeps it defined.
            return static_cast<MemoryReader*>(source)->Read(ptr, size * count) / size;
        };
        callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int
        { return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0; };
        // The bytes belong to the caller, so there is nothing for ov_clear to close.
        callbacks.close_func = nullptr;
        callbacks.tell_func = [](void* source) -> long
        { return static_cast<long>(static_cast<MemoryReader*>(source)->position); };
        // The library keeps the pointer to m_Reader for later reads, so this object must stay at
        // one address while the file is open.
        if (ov_open_callbacks(&m_Reader, &m_File, nullptr, 0, callbacks) != 0)
            return FMOD_ERR_FILE_BAD;
        // Set before the format checks, so that a stream refused below is still cleared by the
        // destructor.
        m_Open = true;
        vorbis_info* info = ov_info(&m_File, -1);
        if (info == nullptr || info->channels < 1 || info->channels > kMaxSoundChannels || info->rate <= 0 ||
            info->rate > 384000)
            return FMOD_ERR_FILE_BAD;
        m_Channels = info->channels;
        m_Rate = static_cast<int>(info->rate);
        ogg_int64_t total = ov_pcm_total(&m_File, -1);
        // ov_pcm_total reports failure as a negative number, which must not turn into a huge
        // unsigned length; 0 stands for unknown.
        m_Length = total > 0 ? static_cast<uint64_t>(total) : 0;
        return FMOD_OK;
    }

    // Loops because ov_read_float may hand back fewer frames than asked for. Frames decoded before
    // the end or a failure are still returned, so a short count can come with Failed() set.
    size_t Read(float* out, size_t frames) override
    {
        size_t done = 0;
        int holes = 0;
        while (done < frames && !m_Failed)
        {
            float** pcm = nullptr;
            int section = 0;
            long got = ov_read_float(&m_File, &pcm, static_cast<int>(std::min<size_t>(frames - done, 4096)), &section);
            if (got == 0)
                break;
            if (got < 0)
            {
                // A hole is a gap in the data; anything else, or too many holes, is damage.
                if (got == OV_HOLE && ++holes < 16)
                    continue;
                // Up to 15 holes are skipped in one call and the sixteenth fails it. The bound
                // matters because a hole adds no frames, so the loop would otherwise have no limit
                // on damaged data.
                m_Failed = true;
                break;
            }
            // An Ogg file can chain several streams, and a later one may have another channel
            // count. The caller's buffer is laid out for m_Channels, so such a change ends
            // decoding.
            vorbis_info* info = ov_info(&m_File, section);
            if (info == nullptr || info->channels != m_Channels)
            {
                m_Failed = true;
                break;
            }
            // Vorbis gives one array per channel; this weaves them into frames, so in stereo frame
            // 5 lands at out[10] and out[11].
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < m_Channels; ++c)
                    out[(done + f) * m_Channels + c] = pcm[c][f];
            done += static_cast<size_t>(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    MemoryReader m_Reader;
    OggVorbis_File m_File;
    // True once ov_open_callbacks has succeeded, which is when m_File needs clearing.
    bool m_Open = false;
};

// ---- MPEG ----

class MpegDecoder : public Decoder
{
public:
    MpegDecoder(const uint8_t* data, size_t size) : m_Reader{data, size, 0} {}
    ~MpegDecoder() override
    {
        if (m_Handle != nullptr)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
    }

    FMOD_RESULT Open()
    {
        static std::once_flag once;
        // Decoders may be opened from several threads, and call_once lets a single one run the
        // library's setup while the others wait for it.
        std::call_once(once, [] { mpg123_init(); });
        int error = 0;
        m_Handle = mpg123_new(nullptr, &error);
        if (m_Handle == nullptr)
            return FMOD_ERR_MEMORY;
        // Asks for float output whatever the stream holds, so Read can let the library write
        // straight into the caller's float buffer.
        mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
        mpg123_replace_reader_handle(
            m_Handle,
            [](void* source, void* out, size_t bytes) -> mpg123_ssize_t
            { return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(source)->Read(out, bytes)); },
            [](void* source, off_t offset, int whence) -> off_t
            { return static_cast<off_t>(static_cast<MemoryReader*>(source)->Seek(offset, whence)); },
            nullptr);
        // A failure here or below leaves m_Handle set; the destructor releases it.
        if (mpg123_open_handle(m_Handle, &m_Reader) != MPG123_OK)
            return FMOD_ERR_FILE_BAD;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32 ||
            channels < 1 || channels > 2 || rate <= 0)
            return FMOD_ERR_FILE_BAD;
        // Clears the accepted output formats and then allows just the one found, so the layout
        // reported through Channels() and Rate() is the one requested for the rest of the stream.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, rate, channels, MPG123_ENC_FLOAT_32);
        m_Channels = channels;
        m_Rate = static_cast<int>(rate);
        off_t length = mpg123_length(m_Handle);
        m_Length = length > 0 ? static_cast<uint64_t>(length) : 0;
        return FMOD_OK;
    }

    size_t Read(float* out, size_t frames) override
    {
        // mpg123_read counts in bytes: 1024 stereo frames are 1024 * 2 * 4 = 8192.
        size_t wanted = frames * m_Channels * sizeof(float);
        size_t got = 0;
        unsigned char* cursor = reinterpret_cast<unsigned char*>(out);
        while (got < wanted && !m_Failed && !m_Ended)
        {
            size_t done = 0;
            int result = mpg123_read(m_Handle, cursor + got, wanted - got, &done);
            // Added before the result is examined, because a call that reports the end or a new
            // format can also have delivered samples.
            got += done;
            if (result == MPG123_DONE)
                m_Ended = true;
            else if (result == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(m_Handle, &rate, &channels, &encoding);
                // A format notice alone is no error; decoding goes on if the layout is unchanged
                // and fails if the buffer's frames would no longer match.
                if (channels != m_Channels || rate != m_Rate || encoding != MPG123_ENC_FLOAT_32)
                    m_Failed = true;
            }
            else if (result != MPG123_OK)
                m_Failed = true;
            else if (done == 0)
                m_Ended = true;
        }
        // Converts bytes back to frames, dropping a partial one.
        return got / (m_Channels * sizeof(float));
    }
    bool Seek(uint64_t frame) override
    {
        // Without this reset, a sound rewound after reaching its end would return 0 from the next
        // Read.
        m_Ended = false;
        return mpg123_seek(m_Handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    MemoryReader m_Reader;
    mpg123_handle* m_Handle = nullptr;
    // Marks a normal end, kept apart from m_Failed so that reaching it is not reported as damage.
    bool m_Ended = false;
};

// ---- Trackers ----

class TrackerDecoder : public Decoder
{
public:
    // Modules are synthesised rather than stored at a rate, so one is picked here; rendering,
    // length and seeking must all use it.
    static constexpr int kRate = 48000;
    ~TrackerDecoder() override
    {
        if (m_Module != nullptr)
            openmpt_module_destroy(m_Module);
    }

    FMOD_RESULT Open(const uint8_t* data, size_t size)
    {
        int error = 0;
        m_Module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                      openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return FMOD_ERR_FILE_BAD;
        m_Channels = 2;
        m_Rate = kRate;
        double seconds = openmpt_module_get_duration_seconds(m_Module);
        // A duration of zero or less, or of a day or more, counts as unknown. Otherwise 90.5
        // seconds gives 90.5 * 48000 = 4344000 frames.
        m_Length = seconds > 0 && seconds < 24 * 3600 ? static_cast<uint64_t>(seconds * kRate) : 0;
        return FMOD_OK;
    }
    // Reports what the library recognised, which OpenDecoder compares with the requested type.
    // Needs a successful Open.
    FMOD_SOUND_TYPE ModuleType() const
    {
        const char* type = openmpt_module_get_metadata(m_Module, "type");
        FMOD_SOUND_TYPE result = FMOD_SOUND_TYPE_UNKNOWN;
        if (type != nullptr)
        {
            if (std::strcmp(type, "it") == 0)
                result = FMOD_SOUND_TYPE_IT;
            else if (std::strcmp(type, "mod") == 0)
                result = FMOD_SOUND_TYPE_MOD;
            else if (std::strcmp(type, "s3m") == 0)
                result = FMOD_SOUND_TYPE_S3M;
            else if (std::strcmp(type, "xm") == 0)
                result = FMOD_SOUND_TYPE_XM;
            // The library allocated the string, so it must be given back, and only after the
            // comparisons have used it.
            openmpt_free_string(type);
        }
        return result;
    }

    size_t Read(float* out, size_t frames) override
    {
        return openmpt_module_read_interleaved_float_stereo(m_Module, kRate, frames, out);
    }
    bool Seek(uint64_t frame) override
    {
        // The library seeks in seconds: frame 96000 becomes 2.0.
        openmpt_module_set_position_seconds(m_Module, static_cast<double>(frame) / kRate);
        return true;
    }

private:
    openmpt_module* m_Module = nullptr;
};

bool IsTracker(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M ||
           type == FMOD_SOUND_TYPE_XM;
}
} // namespace

// Returns 0 for a format without a fixed sample size here, so callers that divide by the result
// must have settled the format first.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return 1;
    case FMOD_SOUND_FORMAT_PCM16:
        return 2;
    case FMOD_SOUND_FORMAT_PCM24:
        return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

// Integer formats are divided by half their range, so the lowest value maps to -1 and the highest
// falls just short of 1, as 32767 / 32768 does. The buffer in must hold samples times
// BytesPerSample(format) bytes.
void PcmToFloat(FMOD_SOUND_FORMAT format, const uint8_t* in, float* out, size_t samples)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<int8_t>(in[i]) / 128.0f;
        break;
    case FMOD_SOUND_FORMAT_PCM16:
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(Le16(in + 2 * i)) / 32768.0f;
        break;
    case FMOD_SOUND_FORMAT_PCM24:
        for (size_t i = 0; i < samples; ++i)
        {
            const uint8_t* p = in + 3 * i;
            int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the sign from bit 23: bytes FF FF FF read as 16777215, and subtracting
            // 16777216 gives -1.
            if (v & 0x800000)
                v -= 0x1000000;
            out[i] = v / 8388608.0f;
        }
        break;
    case FMOD_SOUND_FORMAT_PCM32:
        // Divides as double because a float cannot hold all 32-bit integers exactly; rounding to
        // float happens once, at the end.
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<int32_t>(Le32(in + 4 * i)) / 2147483648.0);
        break;
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        // Copies bytes instead of reading through a float pointer, as in may not be aligned for
        // float.
        std::memcpy(out, in, samples * sizeof(float));
        break;
    default:
        // An unknown format yields silence, so the caller does not mix uninitialised memory.
        std::fill(out, out + samples, 0.0f);
        break;
    }
}

void FlipSign8(uint8_t* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        samples[i] ^= 0x80;
}

// Walks the chunks after the 12-byte RIFF header until the first data chunk, which must come after
// a fmt chunk. Malformed sizes give FMOD_ERR_FILE_BAD and an encoding not handled here gives
// FMOD_ERR_FORMAT. On failure info may already be partly filled.
FMOD_RESULT ParseWav(const uint8_t* data, size_t size, WavInfo* info)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return FMOD_ERR_FORMAT;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint8_t* chunk = data + at;
        const uint32_t chunkSize = Le32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body is at most size, so this cannot wrap; chunk sizes are
        // compared with it instead of being added to an offset first.
        const size_t left = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || chunkSize > left)
                return FMOD_ERR_FILE_BAD;
            const uint16_t tag = Le16(data + body);
            const int channels = Le16(data + body + 2);
            const uint32_t rate = Le32(data + body + 4);
            const int bits = Le16(data + body + 14);
            // The upper bound on rate also keeps the later cast to int in range.
            if (channels < 1 || channels > kMaxSoundChannels || rate == 0 || rate > 384000)
                return FMOD_ERR_FILE_BAD;
            FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
            // 1 integer PCM, 3 float, 0xFFFE extensible (its sub-format follows the base record).
            uint16_t kind = tag;
            if (tag == 0xFFFE)
            {
                // An extensible record is 40 bytes long, and its real format code is the first two
                // bytes of the sub-format at offset 24.
                if (chunkSize < 40)
                    return FMOD_ERR_FILE_BAD;
                kind = Le16(data + body + 24);
            }
            if (kind == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                format = bits == 8 ? FMOD_SOUND_FORMAT_PCM8
                                   : (bits == 16 ? FMOD_SOUND_FORMAT_PCM16
                                                 : (bits == 24 ? FMOD_SOUND_FORMAT_PCM24 : FMOD_SOUND_FORMAT_PCM32));
            else if (kind == 3 && bits == 32)
                format = FMOD_SOUND_FORMAT_PCMFLOAT;
            else
                return FMOD_ERR_FORMAT;
            info->format = format;
            info->channels = channels;
            info->rate = static_cast<int>(rate);
            info->bits = bits;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat || chunkSize > left)
                return FMOD_ERR_FILE_BAD;
            // Cannot be 0: a fmt chunk was accepted, so there is at least one channel and a format
            // of known size.
            const size_t frameBytes = static_cast<size_t>(info->channels) * BytesPerSample(info->format);
            info->dataOffset = body;
            // Drops an incomplete last frame: 1003 bytes of 16-bit stereo become 1003 - 3 = 1000.
            info->dataBytes = chunkSize - chunkSize % frameBytes;
            return FMOD_OK;
        }
        if (chunkSize > left)
            return FMOD_ERR_FILE_BAD;
        // Chunks are padded to an even length that their size field leaves out, so a size of 5
        // advances by 6. Skipping the pad byte keeps the next header aligned.
        at = body + chunkSize + (chunkSize & 1);
    }
    return FMOD_ERR_FILE_BAD;
}

std::vector<uint8_t> WriteWav(FMOD_SOUND_FORMAT format, int channels, int rate, const void* frames, size_t frameCount)
{
    const int bytes = BytesPerSample(format);
    const uint32_t dataBytes = static_cast<uint32_t>(frameCount * channels * bytes);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size covers what follows it: 4 bytes of WAVE, 24 of fmt chunk and 8 of data header,
    // plus the samples. For 100 frames of 16-bit stereo that is 36 + 400 = 436.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, format == FMOD_SOUND_FORMAT_PCMFLOAT ? 3 : 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * channels * bytes));
    Put16(out, static_cast<uint16_t>(channels * bytes));
    Put16(out, static_cast<uint16_t>(bytes * 8));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    const uint8_t* p = static_cast<const uint8_t*>(frames);
    out.insert(out.end(), p, p + dataBytes);
    // Flips the copy at the end of out, leaving the caller's frames untouched.
    if (format == FMOD_SOUND_FORMAT_PCM8)
        FlipSign8(out.data() + out.size() - dataBytes, dataBytes);
    return out;
}

// Checks the whole table before any entry is used. On failure entries may hold the ones accepted
// so far, so the result must be tested first.
FMOD_RESULT ParseBank(const uint8_t* data, size_t size, std::vector<BankEntry>* entries)
{
    if (size < 12 || std::memcmp(data, "OBNK", 4) != 0)
        return FMOD_ERR_FORMAT;
    if (Le32(data + 4) != 1)
        return FMOD_ERR_FILE_BAD;
    const uint32_t count = Le32(data + 8);
    // The table must fit in the bytes left before anything is allocated for it.
    if (count == 0 || count > (size - 12) / 8)
        return FMOD_ERR_FILE_BAD;
    entries->clear();
    entries->reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        BankEntry entry{Le32(data + 12 + 8 * i), Le32(data + 16 + 8 * i)};
        // An entry must start after the table and end within the bank. The offset is compared with
        // size first so that the subtraction cannot wrap, and 8ull keeps the table size in 64
        // bits.
        if (entry.size == 0 || entry.offset < 12 + 8ull * count || entry.offset > size ||
            entry.size > size - entry.offset)
            return FMOD_ERR_FILE_BAD;
        entries->push_back(entry);
    }
    // Entries that share bytes would decode the same data again and again: a small bank could
    // ask for any amount of work.
    std::vector<BankEntry> sorted = *entries;
    // Sorting a copy keeps the bank's own order for the caller. Once sorted by offset, comparing
    // neighbours is enough, since an overlap between distant entries implies one between
    // neighbours too.
    std::sort(sorted.begin(), sorted.end(), [](const BankEntry& a, const BankEntry& b) { return a.offset < b.offset; });
    // The sum is made in 64 bits so it cannot wrap. Touching entries pass: one at 28 with 10 bytes
    // may be followed by one at 38.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].offset < static_cast<uint64_t>(sorted[i - 1].offset) + sorted[i - 1].size)
            return FMOD_ERR_FILE_BAD;
    return FMOD_OK;
}

std::vector<uint8_t> WriteBank(const std::vector<std::vector<uint8_t>>& sounds)
{
    std::vector<uint8_t> out = {'O', 'B', 'N', 'K'};
    Put32(out, 1);
    Put32(out, static_cast<uint32_t>(sounds.size()));
    // Sound bytes start right after the table. Two sounds of 10 and 20 bytes give 12 + 16 = 28 for
    // the first offset and 38 for the second.
    uint32_t offset = static_cast<uint32_t>(12 + 8 * sounds.size());
    for (const std::vector<uint8_t>& sound : sounds)
    {
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(sound.size()));
        offset += static_cast<uint32_t>(sound.size());
    }
    // Must follow the same order as the table loop, or the offsets would point at the wrong
    // sounds.
    for (const std::vector<uint8_t>& sound : sounds)
        out.insert(out.end(), sound.begin(), sound.end());
    return out;
}

// Tests signatures from the distinctive to the weak, so a two-byte MPEG sync is tried last. A
// match is only a guess from a few bytes; the decoder's own opening decides whether the data is
// usable.
FMOD_SOUND_TYPE SniffType(const uint8_t* data, size_t size)
{
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return FMOD_SOUND_TYPE_WAV;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return FMOD_SOUND_TYPE_OGGVORBIS;
    if (size >= 4 && std::memcmp(data, "OBNK", 4) == 0)
        return FMOD_SOUND_TYPE_BANK;
    if (size >= 4 && std::memcmp(data, "IMPM", 4) == 0)
        return FMOD_SOUND_TYPE_IT;
    if (size >= 17 && std::memcmp(data, "Extended Module: ", 17) == 0)
        return FMOD_SOUND_TYPE_XM;
    if (size >= 48 && std::memcmp(data + 44, "SCRM", 4) == 0)
        return FMOD_SOUND_TYPE_S3M;
    // MOD files carry their tag at offset 1080, so 1084 bytes are needed to read it. The partial
    // matches accept a channel count in front, as in 6CHN or 16CH.
    if (size >= 1084)
    {
        const uint8_t* tag = data + 1080;
        if (std::memcmp(tag, "M.K.", 4) == 0 || std::memcmp(tag, "M!K!", 4) == 0 || std::memcmp(tag, "FLT4", 4) == 0 ||
            std::memcmp(tag + 1, "CHN", 3) == 0 || std::memcmp(tag + 2, "CH", 2) == 0)
            return FMOD_SOUND_TYPE_MOD;
    }
    if (size >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0)
        return FMOD_SOUND_TYPE_AAC;
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0)
        return FMOD_SOUND_TYPE_MPEG;
    // The sync is eleven set bits. After it, FF FB has layer bits 01 and counts as MPEG, while FF
    // F1 has 00 and counts as AAC.
    if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0)
    {
        // Layer bits 00 after a sync word mark an AAC transport stream, not MPEG audio.
        return ((data[1] >> 1) & 3) == 0 ? FMOD_SOUND_TYPE_AAC : FMOD_SOUND_TYPE_MPEG;
    }
    return FMOD_SOUND_TYPE_UNKNOWN;
}

// Writes result on each path and returns null unless it is FMOD_OK. A decoder whose Open fails is
// destroyed here, and its destructor releases what it had acquired.
std::unique_ptr<Decoder> OpenDecoder(FMOD_SOUND_TYPE type, const uint8_t* data, size_t size, FMOD_RESULT* result)
{
    *result = FMOD_OK;
    if (type == FMOD_SOUND_TYPE_WAV)
    {
        WavInfo info;
        *result = ParseWav(data, size, &info);
        if (*result != FMOD_OK)
            return nullptr;
        return std::make_unique<WavDecoder>(data, info);
    }
    if (type == FMOD_SOUND_TYPE_OGGVORBIS)
    {
        auto decoder = std::make_unique<VorbisDecoder>(data, size);
        *result = decoder->Open();
        return *result == FMOD_OK ? std::move(decoder) : nullptr;
    }
    if (type == FMOD_SOUND_TYPE_MPEG)
    {
        auto decoder = std::make_unique<MpegDecoder>(data, size);
        *result = decoder->Open();
        return *result == FMOD_OK ? std::move(decoder) : nullptr;
    }
    if (IsTracker(type))
    {
        auto decoder = std::make_unique<TrackerDecoder>();
        *result = decoder->Open(data, size);
        // The library detects the module format itself and may accept a different one from that
        // requested, so the recognised type has to match too.
        if (*result == FMOD_OK && decoder->ModuleType() != type)
            *result = FMOD_ERR_FORMAT;
        return *result == FMOD_OK ? std::move(decoder) : nullptr;
    }
    *result = FMOD_ERR_FORMAT;
    return nullptr;
}
} // namespace audiokit

// Loading: reading files and memory, decoding samples, opening streams, and the worker that
// runs non-blocking loads and stream refills outside the kit lock.
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
// ---- Loading ----

FMOD_RESULT SoftSystem::ReadFile(const LoadRequest& request, std::vector<uint8_t>* bytes)
{
    // Without exinfo, offset and length are both 0, and a length of 0 means "to the end of the
    // file", so the whole file is read.
    const unsigned int offset = request.haveExinfo ? request.exinfo.fileoffset : 0;
    const unsigned int length = request.haveExinfo ? request.exinfo.length : 0;
    if (m_FileOpen != nullptr)
    {
        // Once the open callback succeeds, the code below records its error in result instead of
        // returning, so the close callback runs on each path.
        unsigned int size = 0;
        void* handle = nullptr;
        if (m_FileOpen(request.name.c_str(), &size, &handle) != FMOD_OK)
            return FMOD_ERR_FILE_NOTFOUND;
        FMOD_RESULT result = FMOD_OK;
        // An offset equal to the size passes this test and yields zero bytes, which Load then
        // rejects as FMOD_ERR_FILE_BAD.
        if (offset > size)
            result = FMOD_ERR_FILE_EOF;
        else
        {
            // The request is clipped to what follows the offset. With size 1000 and offset 200,
            // length 0 gives 800, length 500 gives 500 and length 900 gives 800. The subtraction
            // cannot wrap because offset > size was ruled out above.
            size_t want = length != 0 ? std::min<size_t>(length, size - offset) : size - offset;
            // The cap is tested before the resize, so an oversized file costs no allocation.
            if (want > kMaxFileBytes)
                result = FMOD_ERR_MEMORY;
            else if (m_FileSeek(handle, offset) != FMOD_OK)
                result = FMOD_ERR_FILE_BAD;
            else
            {
                bytes->resize(want);
                unsigned int read = 0;
                // A failed read that still delivered bytes counts as a short read. Only a failure
                // with nothing read becomes an error.
                if (m_FileRead(handle, bytes->data(), static_cast<unsigned int>(want), &read) != FMOD_OK && read == 0)
                    result = FMOD_ERR_FILE_BAD;
                // Shrinks the buffer to what arrived, so the decoders never see the zero padding
                // as file content.
                bytes->resize(read);
            }
        }
        m_FileClose(handle);
        return result;
    }
    FILE* file = std::fopen(request.name.c_str(), "rb");
    if (file == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    FMOD_RESULT result = FMOD_OK;
    // ftell reports failure as -1, so the sign is tested before the cast; cast first, -1 would
    // look like a huge valid size.
    if (size < 0 || static_cast<unsigned long>(size) < offset)
        result = FMOD_ERR_FILE_EOF;
    else
    {
        size_t want = length != 0 ? std::min<size_t>(length, static_cast<size_t>(size) - offset)
                                  : static_cast<size_t>(size) - offset;
        if (want > kMaxFileBytes)
            result = FMOD_ERR_MEMORY;
        else
        {
            bytes->resize(want);
            std::fseek(file, static_cast<long>(offset), SEEK_SET);
            // As with the callbacks, a short read is not an error here. The vector takes the count
            // fread returns, and an empty result is left for Load to refuse.
            bytes->resize(std::fread(bytes->data(), 1, want, file));
        }
    }
    std::fclose(file);
    return result;
}

// Decodes a user PCM source through its read callback.
class CallbackDecoder : public Decoder
{
public:
    // The sound pointer is not owned and is only handed back to the callbacks. SoftSound::Adopt
    // stores this decoder inside that same sound, so the pointer stays valid for the decoder's
    // life.
    CallbackDecoder(FMOD::Sound* sound, FMOD_SOUND_PCMREADCALLBACK read, FMOD_SOUND_PCMSETPOSCALLBACK setPosition,
                    FMOD_SOUND_FORMAT format, int channels, int rate, uint64_t length)
        : m_Sound(sound), m_ReadCallback(read), m_SetPositionCallback(setPosition), m_Format(format)
    {
        m_Channels = channels;
        m_Rate = rate;
        m_Length = length;
    }
    size_t Read(float* out, size_t frames) override
    {
        // A length of 0 means unbounded. Otherwise the read stops at the end: with length 1000 and
        // cursor 900, a request for 256 frames becomes 100. The inner min covers a cursor that
        // Seek put past the end, where a plain subtraction would wrap; the result is then 0
        // frames.
        if (m_Length != 0)
            frames = std::min<uint64_t>(frames, m_Length - std::min(m_Length, m_Cursor));
        if (frames == 0)
            return 0;
        const size_t bytes = frames * m_Channels * BytesPerSample(m_Format);
        // Zeroing before each call means that a missing callback, or one that writes less than
        // asked, does not replay bytes from the previous read.
        m_Bytes.assign(bytes, 0);
        if (m_ReadCallback != nullptr)
            m_ReadCallback(m_Sound, m_Bytes.data(), static_cast<unsigned int>(bytes));
        PcmToFloat(m_Format, m_Bytes.data(), out, frames * m_Channels);
        // Keep user data finite: the mixer adds it into every output.
        for (size_t i = 0; i < frames * m_Channels; ++i)
            if (!std::isfinite(out[i]))
                out[i] = 0.0f;
        m_Cursor += frames;
        return frames;
    }
    bool Seek(uint64_t frame) override
    {
        // The frame is stored unclamped. Past the end of a bounded sound, the next Read simply
        // returns 0.
        m_Cursor = frame;
        if (m_SetPositionCallback != nullptr)
            m_SetPositionCallback(m_Sound, 0, static_cast<unsigned int>(frame), FMOD_TIMEUNIT_PCM);
        return true;
    }

private:
    FMOD::Sound* m_Sound;
    FMOD_SOUND_PCMREADCALLBACK m_ReadCallback;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SetPositionCallback;
    FMOD_SOUND_FORMAT m_Format;
    // Scratch space in the user's own format, kept between reads so its allocation can be reused.
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Cursor = 0;
};

// Runs on sounds and, through one level of recursion, on the entries of a bank. samplesLeft is
// shared by the whole load, so many small entries together cannot exceed what one sound may decode
// to. For streams, the decoder left in loaded still refers to data, and the caller must reopen it
// on bytes that last.
FMOD_RESULT SoftSystem::Decode(const LoadRequest& request, const uint8_t* data, size_t size, LoadedSound* loaded,
                               int depth, uint64_t* samplesLeft)
{
    const FMOD_MODE mode = request.mode;
    const FMOD_SOUND_TYPE suggested = request.haveExinfo ? request.exinfo.suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
    if ((mode & FMOD_OPENRAW) != 0)
    {
        const FMOD_CREATESOUNDEXINFO& info = request.exinfo;
        const int bytes = BytesPerSample(info.format);
        // Raw data has no header, so all of its layout comes from exinfo. These checks also keep
        // frameBytes below from being zero.
        if (!request.haveExinfo || bytes == 0 || info.numchannels < 1 || info.numchannels > kMaxSoundChannels ||
            info.defaultfrequency <= 0)
            return FMOD_ERR_INVALID_PARAM;
        loaded->type = FMOD_SOUND_TYPE_RAW;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.numchannels;
        loaded->bits = bytes * 8;
        loaded->rate = info.defaultfrequency;
        const size_t frameBytes = static_cast<size_t>(bytes) * info.numchannels;
        // Rounds down to whole frames and drops the tail: 10 bytes of 16-bit stereo have 4-byte
        // frames, giving length 2 and 8 bytes of PCM.
        loaded->length = size / frameBytes;
        loaded->pcm.assign(data, data + loaded->length * frameBytes);
        return loaded->length > 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
    }
    const FMOD_SOUND_TYPE detected = SniffType(data, size);
    // The suggested type does not override detection. It can only turn a mismatch into an error.
    if (suggested != FMOD_SOUND_TYPE_UNKNOWN && suggested != detected)
        return FMOD_ERR_FORMAT;
    if (detected == FMOD_SOUND_TYPE_UNKNOWN || detected == FMOD_SOUND_TYPE_AAC)
        return FMOD_ERR_FORMAT;
    loaded->type = detected;
    if (detected == FMOD_SOUND_TYPE_BANK)
    {
        // A bank holds whole sounds, never banks: one level only.
        if (depth > 0)
            return FMOD_ERR_FILE_BAD;
        std::vector<BankEntry> entries;
        FMOD_RESULT result = ParseBank(data, size, &entries);
        if (result != FMOD_OK)
            return result;
        LoadRequest inner = request;
        // The suggestion has already been matched against the bank itself. Left in place, it would
        // make each entry fail the type check.
        inner.exinfo.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        loaded->subs.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            result = Decode(inner, data + entries[i].offset, entries[i].size, &loaded->subs[i], depth + 1, samplesLeft);
            // The bank was recognised, so an entry of unknown format is reported as a damaged file
            // and not as an unsupported one. Other errors pass through unchanged.
            if (result != FMOD_OK)
                return result == FMOD_ERR_FORMAT ? FMOD_ERR_FILE_BAD : result;
            // A stream inside a bank decodes from the bank's copy of the bytes.
            if (loaded->subs[i].decoder != nullptr)
            {
                // The copy must be made before the decoder is reopened on it, because data belongs
                // to the caller and goes away after the load.
                loaded->subs[i].fileBytes.assign(data + entries[i].offset, data + entries[i].offset + entries[i].size);
                FMOD_RESULT reopen = FMOD_OK;
                loaded->subs[i].decoder = OpenDecoder(loaded->subs[i].type, loaded->subs[i].fileBytes.data(),
                                                      loaded->subs[i].fileBytes.size(), &reopen);
                if (reopen != FMOD_OK)
                    return FMOD_ERR_FILE_BAD;
            }
        }
        return FMOD_OK;
    }
    const bool stream = (mode & FMOD_CREATESTREAM) != 0;
    // Only WAV samples take this direct path, which keeps the file's own sample format. WAV
    // streams go on to a decoder and come out as floats.
    if (detected == FMOD_SOUND_TYPE_WAV && !stream)
    {
        WavInfo info;
        FMOD_RESULT result = ParseWav(data, size, &info);
        if (result != FMOD_OK)
            return result;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.channels;
        loaded->bits = info.bits;
        loaded->rate = info.rate;
        const size_t frameBytes = static_cast<size_t>(info.channels) * BytesPerSample(info.format);
        loaded->length = info.dataBytes / frameBytes;
        if (info.format == FMOD_SOUND_FORMAT_PCM32)
        {
            // 32-bit integers are kept as floats: the mixer reads four formats only.
            loaded->format = loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
            // An integer and a float both take 4 bytes, so the converted data needs exactly as
            // much room as the source.
            loaded->pcm.resize(info.dataBytes);
            PcmToFloat(FMOD_SOUND_FORMAT_PCM32, data + info.dataOffset, reinterpret_cast<float*>(loaded->pcm.data()),
                       info.dataBytes / 4);
        }
        else
        {
            loaded->pcm.assign(data + info.dataOffset, data + info.dataOffset + loaded->length * frameBytes);
            // WAV stores 8-bit samples unsigned, while the kit keeps them signed.
            if (info.format == FMOD_SOUND_FORMAT_PCM8)
                FlipSign8(loaded->pcm.data(), loaded->pcm.size());
        }
        return loaded->length > 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
    }
    FMOD_RESULT result = FMOD_OK;
    std::unique_ptr<Decoder> decoder = OpenDecoder(detected, data, size, &result);
    if (decoder == nullptr)
        return result;
    loaded->channels = decoder->Channels();
    loaded->rate = decoder->Rate();
    loaded->bits = 32;
    const bool compressed = (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
    // WAV would fall through to the tracker value here, but it gets this far only as a stream, and
    // that branch picks the float format for it.
    const FMOD_SOUND_FORMAT encoded =
        detected == FMOD_SOUND_TYPE_MPEG
            ? FMOD_SOUND_FORMAT_MPEG
            : (detected == FMOD_SOUND_TYPE_OGGVORBIS ? FMOD_SOUND_FORMAT_VORBIS : FMOD_SOUND_FORMAT_TRACKER);
    if (stream)
    {
        // format is what the sound reports, and storedFormat is what its buffers really hold. They
        // differ for encoded streams, whose ring holds floats.
        loaded->format = detected == FMOD_SOUND_TYPE_WAV ? FMOD_SOUND_FORMAT_PCMFLOAT : encoded;
        loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
        loaded->length = decoder->LengthFrames();
        loaded->decoder = std::move(decoder);
        return FMOD_OK;
    }
    // Samples (and compressed samples, which report their encoded format) decode at open.
    std::vector<float> frames;
    std::vector<float> block(static_cast<size_t>(4096) * loaded->channels);
    // Bounded by the sound's own bytes (a bank's entries are disjoint, so their sum by the bank's)
    // and by what the load has left.
    uint64_t budget = std::min<uint64_t>(static_cast<uint64_t>(size) * kDecodedSamplesPerInputByte, *samplesLeft);
    for (;;)
    {
        // Dividing by the channel count keeps reads to whole frames: a budget of 5 stereo samples
        // allows 2 frames, and the next pass has 1 sample left, gets 0 and stops. Running out ends
        // the loop like the end of the data, so the sound is kept at the length reached.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(4096, budget / loaded->channels));
        if (want == 0)
            break;
        const size_t got = decoder->Read(block.data(), want);
        if (got == 0)
            break;
        frames.insert(frames.end(), block.begin(), block.begin() + got * loaded->channels);
        budget -= got * loaded->channels;
        *samplesLeft -= got * loaded->channels;
    }
    // Failed() is asked after the loop because Read returns 0 both at a normal end and on an
    // error.
    if (decoder->Failed() || frames.empty())
        return FMOD_ERR_FILE_BAD;
    loaded->format = compressed ? encoded : FMOD_SOUND_FORMAT_PCMFLOAT;
    loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    loaded->length = frames.size() / loaded->channels;
    loaded->pcm.resize(frames.size() * sizeof(float));
    std::memcpy(loaded->pcm.data(), frames.data(), loaded->pcm.size());
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::Load(const LoadRequest& request, LoadedSound* loaded)
{
    if ((request.mode & FMOD_OPENUSER) != 0)
    {
        const FMOD_CREATESOUNDEXINFO& info = request.exinfo;
        const int bytes = BytesPerSample(info.format);
        if (!request.haveExinfo || bytes == 0 || info.numchannels < 1 || info.numchannels > kMaxSoundChannels ||
            info.defaultfrequency <= 0 || info.length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // The product is formed in 64 bits: 2,000,000,000 frames of 16-bit stereo are
        // 8,000,000,000 bytes, which would wrap in 32. For user sounds exinfo.length counts
        // frames, while for memory and files it counts bytes.
        if (static_cast<uint64_t>(info.length) * info.numchannels * bytes > kMaxFileBytes)
            return FMOD_ERR_MEMORY;
        loaded->type = FMOD_SOUND_TYPE_USER;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.numchannels;
        loaded->bits = bytes * 8;
        loaded->rate = info.defaultfrequency;
        loaded->length = info.length;
        // A sample starts as silence, which createSound lets the read callback fill. A stream gets
        // no buffer here, since Adopt gives it a CallbackDecoder.
        if ((request.mode & FMOD_CREATESTREAM) == 0)
            loaded->pcm.assign(static_cast<size_t>(info.length) * info.numchannels * bytes, 0);
        return FMOD_OK;
    }
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if ((request.mode & FMOD_OPENMEMORY) != 0)
    {
        data = request.memory;
        // createSound has already refused memory loads without exinfo or with a zero length, so
        // the field can be used directly.
        size = request.exinfo.length;
    }
    else
    {
        FMOD_RESULT result = ReadFile(request, &bytes);
        if (result != FMOD_OK)
            return result;
        data = bytes.data();
        size = bytes.size();
    }
    if (size == 0)
        return FMOD_ERR_FILE_BAD;
    uint64_t samplesLeft = kMaxDecodedSamples;
    FMOD_RESULT result = Decode(request, data, size, loaded, 0, &samplesLeft);
    if (result != FMOD_OK)
        return result;
    // A bank has no decoder of its own. Its entries were already given their own bytes in Decode.
    if (loaded->decoder != nullptr)
    {
        // The stream's decoder reads its own copy: the file buffer or the caller's memory goes.
        loaded->fileBytes.assign(data, data + size);
        loaded->decoder = OpenDecoder(loaded->type, loaded->fileBytes.data(), loaded->fileBytes.size(), &result);
        if (result != FMOD_OK)
            return FMOD_ERR_FILE_BAD;
    }
    return FMOD_OK;
}

// Moves the buffers out of loaded, which must not be used as a sound afterwards. Both callers hold
// the kit lock, since this changes fields the worker and the other kit calls share.
void SoftSound::Adopt(LoadedSound& loaded)
{
    m_Type = loaded.type;
    m_Format = loaded.format;
    m_StoredFormat = loaded.storedFormat;
    m_Channels = loaded.channels;
    m_Bits = loaded.bits;
    if (loaded.rate > 0)
        m_Frequency = static_cast<float>(loaded.rate);
    m_Length = loaded.length;
    m_LoopStart = 0;
    // The loop end is inclusive: 100 frames loop from 0 to 99. An empty sound gets 0 instead of 0
    // - 1.
    m_LoopEnd = m_Length > 0 ? m_Length - 1 : 0;
    m_Pcm = std::move(loaded.pcm);
    // Moving the vector keeps its storage at the same address, so the decoder opened on these
    // bytes stays valid. Copying it would leave the decoder pointing at the old buffer.
    m_FileBytes = std::move(loaded.fileBytes);
    m_Decoder = std::move(loaded.decoder);
    if (m_Decoder == nullptr && (m_Mode & FMOD_CREATESTREAM) != 0 && m_Type == FMOD_SOUND_TYPE_USER)
        m_Decoder = std::make_unique<CallbackDecoder>(this, m_ReadCallback, m_SetPositionCallback, m_StoredFormat,
                                                      m_Channels, loaded.rate, m_Length);
    if (m_Decoder != nullptr)
        m_Ring.assign(static_cast<size_t>(kStreamRingFrames) * m_Channels, 0.0f);
    for (LoadedSound& sub : loaded.subs)
    {
        // Children inherit the parent's mode, so a bank opened as a stream gives streaming
        // entries. The recursion ends there because Decode refuses banks inside banks.
        SoftSound* child = new SoftSound(m_System, m_Mode);
        child->m_Parent = this;
        child->Adopt(sub);
        m_Subs.push_back(child);
    }
}

FMOD_RESULT SoftSystem::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                    FMOD::Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    // A different cbsize means the caller was built with another layout of the struct, so none of
    // its fields can be read reliably.
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    if (nameOrData == nullptr && (mode & FMOD_OPENUSER) == 0)
        return FMOD_ERR_INVALID_PARAM;
    if ((mode & FMOD_OPENMEMORY) != 0 && (exinfo == nullptr || exinfo->length == 0))
        return FMOD_ERR_INVALID_PARAM;
    LoadRequest request;
    request.mode = mode;
    if (exinfo != nullptr)
    {
        request.exinfo = *exinfo;
        request.haveExinfo = true;
    }
    if ((mode & FMOD_OPENMEMORY) != 0)
        request.memory = reinterpret_cast<const uint8_t*>(nameOrData);
    else if (nameOrData != nullptr)
        request.name = nameOrData;

    // Made before loading because the read callback needs a sound to be called with. Until it
    // joins m_Sounds no other thread can reach it, so a failed load can delete it without the
    // lock.
    SoftSound* made = new SoftSound(*this, mode);
    if (exinfo != nullptr)
    {
        made->m_UserData = exinfo->userdata;
        made->m_NonBlockCallback = exinfo->nonblockcallback;
        made->m_ReadCallback = exinfo->pcmreadcallback;
        made->m_SetPositionCallback = exinfo->pcmsetposcallback;
    }
    // Memory must be read before the call returns: the caller may free it.
    if ((mode & FMOD_NONBLOCKING) != 0 && (mode & FMOD_OPENMEMORY) == 0)
    {
        made->m_Request = std::move(request);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The sound joins both lists under one lock. The worker expects to find a queued sound in
        // m_Sounds when it has to erase it.
        m_Sounds.push_back(made);
        m_LoadQueue.push_back(made);
        Wake();
        *sound = made;
        return FMOD_OK;
    }
    LoadedSound loaded;
    FMOD_RESULT result = Load(request, &loaded);
    if (result != FMOD_OK)
    {
        delete made;
        return result;
    }
    // An open-user sample is filled once by its read callback, before anyone can play it.
    if ((mode & FMOD_OPENUSER) != 0 && (mode & FMOD_CREATESTREAM) == 0 && made->m_ReadCallback != nullptr)
    {
        made->m_ReadCallback(made, loaded.pcm.data(), static_cast<unsigned int>(loaded.pcm.size()));
        // Only float data can hold NaN or infinity, so integer formats skip the scan.
        if (loaded.storedFormat == FMOD_SOUND_FORMAT_PCMFLOAT)
        {
            float* samples = reinterpret_cast<float*>(loaded.pcm.data());
            for (size_t i = 0; i < loaded.pcm.size() / sizeof(float); ++i)
                if (!std::isfinite(samples[i]))
                    samples[i] = 0.0f;
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    made->Adopt(loaded);
    // A non-blocking memory load is already complete here, but it is reported through
    // m_FinishedLoads like the worker's loads, and its open state is not set to ready at this
    // point.
    if ((mode & FMOD_NONBLOCKING) != 0)
    {
        made->m_LoadResult = FMOD_OK;
        m_FinishedLoads.push_back(made);
    }
    else
    {
        made->m_OpenState = FMOD_OPENSTATE_READY;
        for (SoftSound* sub : made->m_Subs)
            sub->m_OpenState = FMOD_OPENSTATE_READY;
    }
    m_Sounds.push_back(made);
    if (made->IsStream())
    {
        // The lock_guard above still unlocks at return, so both branches below must lock again
        // before leaving this block.
        m_Mutex.unlock();
        // The first buffer of a blocking stream is ready when the call returns.
        if ((mode & FMOD_NONBLOCKING) == 0)
        {
            std::vector<float> block(static_cast<size_t>(kStreamRefillFrames) * made->m_Channels);
            size_t got = made->m_Decoder->Read(block.data(), kStreamRefillFrames);
            m_Mutex.lock();
            for (size_t f = 0; f < got; ++f)
                for (int c = 0; c < made->m_Channels; ++c)
                    made->m_Ring[((made->m_RingWrite + f) % kStreamRingFrames) * made->m_Channels + c] =
                        block[f * made->m_Channels + c];
            made->m_RingWrite += got;
            made->m_DecodeSoundFrame += got;
            made->m_DecoderEnded = got < kStreamRefillFrames;
        }
        else
            m_Mutex.lock();
        Wake();
    }
    *sound = made;
    return FMOD_OK;
}

// ---- Worker ----

bool SoftSystem::WorkOnce()
{
    bool worked = false;
    // Loads, one at a time, decoded outside the lock.
    for (;;)
    {
        SoftSound* sound = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_LoadQueue.empty())
                break;
            // Taking the sound off the queue and marking it in progress happen under one lock, so
            // no other thread can see it as neither queued nor loading.
            sound = m_LoadQueue.front();
            m_LoadQueue.pop_front();
            sound->m_LoadInProgress = true;
        }
        LoadedSound loaded;
        FMOD_RESULT result = Load(sound->m_Request, &loaded);
        std::lock_guard<std::mutex> lock(m_Mutex);
        sound->m_LoadInProgress = false;
        // A release that arrived during the load could not delete the sound while Load was reading
        // its request. The deletion happens here, and the loaded data is dropped with it.
        if (sound->m_ReleaseRequested)
        {
            m_Sounds.erase(std::find(m_Sounds.begin(), m_Sounds.end(), sound));
            delete sound;
        }
        else
        {
            if (result == FMOD_OK)
                sound->Adopt(loaded);
            // Failures go on the finished list too, with the error in m_LoadResult, so the outcome
            // is passed on either way.
            sound->m_LoadResult = result;
            m_FinishedLoads.push_back(sound);
        }
        worked = true;
    }
    // Stream refills: pick the streams with room, decode outside the lock.
    std::vector<SoftSound*> streams;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (SoftSound* sound : m_Sounds)
        {
            auto consider = [&](SoftSound* s)
            {
                if (s->IsStream() && s->m_OpenState != FMOD_OPENSTATE_ERROR && !s->m_DecoderBusy &&
                    (s->m_SeekPending ||
                     (!s->m_DecoderEnded && kStreamRingFrames - s->StreamAvailable() >= kStreamRefillFrames) ||
                     (s->m_DecoderEnded && s->m_StreamChannel != nullptr &&
                      (s->m_StreamChannel->m_Mode & FMOD_LOOP_NORMAL) != 0)))
                {
                    // Set under the same lock as the test, so a stream is not chosen again while
                    // its decoder is in use outside the lock. A pending seek qualifies even with a
                    // full ring, because handling it empties the ring.
                    s->m_DecoderBusy = true;
                    streams.push_back(s);
                }
            };
            consider(sound);
            for (SoftSound* sub : sound->m_Subs)
                consider(sub);
        }
    }
    for (SoftSound* sound : streams)
    {
        bool seek = false;
        uint64_t seekFrame = 0;
        bool loopRestart = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            seek = sound->m_SeekPending;
            seekFrame = sound->m_SeekFrame;
            // Cleared before decoding starts, so if the flag is set again after the read, a newer
            // seek must have arrived in between.
            sound->m_SeekPending = false;
            loopRestart = !seek && sound->m_DecoderEnded;
        }
        if (seek)
            sound->m_Decoder->Seek(seekFrame);
        else if (loopRestart)
            sound->m_Decoder->Seek(sound->m_LoopStart);
        std::vector<float> block(static_cast<size_t>(kStreamRefillFrames) * sound->m_Channels);
        size_t got = sound->m_Decoder->Read(block.data(), kStreamRefillFrames);
        std::lock_guard<std::mutex> lock(m_Mutex);
        sound->m_DecoderBusy = false;
        if (sound->m_SeekPending)
            continue; // another seek came meanwhile: these frames are stale
        if (seek)
        {
            // A seek throws away everything buffered and moves both the play and decode positions.
            // A loop restart moves only the decode position, because the frames still queued
            // before the loop point have yet to be heard.
            sound->m_RingRead = sound->m_RingWrite = 0;
            sound->m_RingReadSoundFrame = sound->m_DecodeSoundFrame = seekFrame;
        }
        if (loopRestart)
            sound->m_DecodeSoundFrame = sound->m_LoopStart;
        // m_RingWrite counts frames without wrapping, and only the index is reduced. If it stands
        // one short of a multiple of the ring size, frame 0 goes in the last slot and frame 1 in
        // slot 0.
        for (size_t f = 0; f < got; ++f)
            for (int c = 0; c < sound->m_Channels; ++c)
                sound->m_Ring[((sound->m_RingWrite + f) % kStreamRingFrames) * sound->m_Channels + c] =
                    block[f * sound->m_Channels + c];
        sound->m_RingWrite += got;
        sound->m_DecodeSoundFrame += got;
        // A short block is the only sign of the end, so a sound that ends exactly on a block
        // boundary is marked ended by the next read, which returns 0.
        sound->m_DecoderEnded = got < kStreamRefillFrames;
        worked = true;
    }
    return worked;
}

void SoftSystem::WorkerLoop()
{
    while (!m_Quit)
    {
        if (WorkOnce())
            continue;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // WorkOnce has released the lock by now, so a wake sent just before this wait can be
        // missed. The 5 ms timeout limits that delay, and an early wake-up does no harm because
        // WorkOnce looks at the queues afresh.
        m_WorkerWake.wait_for(lock, std::chrono::milliseconds(5));
    }
}
} // namespace audiokit

/*
 * Records calls on a fake FMOD system, its sounds and its channels as lines of text, and plays no
 * audio. The objects pass their calls to RecordingAudioKit::Record, which adds the line and
 * returns a scripted result if one is waiting, else FMOD_OK. The kit owns the objects it makes, so
 * the raw pointers it gives out depend on its lifetime. Channel ends are queued first and
 * delivered by the system's update, so a test decides when a play is over.
 */
#include "Platform/Audio/Testing/RecordingAudioKit.h"

#include <cstdio>
#include <cstring>

namespace
{
// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 48000 gives "48000",
// but 1234567 gives "1.23457e+06". Expected lines in tests must be written the same way. Integers
// and enums come through here as well.
std::string Num(double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

// A missing vector is written as "null", so the call can still be recorded. A present one reads
// like "(1,0,0.5)".
std::string Vec(const FMOD_VECTOR* v)
{
    if (v == nullptr)
        return "null";
    return "(" + Num(v->x) + "," + Num(v->y) + "," + Num(v->z) + ")";
}

// A getter's answer, written where the caller asked for one.
template<class T, class V>
void Answer(T* out, const V& value)
{
    // The two types are separate so that a plain literal can fill an unsigned, float or pointer
    // output. A null output is skipped.
    if (out)
        *out = value;
}

std::string Hex(unsigned int v)
{
    // Lower case without padding: 16 gives "0x10".
    char text[32];
    std::snprintf(text, sizeof(text), "0x%x", v);
    return text;
}

std::string Flag(bool v)
{
    return v ? "1" : "0";
}
} // namespace

// ---- System ----

class RecordingAudioKit::System : public FMOD::System
{
public:
    // Only the reference is stored. The kit is still being constructed at this point, so nothing
    // may be called on it here.
    explicit System(RecordingAudioKit& kit) : m_Kit(kit) {}

    // Lines for the system start with "system.", as in "system.update()". That is also the prefix
    // for scripting a result for the system alone.
    FMOD_RESULT Rec(const char* call, const std::string& arguments = "")
    {
        return m_Kit.Record("system", call, arguments);
    }

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output) override { return Rec("setOutput", Num(output)); }
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output) override
    {
        // Outputs are filled before the call is recorded, here and in most simple getters. A
        // scripted error therefore still comes with the fixed answer written.
        Answer(output, FMOD_OUTPUTTYPE_MANUAL);
        return Rec("getOutput");
    }
    FMOD_RESULT setSoftwareFormat(int rate, int channels) override
    {
        return Rec("setSoftwareFormat", Num(rate) + "," + Num(channels));
    }
    FMOD_RESULT getSoftwareFormat(int* rate, FMOD_SOUND_FORMAT* format, int* channels) override
    {
        // Fixed answers: an earlier setSoftwareFormat is recorded but does not change them.
        Answer(rate, 48000);
        Answer(format, FMOD_SOUND_FORMAT_PCMFLOAT);
        Answer(channels, 2);
        return Rec("getSoftwareFormat");
    }
    FMOD_RESULT getDSPBufferSize(unsigned int* length, int* count) override
    {
        Answer(length, 1024);
        Answer(count, 4);
        return Rec("getDSPBufferSize");
    }
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK, FMOD_FILE_CLOSECALLBACK, FMOD_FILE_READCALLBACK,
                              FMOD_FILE_SEEKCALLBACK) override
    {
        // The file callbacks are neither kept nor called.
        return Rec("setFileSystem");
    }
    FMOD_RESULT init(int maxChannels, unsigned int flags, void*) override
    {
        return Rec("init", Num(maxChannels) + "," + Hex(flags));
    }
    FMOD_RESULT close() override { return Rec("close"); }
    FMOD_RESULT release() override { return Rec("release"); }
    FMOD_RESULT update() override
    {
        // Recorded before the ends are delivered, so calls made inside end callbacks follow
        // "system.update()" in the log. The ends are delivered even when the update is scripted to
        // fail.
        FMOD_RESULT result = Rec("update");
        m_Kit.DeliverEnds();
        return result;
    }
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo) override
    {
        // The clock stands still at zero, so code that waits for it to advance will not see it
        // move.
        Answer(hi, 0);
        Answer(lo, 0);
        return Rec("getDSPClock");
    }
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            FMOD::Sound** sound) override
    {
        std::string arguments = std::string(name ? name : "null") + "," + Hex(mode);
        // The extra information is added only when given, so a call without it gives a line that
        // ends after the mode.
        if (exinfo != nullptr)
            arguments += ",size=" + Num(exinfo->cbsize) + ",length=" + Num(exinfo->length) +
                         ",offset=" + Num(exinfo->fileoffset) + ",type=" + Num(exinfo->suggestedsoundtype);
        // Recorded before the output pointer is checked, so a call with a null pointer is logged
        // too and uses up a scripted result.
        FMOD_RESULT result = Rec("createSound", arguments);
        if (sound == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *sound = nullptr;
        if (result != FMOD_OK)
            return result;
        // The empty name makes MakeSound number the sound. Its length, format and sub sounds come
        // from m_NextSound, not from the name or the extra information.
        RecordingSound* made = m_Kit.MakeSound("", nullptr);
        made->m_Mode = mode;
        *sound = made;
        return FMOD_OK;
    }
    FMOD_RESULT createStream(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             FMOD::Sound** sound) override
    {
        // A stream appears in the log as createSound with the stream bit in its mode. Results must
        // be scripted under "createSound", which streams and plain sounds share.
        return createSound(name, mode | FMOD_CREATESTREAM, exinfo, sound);
    }
    FMOD_RESULT playSound(FMOD_CHANNELINDEX index, FMOD::Sound* sound, bool paused, FMOD::Channel** channel) override
    {
        // The cast relies on the sound having been made by this kit.
        RecordingSound* recorded = static_cast<RecordingSound*>(sound);
        FMOD_RESULT result =
            Rec("playSound", Num(index) + "," + (recorded ? recorded->Name() : "null") + "," + (paused ? "1" : "0"));
        if (channel == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *channel = nullptr;
        // A failed play makes no channel, so it does not use up a channel number.
        if (result != FMOD_OK)
            return result;
        *channel = m_Kit.MakeChannel(recorded);
        return FMOD_OK;
    }
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX index, FMOD::DSP*, bool paused, FMOD::Channel** channel) override
    {
        // The line does not name the DSP. The channel made below has no sound, so its
        // getCurrentSound answers null.
        FMOD_RESULT result = Rec("playDSP", Num(index) + "," + (paused ? "1" : "0"));
        if (channel == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *channel = nullptr;
        if (result != FMOD_OK)
            return result;
        *channel = m_Kit.MakeChannel(nullptr);
        return FMOD_OK;
    }
    FMOD_RESULT getChannelsPlaying(int* channels) override
    {
        // Zero whatever has been played: running channels are not counted here.
        Answer(channels, 0);
        return Rec("getChannelsPlaying");
    }
    FMOD_RESULT createChannelGroup(const char* name, FMOD::ChannelGroup** group) override
    {
        // Groups, DSP units and reverbs are not faked: the caller gets a null pointer together
        // with FMOD_OK. Code under test has to accept a null object after a successful call.
        Answer(group, nullptr);
        return Rec("createChannelGroup", name ? name : "null");
    }
    FMOD_RESULT getMasterChannelGroup(FMOD::ChannelGroup** group) override
    {
        Answer(group, nullptr);
        return Rec("getMasterChannelGroup");
    }
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, FMOD::DSP** dsp) override
    {
        Answer(dsp, nullptr);
        return Rec("createDSP", description ? description->name : "null");
    }
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, FMOD::DSP** dsp) override
    {
        Answer(dsp, nullptr);
        return Rec("createDSPByType", std::to_string(static_cast<int>(type)).c_str());
    }
    FMOD_RESULT createReverb(FMOD::Reverb** reverb) override
    {
        Answer(reverb, nullptr);
        return Rec("createReverb");
    }
    FMOD_RESULT addClearedBuffer(float*, unsigned int count, float*) override
    {
        // Only the sample count is recorded. The buffers are not touched, so they are not cleared
        // either.
        return Rec("addClearedBuffer", std::to_string(count).c_str());
    }
    FMOD_RESULT removeClearedBuffer(float*) override { return Rec("removeClearedBuffer"); }
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up) override
    {
        // The order in the line is listener, position, velocity, forward, up.
        return Rec("set3DListenerAttributes",
                   Num(listener) + "," + Vec(position) + "," + Vec(velocity) + "," + Vec(forward) + "," + Vec(up));
    }
    FMOD_RESULT getRecordNumDrivers(int* count) override
    {
        Answer(count, 1);
        return Rec("getRecordNumDrivers");
    }
    FMOD_RESULT recordStart(int driver, FMOD::Sound* sound, bool loop) override
    {
        RecordingSound* recorded = static_cast<RecordingSound*>(sound);
        // Nothing is recorded into the sound. After this call isRecording still answers false and
        // getRecordPosition still answers 0.
        return Rec("recordStart",
                   Num(driver) + "," + (recorded ? recorded->Name() : "null") + "," + (loop ? "1" : "0"));
    }
    FMOD_RESULT recordStop(int driver) override { return Rec("recordStop", Num(driver)); }
    FMOD_RESULT getRecordPosition(int driver, unsigned int* position) override
    {
        Answer(position, 0);
        return Rec("getRecordPosition", Num(driver));
    }
    FMOD_RESULT isRecording(int driver, bool* recording) override
    {
        Answer(recording, false);
        return Rec("isRecording", Num(driver));
    }
    // The output buffer is left as the caller had it.
    FMOD_RESULT mixManual(unsigned int frames, float*) override { return Rec("mixManual", Num(frames)); }
    // The pointer is dropped, and getUserData answers null. Sounds and channels do keep theirs.
    FMOD_RESULT setUserData(void*) override { return Rec("setUserData"); }
    FMOD_RESULT getUserData(void** userData) override
    {
        Answer(userData, nullptr);
        return Rec("getUserData");
    }
    FMOD_RESULT getNumDrivers(int* numDrivers) override
    {
        Answer(numDrivers, 1);
        return Rec("getNumDrivers");
    }
    FMOD_RESULT getDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid) override
    {
        // One driver with an empty name and a zero identifier. The length test keeps the
        // terminator inside the caller's buffer.
        if (name && nameLength > 0)
            name[0] = '\0';
        Answer(guid, FMOD_GUID{});
        return Rec("getDriverInfo", Num(id));
    }
    FMOD_RESULT getDriver(int* driver) override
    {
        Answer(driver, 0);
        return Rec("getDriver");
    }
    FMOD_RESULT setDriver(int driver) override { return Rec("setDriver", Num(driver)); }
    FMOD_RESULT getDriverCaps(int id, unsigned int* caps, int* rate, FMOD_SPEAKERMODE* speakerMode) override
    {
        Answer(caps, 0);
        Answer(rate, 0);
        Answer(speakerMode, FMOD_SPEAKERMODE_STEREO);
        return Rec("getDriverCaps", Num(id));
    }
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakerMode) override
    {
        return Rec("setSpeakerMode", Num(speakerMode));
    }
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakerMode) override
    {
        Answer(speakerMode, FMOD_SPEAKERMODE_STEREO);
        return Rec("getSpeakerMode");
    }
    FMOD_RESULT setDSPBufferSize(unsigned int length, int count) override
    {
        return Rec("setDSPBufferSize", Num(length) + "," + Num(count));
    }
    FMOD_RESULT setSoftwareChannels(int count) override { return Rec("setSoftwareChannels", Num(count)); }
    FMOD_RESULT setStreamBufferSize(unsigned int size, FMOD_TIMEUNIT unit) override
    {
        return Rec("setStreamBufferSize", Num(size) + "," + Num(unit));
    }
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK) override { return Rec("setCallback"); }
    FMOD_RESULT set3DSettings(float doppler, float distance, float rolloff) override
    {
        return Rec("set3DSettings", Num(doppler) + "," + Num(distance) + "," + Num(rolloff));
    }
    FMOD_RESULT get3DSettings(float* doppler, float* distance, float* rolloff) override
    {
        Answer(doppler, 1.0f);
        Answer(distance, 1.0f);
        Answer(rolloff, 1.0f);
        return Rec("get3DSettings");
    }
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) override
    {
        // The callback is never called. The text shows only whether one was given, so the line
        // does not depend on an address.
        return Rec("set3DRolloffCallback", callback != nullptr ? "set" : "null");
    }
    FMOD_RESULT getRecordDriverInfo(int id, char*, int, FMOD_GUID*) override
    {
        // The outputs are not written, here and in the two getters below, so a caller reads back
        // what it had put there.
        return Rec("getRecordDriverInfo", Num(id));
    }
    FMOD_RESULT getRecordDriverCaps(int id, unsigned int*, int*, int*) override
    {
        return Rec("getRecordDriverCaps", Num(id));
    }
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR*, FMOD_VECTOR*, FMOD_VECTOR*, FMOD_VECTOR*) override
    {
        return Rec("get3DListenerAttributes", Num(listener));
    }

private:
    // The kit owns this system and outlives it, so the reference stays good.
    RecordingAudioKit& m_Kit;
};

// ---- The kit ----

RecordingAudioKit::RecordingAudioKit() : m_System(std::make_unique<System>(*this)) {}

// Defined here because System is complete only in this source, and destroying an object through a
// unique_ptr needs the complete type.
RecordingAudioKit::~RecordingAudioKit() = default;

FMOD::System* RecordingAudioKit::GetSystem()
{
    // The kit keeps ownership, so callers must not delete the pointer.
    return m_System.get();
}

// Queues a result for a later call. The key is a bare call name such as "lock", or one object's
// call such as "sound1.lock". Scripting an error for "update" with times 2 fails the next two
// updates, and the third returns FMOD_OK again.
void RecordingAudioKit::ScriptResult(const std::string& call, FMOD_RESULT result, int times)
{
    for (int i = 0; i < times; ++i)
        m_Scripted[call].push_back(result);
}

// Matches anywhere in the line and keeps call order. A short piece can match more than meant:
// "sound1" also finds "sound10".
std::vector<std::string> RecordingAudioKit::CallsWith(const std::string& piece) const
{
    std::vector<std::string> found;
    for (const std::string& call : m_Calls)
        if (call.find(piece) != std::string::npos)
            found.push_back(call);
    return found;
}

// Builds lines such as "channel1.setVolume(0.5)". The line is added before the script is
// consulted, so calls that fail are in the log as well.
FMOD_RESULT RecordingAudioKit::Record(const std::string& object, const std::string& call, const std::string& arguments)
{
    m_Calls.push_back(object + "." + call + "(" + arguments + ")");
    // The object's own key comes first. If both "sound1.lock" and "lock" are scripted, a lock on
    // sound1 uses its own entry and leaves the general one for another call.
    for (const std::string& key : {object + "." + call, call})
    {
        auto it = m_Scripted.find(key);
        // A used-up queue stays in the map, hence the test for empty. Using find instead of the
        // index operator avoids adding an entry for each call name.
        if (it != m_Scripted.end() && !it->second.empty())
        {
            FMOD_RESULT result = it->second.front();
            it->second.pop_front();
            return result;
        }
    }
    return FMOD_OK;
}

RecordingSound* RecordingAudioKit::MakeSound(const std::string& name, RecordingSound* parent)
{
    // The counter moves only for nameless sounds, so naming one does not shift the numbers: the
    // nameless ones are sound1, sound2 and so on.
    std::string made = name.empty() ? "sound" + std::to_string(++m_SoundCount) : name;
    m_OwnedSounds.push_back(std::make_unique<RecordingSound>(*this, made, m_NextSound));
    // The raw pointer survives the growth of m_OwnedSounds below, because growing moves the
    // unique_ptrs and not the sounds they hold.
    RecordingSound* sound = m_OwnedSounds.back().get();
    sound->m_Parent = parent;
    if (parent == nullptr)
    {
        // With two sub sounds, sound1 gets "sound1.0" and "sound1.1", each with the same setup.
        // Their own count is set to zero, so the nesting stops at one level. A sound made with a
        // parent skips this.
        for (int i = 0; i < m_NextSound.subSounds; ++i)
        {
            SoundSetup sub = m_NextSound;
            sub.subSounds = 0;
            m_OwnedSounds.push_back(std::make_unique<RecordingSound>(*this, made + "." + std::to_string(i), sub));
            m_OwnedSounds.back()->m_Parent = sound;
            sound->m_SubSounds.push_back(m_OwnedSounds.back().get());
        }
    }
    // Only the sound asked for is listed here. Sub sounds made above are reached through their
    // base.
    m_Sounds.push_back(sound);
    return sound;
}

RecordingChannel* RecordingAudioKit::MakeChannel(RecordingSound* sound)
{
    // Numbered from 1 in the order of making, so the first successful play is "channel1".
    std::string name = "channel" + std::to_string(m_OwnedChannels.size() + 1);
    m_OwnedChannels.push_back(std::make_unique<RecordingChannel>(*this, name, sound));
    m_Channels.push_back(m_OwnedChannels.back().get());
    return m_Channels.back();
}

void RecordingAudioKit::EndChannel(FMOD::Channel* channel)
{
    // Only queues the end: the channel counts as playing until the next update delivers it. Both
    // stop() and a test can end a play this way.
    m_Ending.push_back(static_cast<RecordingChannel*>(channel));
}

void RecordingAudioKit::DeliverEnds()
{
    std::vector<RecordingChannel*> ending;
    // Swapped out first, since a callback may stop another channel and so add to m_Ending during
    // the loop. That end is delivered by the next update.
    ending.swap(m_Ending);
    for (RecordingChannel* channel : ending)
    {
        // A channel can be queued twice, for instance by two stops before an update. It gets one
        // end callback.
        if (channel->IsEnded())
            continue;
        // Marked before the callback, so a callback that asks the channel finds it already ended.
        channel->MarkEnded();
        if (channel->Callback() != nullptr)
            channel->Callback()(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    }
}

// ---- Sound ----

RecordingSound::RecordingSound(RecordingAudioKit& kit, std::string name, const RecordingAudioKit::SoundSetup& setup)
    : m_Kit(kit), m_Name(std::move(name)), m_Setup(setup)
{
    // Formats that give fewer than 8 bits per sample count as one byte, so they get a buffer too.
    // 100 frames of 16-bit stereo take 100 * 2 * 2 = 400 bytes, all zero at first.
    int bytes = setup.bits / 8;
    m_Data.assign(static_cast<size_t>(setup.lengthPCM) * setup.channels * (bytes > 0 ? bytes : 1), 0);
}

FMOD_RESULT RecordingSound::Rec(const char* call, const std::string& arguments)
{
    return m_Kit.Record(m_Name, call, arguments);
}

FMOD_RESULT RecordingSound::release()
{
    // Each release is logged, but the kit is told of the first successful one only. A scripted
    // failure leaves the sound unreleased. The object is not deleted here: the kit's list owns it.
    FMOD_RESULT result = Rec("release");
    if (result == FMOD_OK && !m_Released)
    {
        m_Released = true;
        m_Kit.NoteReleased();
    }
    return result;
}

FMOD_RESULT RecordingSound::getSystemObject(FMOD::System** system)
{
    Answer(system, m_Kit.GetSystem());
    return Rec("getSystemObject");
}

FMOD_RESULT RecordingSound::getLength(unsigned int* length, FMOD_TIMEUNIT unit)
{
    FMOD_RESULT result = Rec("getLength", Num(unit));
    if (length == nullptr)
        return result;
    // Milliseconds are worked out from the setup: 24000 frames at 48000 Hz give 500.
    if (unit == FMOD_TIMEUNIT_MS)
        *length = static_cast<unsigned int>(static_cast<double>(m_Setup.lengthPCM) * 1000.0 / m_Setup.frequency);
    else
        *length = m_Setup.lengthPCM;
    return result;
}

FMOD_RESULT RecordingSound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    Answer(type, m_Setup.type);
    Answer(format, m_Setup.format);
    Answer(channels, m_Setup.channels);
    Answer(bits, m_Setup.bits);
    return Rec("getFormat");
}

FMOD_RESULT RecordingSound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    Answer(frequency, m_Setup.frequency);
    Answer(volume, 1.0f);
    Answer(pan, 0.0f);
    Answer(priority, 128);
    return Rec("getDefaults");
}

FMOD_RESULT RecordingSound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // The values are recorded but not kept, so getDefaults goes on answering with the setup's
    // frequency and the fixed rest.
    return Rec("setDefaults", Num(frequency) + "," + Num(volume) + "," + Num(pan) + "," + Num(priority));
}

FMOD_RESULT RecordingSound::getOpenState(FMOD_OPENSTATE* state, unsigned int* percent, bool* starving, bool* busy)
{
    // The state comes from the setup, so a test can present a sound that is still loading or has
    // failed. The other answers describe a fully buffered sound.
    Answer(state, m_Setup.openState);
    Answer(percent, 100);
    Answer(starving, false);
    Answer(busy, false);
    return Rec("getOpenState");
}

FMOD_RESULT RecordingSound::getNumSubSounds(int* count)
{
    Answer(count, static_cast<int>(m_SubSounds.size()));
    return Rec("getNumSubSounds");
}

FMOD_RESULT RecordingSound::getSubSound(int index, FMOD::Sound** subSound)
{
    // A null output is refused first, then a scripted error is returned, and only then is the
    // index checked.
    FMOD_RESULT result = Rec("getSubSound", Num(index));
    if (subSound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = nullptr;
    if (result != FMOD_OK)
        return result;
    if (index < 0 || index >= static_cast<int>(m_SubSounds.size()))
        return FMOD_ERR_INVALID_PARAM;
    *subSound = m_SubSounds[index];
    return FMOD_OK;
}

FMOD_RESULT RecordingSound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                 unsigned int* len2)
{
    FMOD_RESULT result = Rec("lock", Num(offset) + "," + Num(length));
    // A scripted failure returns before the outputs are touched, so they keep what the caller had
    // in them.
    if (result != FMOD_OK)
        return result;
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr || offset >= m_Data.size())
        return FMOD_ERR_INVALID_PARAM;
    // The range wraps as in a ring. With 400 bytes, offset 300 and length 200, the first part is
    // 100 bytes from 300 and the second 100 bytes from the start. The offset was checked above, so
    // the subtraction below cannot go under zero.
    const unsigned int size = static_cast<unsigned int>(m_Data.size());
    if (length > size)
        length = size;
    *ptr1 = m_Data.data() + offset;
    *len1 = length <= size - offset ? length : size - offset;
    *len2 = length - *len1;
    *ptr2 = *len2 > 0 ? m_Data.data() : nullptr;
    return FMOD_OK;
}

FMOD_RESULT RecordingSound::unlock(void*, void*, unsigned int len1, unsigned int len2)
{
    // The lengths are recorded and the pointers left out, so the line is the same from run to run.
    return Rec("unlock", Num(len1) + "," + Num(len2));
}

FMOD_RESULT RecordingSound::setLoopPoints(unsigned int start, FMOD_TIMEUNIT startUnit, unsigned int end,
                                          FMOD_TIMEUNIT endUnit)
{
    return Rec("setLoopPoints", Num(start) + "," + Num(startUnit) + "," + Num(end) + "," + Num(endUnit));
}

FMOD_RESULT RecordingSound::getLoopPoints(unsigned int* start, FMOD_TIMEUNIT, unsigned int* end, FMOD_TIMEUNIT)
{
    Answer(start, 0);
    // The loop covers the whole sound with the last frame included: 1000 frames give 0 to 999. The
    // test for zero keeps the unsigned subtraction from wrapping.
    Answer(end, m_Setup.lengthPCM > 0 ? m_Setup.lengthPCM - 1 : 0);
    return Rec("getLoopPoints");
}

FMOD_RESULT RecordingSound::setMode(FMOD_MODE mode)
{
    // Stored even when the call is scripted to fail, while setUserData below stores only on
    // success.
    m_Mode = mode;
    return Rec("setMode", Hex(mode));
}

FMOD_RESULT RecordingSound::getMode(FMOD_MODE* mode)
{
    Answer(mode, m_Mode);
    return Rec("getMode");
}

FMOD_RESULT RecordingSound::setUserData(void* userData)
{
    FMOD_RESULT result = Rec("setUserData");
    if (result == FMOD_OK)
        m_UserData = userData;
    return result;
}

FMOD_RESULT RecordingSound::getUserData(void** userData)
{
    Answer(userData, m_UserData);
    return Rec("getUserData");
}

// ---- Channel ----

RecordingChannel::RecordingChannel(RecordingAudioKit& kit, std::string name, RecordingSound* sound)
    : m_Kit(kit), m_Name(std::move(name)), m_Sound(sound)
{
}

FMOD_RESULT RecordingChannel::Rec(const char* call, const std::string& arguments)
{
    return m_Kit.Record(m_Name, call, arguments);
}

FMOD_RESULT RecordingChannel::stop()
{
    // A stop scripted to fail does not queue an end, so the channel goes on playing.
    FMOD_RESULT result = Rec("stop");
    if (result == FMOD_OK)
        m_Kit.EndChannel(this);
    return result;
}

FMOD_RESULT RecordingChannel::isPlaying(bool* playing)
{
    Answer(playing, !m_Ended);
    return Rec("isPlaying");
}

FMOD_RESULT RecordingChannel::getCurrentSound(FMOD::Sound** sound)
{
    // The sound the channel was made with, or null for a DSP play.
    Answer(sound, m_Sound);
    return Rec("getCurrentSound");
}

FMOD_RESULT RecordingChannel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    // Kept whatever result is scripted. DeliverEnds reads it at delivery, so the latest callback
    // set before then is the one called.
    m_Callback = callback;
    return Rec("setCallback");
}

FMOD_RESULT RecordingChannel::setUserData(void* userData)
{
    m_UserData = userData;
    // Any pointer that is not null is written as the fixed word "record", which keeps addresses
    // out of the log.
    return Rec("setUserData", userData ? "record" : "null");
}

FMOD_RESULT RecordingChannel::getUserData(void** userData)
{
    Answer(userData, m_UserData);
    return Rec("getUserData");
}

// The channel's plain settings, each a setter that records its value as text and a getter that
// answers the value a fresh channel has (the frequency: the one the test set) and records its
// call; the other calls keep state or record more and are written out below.
#define RECORDED_CHANNEL_SETTING(Name, Type, Text, answer)                                                             \
    FMOD_RESULT RecordingChannel::set##Name(Type value)                                                                \
    {                                                                                                                  \
        return Rec("set" #Name, Text(value));                                                                          \
    }                                                                                                                  \
    FMOD_RESULT RecordingChannel::get##Name(Type* value)                                                               \
    {                                                                                                                  \
        Answer(value, answer);                                                                                         \
        return Rec("get" #Name);                                                                                       \
    }

// Each line defines a set and get pair, so Paused gives setPaused and getPaused. The setters do
// not store: after setVolume(0.5), getVolume still answers 1.
RECORDED_CHANNEL_SETTING(Paused, bool, Flag, false)
RECORDED_CHANNEL_SETTING(Volume, float, Num, 1.0f)
RECORDED_CHANNEL_SETTING(Frequency, float, Num, m_Frequency)
RECORDED_CHANNEL_SETTING(Pan, float, Num, 0.0f)
RECORDED_CHANNEL_SETTING(Mute, bool, Flag, false)
RECORDED_CHANNEL_SETTING(Priority, int, Num, 128)
RECORDED_CHANNEL_SETTING(Mode, FMOD_MODE, Hex, 0)
RECORDED_CHANNEL_SETTING(3DDopplerLevel, float, Num, 1.0f)
RECORDED_CHANNEL_SETTING(3DPanLevel, float, Num, 1.0f)
RECORDED_CHANNEL_SETTING(3DSpread, float, Num, 0.0f)
#undef RECORDED_CHANNEL_SETTING

FMOD_RESULT RecordingChannel::setPosition(unsigned int position, FMOD_TIMEUNIT unit)
{
    // The position is kept without converting its unit: 500 set in milliseconds reads back as 500
    // in any unit. A scripted failure leaves the old position.
    FMOD_RESULT result = Rec("setPosition", Num(position) + "," + Num(unit));
    if (result == FMOD_OK)
        m_Position = position;
    return result;
}
FMOD_RESULT RecordingChannel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit)
{
    Answer(position, m_Position);
    return Rec("getPosition", Num(unit));
}
FMOD_RESULT RecordingChannel::setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo)
{
    // Recorded only, and getDelay answers zero for both halves.
    return Rec("setDelay", Num(type) + "," + Num(hi) + "," + Num(lo));
}
FMOD_RESULT RecordingChannel::getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo)
{
    Answer(hi, 0);
    Answer(lo, 0);
    return Rec("getDelay", Num(type));
}
FMOD_RESULT RecordingChannel::setChannelGroup(FMOD::ChannelGroup* group)
{
    // The text tells a group from null but not one group from another.
    return Rec("setChannelGroup", group ? "group" : "null");
}
FMOD_RESULT RecordingChannel::getChannelGroup(FMOD::ChannelGroup** group)
{
    Answer(group, nullptr);
    return Rec("getChannelGroup");
}
FMOD_RESULT RecordingChannel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    // Of the properties only the Direct and Room values reach the log, so a change to another
    // field does not show.
    return Rec("setReverbProperties", properties ? Num(properties->Direct) + "," + Num(properties->Room) : "null");
}
FMOD_RESULT RecordingChannel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    // The caller's structure is not written, so it should be initialized before the call.
    return Rec("getReverbProperties");
}
FMOD_RESULT RecordingChannel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    return Rec("set3DAttributes", Vec(position) + "," + Vec(velocity));
}
FMOD_RESULT RecordingChannel::get3DAttributes(FMOD_VECTOR*, FMOD_VECTOR*)
{
    // Positions set earlier are not given back, and the caller's vectors stay as they were. A test
    // reads them from the recorded set3DAttributes line instead.
    return Rec("get3DAttributes");
}
FMOD_RESULT RecordingChannel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    return Rec("set3DConeOrientation", Vec(orientation));
}
FMOD_RESULT RecordingChannel::get3DConeOrientation(FMOD_VECTOR*)
{
    return Rec("get3DConeOrientation");
}
FMOD_RESULT RecordingChannel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    return Rec("set3DMinMaxDistance", Num(minDistance) + "," + Num(maxDistance));
}
FMOD_RESULT RecordingChannel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    // Fixed answers again, whatever distances were set before.
    Answer(minDistance, 1.0f);
    Answer(maxDistance, 10000.0f);
    return Rec("get3DMinMaxDistance");
}

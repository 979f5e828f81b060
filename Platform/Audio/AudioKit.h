#pragma once
// The audio kit: the interface the engine's sound code calls. Two implementations stand behind
// it: the software kit (SoftwareKit.h: decoders, a mixer thread, OpenAL output) and the recording
// kit of the tests (Testing/RecordingAudioKit.h). Result codes, mode bits and sound types keep
// the numbers callers test; everything else is ours.
//
// Every call returns an FMOD_RESULT. Kit threads never call into the engine: channel and load
// callbacks run on the caller's thread inside System::update. PCM read callbacks of open-user
// streams are the exception: they refill off the mixer thread, on the kit's worker.
#include <cstdint>

namespace FMOD
{
class System;
class Reverb;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
} // namespace FMOD

// ---- Result codes ----
// Only the named codes carry meaning for callers; FMOD_ErrorString has a text for 0 to 95.
enum FMOD_RESULT : int
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10, // no free channel and none of lower priority to steal
    FMOD_ERR_FILE_BAD = 19,      // damaged or lying data
    FMOD_ERR_FILE_EOF = 20,      // read past the end of the data
    FMOD_ERR_FILE_COULDNOTSEEK = 21,
    FMOD_ERR_FILE_NOTFOUND = 23, // the file cannot be opened
    FMOD_ERR_FORMAT = 25,        // the data is not of a format this kit decodes
    FMOD_ERR_INITIALIZED = 32,   // the system is already initialised
    FMOD_ERR_INTERNAL = 35,
    FMOD_ERR_INVALID_HANDLE = 36, // the object has ended or was released
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NEEDS2D = 45,
    FMOD_ERR_NEEDS3D = 46,
    FMOD_ERR_NOTREADY = 54,    // a stream's first buffer is not decoded yet
    FMOD_ERR_OUTPUT_INIT = 60, // the output device could not be opened
    FMOD_ERR_RECORD = 64,
    FMOD_ERR_UNINITIALIZED = 79, // the system is not initialised
    FMOD_ERR_UNSUPPORTED = 80,
    FMOD_RESULT_COUNT = 96,
};

// The kit's text for a result: one of ours for 0 to 95, "Unknown error." for any other.
const char* FMOD_ErrorString(FMOD_RESULT result);

// ---- Modes ----
using FMOD_MODE = unsigned int;
enum : FMOD_MODE
{
    FMOD_DEFAULT = 0x00000000,
    FMOD_LOOP_OFF = 0x00000001,
    FMOD_LOOP_NORMAL = 0x00000002,
    FMOD_2D = 0x00000008,
    FMOD_3D = 0x00000010,
    FMOD_HARDWARE = 0x00000020, // asked for by hardware-decoded formats; mixed in software here
    FMOD_SOFTWARE = 0x00000040,
    FMOD_CREATESTREAM = 0x00000080,           // decoded while playing, one play at a time
    FMOD_CREATESAMPLE = 0x00000100,           // decoded to PCM at open
    FMOD_CREATECOMPRESSEDSAMPLE = 0x00000200, // kept encoded; reports its encoded format
    FMOD_OPENUSER = 0x00000400,               // no data: format from the creation info, PCM callbacks
    FMOD_OPENMEMORY = 0x00000800,             // the name is a pointer to the data, length in the info
    FMOD_OPENRAW = 0x00001000,                // headerless PCM as the creation info describes it
    FMOD_NONBLOCKING = 0x00010000,            // opened on the kit's loader thread
    FMOD_ACCURATETIME = 0x00004000,           // tracker data: exact length and seeking
};

enum FMOD_SOUND_TYPE : int
{
    FMOD_SOUND_TYPE_UNKNOWN = 0, // as a suggestion: sniff the data
    FMOD_SOUND_TYPE_AAC = 1,     // recognised, never decoded
    FMOD_SOUND_TYPE_BANK = 8,    // our sound bank: a table of sub-sounds
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 20,
    FMOD_SOUND_TYPE_XM = 21,
    FMOD_SOUND_TYPE_WAV = 22,
};

enum FMOD_SOUND_FORMAT : int
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1, // signed
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3, // three little-endian bytes
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
    FMOD_SOUND_FORMAT_MPEG = 10,
    FMOD_SOUND_FORMAT_VORBIS = 11,
    FMOD_SOUND_FORMAT_TRACKER = 12,
};

enum FMOD_OPENSTATE : int
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
    FMOD_OPENSTATE_CONNECTING = 3,
    FMOD_OPENSTATE_BUFFERING = 4,
};

enum FMOD_TIMEUNIT : unsigned int
{
    FMOD_TIMEUNIT_MS = 0x1,
    FMOD_TIMEUNIT_PCM = 0x2,
    FMOD_TIMEUNIT_PCMBYTES = 0x4,
    FMOD_TIMEUNIT_RAWBYTES = 0x8,
};

enum FMOD_DELAYTYPE : int
{
    FMOD_DELAYTYPE_END_MS = 0,         // not supported by this kit
    FMOD_DELAYTYPE_DSPCLOCK_START = 1, // start at this output frame
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,   // end at this output frame
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3, // pause at this output frame
    FMOD_DELAYTYPE_MAX = 4,
};

enum FMOD_CHANNEL_CALLBACKTYPE : int
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
};

enum FMOD_OUTPUTTYPE : int
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0, // OpenAL where a device opens, else no sound
    FMOD_OUTPUTTYPE_NOSOUND = 1,    // mixed and dropped, paced in real time
    FMOD_OUTPUTTYPE_OPENAL = 2,
    FMOD_OUTPUTTYPE_MANUAL = 3,   // no mixer thread: the caller pulls blocks with mixManual
    FMOD_OUTPUTTYPE_LOOPBACK = 4, // OpenAL's loopback device, pulled with mixManual (tests)
};

// Windows of getSpectrum.
enum FMOD_DSP_FFT_WINDOW : int
{
    FMOD_DSP_FFT_WINDOW_RECT = 0,
    FMOD_DSP_FFT_WINDOW_TRIANGLE = 1,
    FMOD_DSP_FFT_WINDOW_HAMMING = 2,
    FMOD_DSP_FFT_WINDOW_HANNING = 3,
    FMOD_DSP_FFT_WINDOW_BLACKMAN = 4,
    FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
};

// Free-channel index for playSound and playDSP.
enum FMOD_CHANNELINDEX : int
{
    FMOD_CHANNEL_FREE = -1,
};

struct FMOD_VECTOR
{
    float x, y, z;
};

// A channel's send to the 3D reverbs, stored and returned: Room is the send level in millibels
// (-10000 sends nothing, 0 the play as mixed, at most +1000); the other fields are kept only.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    int Instance;
};
static_assert(sizeof(FMOD_REVERB_CHANNELPROPERTIES) == 16, "the channel reverb record is 16 bytes");

// One 3D reverb's character: levels in millibels (-10000 is silent), times in seconds.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment; // -1: off
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion; // percent
    float Density;   // percent
    unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the reverb property record is 80 bytes");

using FMOD_SOUND_PCMREADCALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, void* data, unsigned int byteCount);
using FMOD_SOUND_PCMSETPOSCALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, int subsound, unsigned int position,
                                                     FMOD_TIMEUNIT unit);
using FMOD_SOUND_NONBLOCKCALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, FMOD_RESULT result);
using FMOD_CHANNEL_CALLBACK = FMOD_RESULT (*)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                              void* commandData1, void* commandData2);
// The volume (0 to 1) of a 3D channel at this distance from the listener. It replaces the kit's
// own rolloff and runs on the caller's thread: in System::update for every 3D play, and inside
// a channel's set3DAttributes and set3DConeOrientation.
using FMOD_3D_ROLLOFFCALLBACK = float (*)(FMOD::Channel* channel, float distance);

// File callbacks (setFileSystem): open gives a size and a handle; read fills up to the asked
// bytes and reports how many; a short read is the end of the file.
using FMOD_FILE_OPENCALLBACK = FMOD_RESULT (*)(const char* name, unsigned int* fileSize, void** handle);
using FMOD_FILE_CLOSECALLBACK = FMOD_RESULT (*)(void* handle);
using FMOD_FILE_READCALLBACK = FMOD_RESULT (*)(void* handle, void* buffer, unsigned int size, unsigned int* read);
using FMOD_FILE_SEEKCALLBACK = FMOD_RESULT (*)(void* handle, unsigned int position);

// What createSound reads besides the name and mode. cbsize must be sizeof(this record).
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length;           // bytes to read (0: to the end); for open-user and raw, the PCM length
    unsigned int fileoffset;       // where the data starts in the file
    int numchannels;               // open-user and raw
    int defaultfrequency;          // open-user and raw
    FMOD_SOUND_FORMAT format;      // open-user and raw
    unsigned int decodebuffersize; // stream buffer in frames (0: the kit's)
    int initialsubsound;
    int numsubsounds;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_SOUND_NONBLOCKCALLBACK nonblockcallback;
    void* userdata;
    FMOD_SOUND_TYPE suggestedsoundtype;
};

// ---- DSP units ----
// Built-in unit types for createDSPByType. Type 1 is the plain mix unit: its output is the sum
// of its inputs. Every other type is refused with FMOD_ERR_INVALID_PARAM for now.
enum FMOD_DSP_TYPE : int
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_LOWPASS = 3,    // 0 cutoff (Hz), 1 resonance (1: no peak)
    FMOD_DSP_TYPE_HIGHPASS = 5,   // 0 cutoff (Hz), 1 resonance
    FMOD_DSP_TYPE_ECHO = 6,       // 0 delay (ms), 1 decay ratio, 2 channels, 3 dry, 4 wet
    FMOD_DSP_TYPE_DISTORTION = 8, // 0 level
    FMOD_DSP_TYPE_CHORUS = 12,    // 0 dry, 1-3 wet taps, 4 delay (ms), 5 rate (Hz), 6 depth
    FMOD_DSP_TYPE_SFXREVERB = 17, // the reverb property set in millibels and seconds (SoftwareEffects.h)
};

// What a unit's callbacks receive: the unit, and the data its create callback leaves.
struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;
    void* plugindata;
};

using FMOD_DSP_CREATECALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state);
using FMOD_DSP_RELEASECALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state);
// One block: length frames of interleaved floats in and out (never the same buffer).
using FMOD_DSP_READCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length,
                                              int inChannels, int outChannels);
using FMOD_DSP_SETPARAMCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state, int index, float value);
// Fills up to count values of the named buffer (meters and the like).
using FMOD_DSP_GETFLOATBUFFERCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state, const char* name, float* buffer,
                                                        int count);
using FMOD_DSP_RESETCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state);
using FMOD_DSP_SETPOSITIONCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state, unsigned int position);
// valueText, when given, has room for 16 characters.
using FMOD_DSP_GETPARAMCALLBACK = FMOD_RESULT (*)(FMOD_DSP_STATE* state, int index, float* value, char* valueText);

// A unit made by createDSP. The kit copies the record; userdata becomes the unit's user data
// before the create callback runs. Callbacks left null are skipped; a unit without a read
// callback passes its input through.
struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    int numparameters;
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETFLOATBUFFERCALLBACK getfloatbuffer;
    void* userdata;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
};

// ---- Output devices and configuration ----

struct FMOD_GUID
{
    unsigned int Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};

// Speaker layouts, in the numbers the settings store.
// Sample formats a recording device delivers.
enum : unsigned int
{
    FMOD_CAPS_OUTPUT_FORMAT_PCM8 = 0x08,
    FMOD_CAPS_OUTPUT_FORMAT_PCM16 = 0x10,
    FMOD_CAPS_OUTPUT_FORMAT_PCM24 = 0x20,
    FMOD_CAPS_OUTPUT_FORMAT_PCM32 = 0x40,
    FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x80,
};

enum FMOD_SPEAKERMODE : int
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_STEREO_MATRIX = 7, // stereo carrying a matrix-encoded surround
};

enum FMOD_SYSTEM_CALLBACKTYPE : int
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

// Runs inside System::update on the caller's thread.
using FMOD_SYSTEM_CALLBACK = FMOD_RESULT (*)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commandData1,
                                             void* commandData2);

// ---- The kit's objects ----

namespace FMOD
{
class System
{
public:
    virtual ~System() = default;

    // Output and format are chosen before init; speakers 1, 2, 4, 6 or 8.
    virtual FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output) = 0;
    virtual FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output) = 0;
    virtual FMOD_RESULT setSoftwareFormat(int sampleRate, int numOutputChannels) = 0;
    virtual FMOD_RESULT getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format, int* numOutputChannels) = 0;
    virtual FMOD_RESULT getDSPBufferSize(unsigned int* bufferLength, int* numBuffers) = 0;
    virtual FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close,
                                      FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek) = 0;
    virtual FMOD_RESULT init(int maxChannels, unsigned int flags, void* extraDriverData) = 0;
    virtual FMOD_RESULT close() = 0;
    // Closes and deletes the system.
    virtual FMOD_RESULT release() = 0;

    // On the caller's thread: publishes finished loads and delivers end callbacks.
    virtual FMOD_RESULT update() = 0;
    // Output frames mixed so far, as two 32-bit words.
    virtual FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo) = 0;

    virtual FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                    Sound** sound) = 0;
    virtual FMOD_RESULT createStream(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                     Sound** sound) = 0;
    virtual FMOD_RESULT playSound(FMOD_CHANNELINDEX channelIndex, Sound* sound, bool paused, Channel** channel) = 0;
    // Plays a unit as a source of its own: each block it runs on silence and its output is the
    // channel's signal, at the output's rate. The unit should be out of the graph (DSP::remove).
    virtual FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelIndex, DSP* dsp, bool paused, Channel** channel) = 0;
    virtual FMOD_RESULT getChannelsPlaying(int* channels) = 0;

    virtual FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group) = 0;
    virtual FMOD_RESULT getMasterChannelGroup(ChannelGroup** group) = 0;

    // Units of the DSP graph: from a description (its create callback runs now) or built in.
    virtual FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp) = 0;
    virtual FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp) = 0;
    // A spherical 3D reverb. The kit blends the active ones by the listener's distance into its
    // one global reverb unit, "SFX Reverb", which every channel sends to and which feeds the
    // master group's mix.
    virtual FMOD_RESULT createReverb(Reverb** reverb) = 0;
    // Buffers of count floats that the kit zeroes at the start of every block, before any unit
    // runs: shared buffers that units add into (side chains). With keep, the buffer's content
    // is first copied there, so readers see the whole of the last block whatever order the
    // units run in.
    virtual FMOD_RESULT addClearedBuffer(float* buffer, unsigned int count, float* keep) = 0;
    virtual FMOD_RESULT removeClearedBuffer(float* buffer) = 0;

    virtual FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                                const FMOD_VECTOR* forward, const FMOD_VECTOR* up) = 0;

    virtual FMOD_RESULT getRecordNumDrivers(int* numDrivers) = 0;
    virtual FMOD_RESULT recordStart(int driver, Sound* sound, bool loop) = 0;
    virtual FMOD_RESULT recordStop(int driver) = 0;
    virtual FMOD_RESULT getRecordPosition(int driver, unsigned int* position) = 0;
    virtual FMOD_RESULT isRecording(int driver, bool* recording) = 0;

    // Manual and loopback outputs: mixes the next frames into out (frames × output channels
    // floats, interleaved).
    virtual FMOD_RESULT mixManual(unsigned int frames, float* out) = 0;

    virtual FMOD_RESULT setUserData(void* userData) = 0;
    virtual FMOD_RESULT getUserData(void** userData) = 0;

    // Output devices of the chosen output: a name and a GUID each; the selected one opens at
    // init. Set before init.
    virtual FMOD_RESULT getNumDrivers(int* numDrivers) = 0;
    virtual FMOD_RESULT getDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid) = 0;
    virtual FMOD_RESULT getDriver(int* driver) = 0;
    virtual FMOD_RESULT setDriver(int driver) = 0;
    // The device's capability bits and its own speaker layout; the control-panel rate is 0
    // (unknown) here.
    virtual FMOD_RESULT getDriverCaps(int id, unsigned int* caps, int* controlPanelOutputRate,
                                      FMOD_SPEAKERMODE* controlPanelSpeakerMode) = 0;
    // Before init: sets the output channel count the layout needs.
    virtual FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakerMode) = 0;
    virtual FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakerMode) = 0;
    // Before init: the output's buffer length in frames and the number of such buffers.
    virtual FMOD_RESULT setDSPBufferSize(unsigned int bufferLength, int numBuffers) = 0;
    // Before init: how many plays are mixed at once.
    virtual FMOD_RESULT setSoftwareChannels(int numSoftwareChannels) = 0;
    // Buffer of each stream, in the unit given (bytes of raw PCM here).
    virtual FMOD_RESULT setStreamBufferSize(unsigned int fileBufferSize, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback) = 0;
    virtual FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) = 0;
    virtual FMOD_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) = 0;
    // Null gives the kit's own inverse rolloff back.
    virtual FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) = 0;
    virtual FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
                                                FMOD_VECTOR* forward, FMOD_VECTOR* up) = 0;
    // Recording devices: a name and a GUID each (the MD5 of the name), and the sample format
    // bits (FMOD_CAPS_OUTPUT_*) and rates they record at.
    virtual FMOD_RESULT getRecordDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid) = 0;
    virtual FMOD_RESULT getRecordDriverCaps(int id, unsigned int* caps, int* minFrequency, int* maxFrequency) = 0;
};

class Sound
{
public:
    // Releases the sound and its sub-sounds (a sub-sound releases with its base only).
    virtual FMOD_RESULT release() = 0;
    virtual FMOD_RESULT getSystemObject(System** system) = 0;

    virtual FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits) = 0;
    virtual FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) = 0;
    virtual FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority) = 0;
    virtual FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, unsigned int* percentBuffered, bool* starving,
                                     bool* diskBusy) = 0;
    virtual FMOD_RESULT getNumSubSounds(int* count) = 0;
    virtual FMOD_RESULT getSubSound(int index, Sound** subSound) = 0;

    // Two regions: when offset + length passes the end, the second starts at the sound's start.
    virtual FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                             unsigned int* len2) = 0;
    virtual FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2) = 0;

    virtual FMOD_RESULT setLoopPoints(unsigned int start, FMOD_TIMEUNIT startUnit, unsigned int end,
                                      FMOD_TIMEUNIT endUnit) = 0;
    virtual FMOD_RESULT getLoopPoints(unsigned int* start, FMOD_TIMEUNIT startUnit, unsigned int* end,
                                      FMOD_TIMEUNIT endUnit) = 0;
    virtual FMOD_RESULT setMode(FMOD_MODE mode) = 0;
    virtual FMOD_RESULT getMode(FMOD_MODE* mode) = 0;

    virtual FMOD_RESULT setUserData(void* userData) = 0;
    virtual FMOD_RESULT getUserData(void** userData) = 0;

protected:
    virtual ~Sound() = default;
};

class Channel
{
public:
    virtual FMOD_RESULT stop() = 0;
    virtual FMOD_RESULT isPlaying(bool* playing) = 0;
    virtual FMOD_RESULT getCurrentSound(Sound** sound) = 0;
    virtual FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback) = 0;
    virtual FMOD_RESULT setUserData(void* userData) = 0;
    virtual FMOD_RESULT getUserData(void** userData) = 0;

    virtual FMOD_RESULT setPaused(bool paused) = 0;
    virtual FMOD_RESULT getPaused(bool* paused) = 0;
    virtual FMOD_RESULT setVolume(float volume) = 0;
    virtual FMOD_RESULT getVolume(float* volume) = 0;
    virtual FMOD_RESULT setFrequency(float frequency) = 0;
    virtual FMOD_RESULT getFrequency(float* frequency) = 0;
    virtual FMOD_RESULT setPan(float pan) = 0;
    virtual FMOD_RESULT getPan(float* pan) = 0;
    virtual FMOD_RESULT setMute(bool mute) = 0;
    virtual FMOD_RESULT getMute(bool* mute) = 0;
    virtual FMOD_RESULT setPriority(int priority) = 0;
    virtual FMOD_RESULT getPriority(int* priority) = 0;
    virtual FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo) = 0;
    virtual FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo) = 0;
    virtual FMOD_RESULT setMode(FMOD_MODE mode) = 0;
    virtual FMOD_RESULT getMode(FMOD_MODE* mode) = 0;
    virtual FMOD_RESULT setChannelGroup(ChannelGroup* group) = 0;
    virtual FMOD_RESULT getChannelGroup(ChannelGroup** group) = 0;
    virtual FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties) = 0;
    virtual FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) = 0;

    virtual FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) = 0;
    virtual FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity) = 0;
    virtual FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation) = 0;
    virtual FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation) = 0;
    virtual FMOD_RESULT set3DDopplerLevel(float level) = 0;
    virtual FMOD_RESULT get3DDopplerLevel(float* level) = 0;
    virtual FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance) = 0;
    virtual FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance) = 0;
    virtual FMOD_RESULT set3DPanLevel(float level) = 0;
    virtual FMOD_RESULT get3DPanLevel(float* level) = 0;
    virtual FMOD_RESULT set3DSpread(float angle) = 0;
    virtual FMOD_RESULT get3DSpread(float* angle) = 0;

protected:
    virtual ~Channel() = default;
};

// Channel groups: a named node of the mix tree. Each group sums its channels and child groups in
// its own mix unit, runs that through its chain of added units, and feeds the chain's head into
// its parent's mix unit. Volume, mute and pitch apply to every channel below.
class ChannelGroup
{
public:
    // Channels go to the master group and child groups to the master's mix; the group's own
    // units leave the graph (they are released by whoever made them).
    virtual FMOD_RESULT release() = 0;
    // Makes child a child of this group, moving it from its old parent.
    virtual FMOD_RESULT addGroup(ChannelGroup* child) = 0;
    virtual FMOD_RESULT getParentGroup(ChannelGroup** parent) = 0;
    virtual FMOD_RESULT getName(char* name, int length) = 0;
    virtual FMOD_RESULT setVolume(float volume) = 0;
    virtual FMOD_RESULT getVolume(float* volume) = 0;
    virtual FMOD_RESULT setMute(bool mute) = 0;
    virtual FMOD_RESULT getMute(bool* mute) = 0;
    // Scales the frequency of every channel below.
    virtual FMOD_RESULT setPitch(float pitch) = 0;
    virtual FMOD_RESULT getPitch(float* pitch) = 0;
    // Orders channel stealing only: a quieter group's channels are taken first. The signal is
    // not scaled.
    virtual FMOD_RESULT setAudibilityFactor(float factor) = 0;
    // The unit that feeds the parent: the last added, or the group's own mix unit.
    virtual FMOD_RESULT getDSPHead(DSP** dsp) = 0;
    // Puts a unit at the head of the chain (nearest the parent); connection is the new unit's
    // input from the old head.
    virtual FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection) = 0;
    virtual FMOD_RESULT getNumGroups(int* count) = 0;
    virtual FMOD_RESULT getGroup(int index, ChannelGroup** group) = 0;
    virtual FMOD_RESULT getNumChannels(int* count) = 0;
    virtual FMOD_RESULT getChannel(int index, Channel** channel) = 0;
    // The last numValues samples of one output channel of what the group's own channels mixed
    // (up to 16384). The group keeps them from the first call on: that call reads silence.
    virtual FMOD_RESULT getWaveData(float* values, int numValues, int channelOffset) = 0;
    // Magnitudes of numValues bins (a power of two, 64 to 8192) from 0 Hz to half the rate, of
    // the last 2 × numValues samples under the window: a full-scale sine reads about 1 at its bin.
    virtual FMOD_RESULT getSpectrum(float* values, int numValues, int channelOffset, FMOD_DSP_FFT_WINDOW window) = 0;

protected:
    virtual ~ChannelGroup() = default;
};

// A unit of the DSP graph. Its input is the sum of its input connections, each times its mix;
// it runs once per block. A bypassed unit passes its input through; an inactive one outputs
// silence and its inputs are not run. Changes made here take effect at the next block.
class DSP
{
public:
    // Leaves the graph (a unit in a group's chain is spliced out) and runs the release callback.
    virtual FMOD_RESULT release() = 0;
    virtual FMOD_RESULT setBypass(bool bypass) = 0;
    virtual FMOD_RESULT getBypass(bool* bypass) = 0;
    virtual FMOD_RESULT setActive(bool active) = 0;
    virtual FMOD_RESULT getActive(bool* active) = 0;
    virtual FMOD_RESULT getNumInputs(int* count) = 0;
    virtual FMOD_RESULT getInput(int index, DSP** input, DSPConnection** connection) = 0;
    // The units this one feeds, the chain's next unit first.
    virtual FMOD_RESULT getNumOutputs(int* count) = 0;
    virtual FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** connection) = 0;
    // Refused when it would make a cycle.
    virtual FMOD_RESULT addInput(DSP* input, DSPConnection** connection) = 0;
    virtual FMOD_RESULT setParameter(int index, float value) = 0;
    // valueText may be null; otherwise it has room for 16 characters.
    virtual FMOD_RESULT getParameter(int index, float* value, char* valueText) = 0;
    virtual FMOD_RESULT reset() = 0;
    virtual FMOD_RESULT setPosition(unsigned int position) = 0;
    // The unit's name (its description's, or the kit's name for built-in units).
    virtual FMOD_RESULT getInfo(char* name, int nameLength) = 0;
    // Drops every input and/or output connection.
    virtual FMOD_RESULT disconnectAll(bool inputs, bool outputs) = 0;
    virtual FMOD_RESULT getFloatBuffer(const char* name, float* buffer, int count) = 0;
    virtual FMOD_RESULT setUserData(void* userData) = 0;
    virtual FMOD_RESULT getUserData(void** userData) = 0;
    // Leaves the graph as release does (a unit in a group's chain is spliced out) but lives on,
    // ready to be added elsewhere. A built-in group mix unit is refused.
    virtual FMOD_RESULT remove() = 0;

protected:
    virtual ~DSP() = default;
};

// A 3D reverb zone of the kit: full inside minDistance, fading to nothing at maxDistance.
class Reverb
{
public:
    virtual FMOD_RESULT release() = 0;
    virtual FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance) = 0;
    virtual FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance) = 0;
    virtual FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties) = 0;
    virtual FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties) = 0;
    virtual FMOD_RESULT setActive(bool active) = 0;
    virtual FMOD_RESULT getActive(bool* active) = 0;

protected:
    virtual ~Reverb() = default;
};

class DSPConnection
{
public:
    virtual FMOD_RESULT setMix(float mix) = 0;
    virtual FMOD_RESULT getMix(float* mix) = 0;
    virtual FMOD_RESULT getInputUnit(DSP** input) = 0;
    virtual FMOD_RESULT getOutputUnit(DSP** output) = 0;

protected:
    virtual ~DSPConnection() = default;
};
} // namespace FMOD

// Every override of the sound and channel interfaces, for the classes that implement them (the
// software kit and the tests' recording kit): one list each, so a call added or changed is
// changed for every implementation at once.
#define AUDIO_KIT_SOUND_OVERRIDES                                                                                      \
    FMOD_RESULT release() override;                                                                                    \
    FMOD_RESULT getSystemObject(FMOD::System** system) override;                                                       \
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit) override;                                          \
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits) override;        \
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) override;                      \
    FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority) override;                          \
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, unsigned int* percentBuffered, bool* starving, bool* diskBusy)     \
        override;                                                                                                      \
    FMOD_RESULT getNumSubSounds(int* count) override;                                                                  \
    FMOD_RESULT getSubSound(int index, FMOD::Sound** subSound) override;                                               \
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,           \
                     unsigned int* len2) override;                                                                     \
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2) override;                         \
    FMOD_RESULT setLoopPoints(unsigned int start, FMOD_TIMEUNIT startUnit, unsigned int end, FMOD_TIMEUNIT endUnit)    \
        override;                                                                                                      \
    FMOD_RESULT getLoopPoints(unsigned int* start, FMOD_TIMEUNIT startUnit, unsigned int* end, FMOD_TIMEUNIT endUnit)  \
        override;                                                                                                      \
    FMOD_RESULT setMode(FMOD_MODE mode) override;                                                                      \
    FMOD_RESULT getMode(FMOD_MODE* mode) override;                                                                     \
    FMOD_RESULT setUserData(void* userData) override;                                                                  \
    FMOD_RESULT getUserData(void** userData) override

#define AUDIO_KIT_CHANNEL_OVERRIDES                                                                                    \
    FMOD_RESULT stop() override;                                                                                       \
    FMOD_RESULT isPlaying(bool* playing) override;                                                                     \
    FMOD_RESULT getCurrentSound(FMOD::Sound** sound) override;                                                         \
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback) override;                                                  \
    FMOD_RESULT setUserData(void* userData) override;                                                                  \
    FMOD_RESULT getUserData(void** userData) override;                                                                 \
    FMOD_RESULT setPaused(bool paused) override;                                                                       \
    FMOD_RESULT getPaused(bool* paused) override;                                                                      \
    FMOD_RESULT setVolume(float volume) override;                                                                      \
    FMOD_RESULT getVolume(float* volume) override;                                                                     \
    FMOD_RESULT setFrequency(float frequency) override;                                                                \
    FMOD_RESULT getFrequency(float* frequency) override;                                                               \
    FMOD_RESULT setPan(float pan) override;                                                                            \
    FMOD_RESULT getPan(float* pan) override;                                                                           \
    FMOD_RESULT setMute(bool mute) override;                                                                           \
    FMOD_RESULT getMute(bool* mute) override;                                                                          \
    FMOD_RESULT setPriority(int priority) override;                                                                    \
    FMOD_RESULT getPriority(int* priority) override;                                                                   \
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit) override;                                       \
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit) override;                                      \
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo) override;                              \
    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo) override;                            \
    FMOD_RESULT setMode(FMOD_MODE mode) override;                                                                      \
    FMOD_RESULT getMode(FMOD_MODE* mode) override;                                                                     \
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group) override;                                                   \
    FMOD_RESULT getChannelGroup(FMOD::ChannelGroup** group) override;                                                  \
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties) override;                         \
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) override;                               \
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) override;                    \
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity) override;                                \
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation) override;                                               \
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation) override;                                               \
    FMOD_RESULT set3DDopplerLevel(float level) override;                                                               \
    FMOD_RESULT get3DDopplerLevel(float* level) override;                                                              \
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance) override;                                    \
    FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance) override;                                  \
    FMOD_RESULT set3DPanLevel(float level) override;                                                                   \
    FMOD_RESULT get3DPanLevel(float* level) override;                                                                  \
    FMOD_RESULT set3DSpread(float angle) override;                                                                     \
    FMOD_RESULT get3DSpread(float* angle) override

// Creates the software kit's system (not yet initialised).
FMOD_RESULT FMOD_System_Create(FMOD::System** system);

// ---- Memory ----
// What a block the kit allocates holds; the callbacks are asked for the types in the mask.
using FMOD_MEMORY_TYPE = unsigned int;
enum : FMOD_MEMORY_TYPE
{
    FMOD_MEMORY_NORMAL = 0x00000000,
    FMOD_MEMORY_STREAM_FILE = 0x00000001,   // a stream's encoded bytes
    FMOD_MEMORY_STREAM_DECODE = 0x00000002, // a stream's decoded ring
    FMOD_MEMORY_SAMPLEDATA = 0x00000004,    // a sample's PCM
    FMOD_MEMORY_DSP_BUFFER = 0x00000008,    // an effect unit's block buffers
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};
using FMOD_MEMORY_ALLOCCALLBACK = void* (*)(unsigned int size, FMOD_MEMORY_TYPE type);
using FMOD_MEMORY_REALLOCCALLBACK = void* (*)(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type);
using FMOD_MEMORY_FREECALLBACK = void (*)(void* pointer, FMOD_MEMORY_TYPE type);
// Process-wide: the kit's sample, stream and effect buffers of the types in typeMask come from
// the callbacks (all three, or none for the kit's own heap). No pool is kept (pool must be null).
// Each block is freed by the heap it came from, even after the heap was changed.
FMOD_RESULT FMOD_Memory_Initialize(void* pool, int poolLength, FMOD_MEMORY_ALLOCCALLBACK alloc,
                                   FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free,
                                   FMOD_MEMORY_TYPE typeMask);

#pragma once
// Hooks of the software kit that tests use beside the kit interface (FMOD_System_Create makes
// the system). Each takes a system the software kit made.
#include "Platform/Audio/AudioKit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audiokit
{
// What one load may decode at open, in samples (frames times channels): a small input must not
// ask for unbounded time and memory. Real compressed audio decodes to well under a hundred
// samples a byte; a tracker can loop a few bytes of pattern for hours, so each sound is cut at
// this many samples per byte of its own (a bank's entries are disjoint, so their sum is bounded
// by the bank's bytes), and a load's sounds together at the cap whatever their size.
inline constexpr uint64_t kDecodedSamplesPerInputByte = 256;
inline constexpr uint64_t kMaxDecodedSamples = 48000ull * 60 * 30;

// Without the worker thread, loads and stream refills wait for RunWorkerOnce (tests that need
// to see a load or a stream in a given state).
void SetWorkerThreadEnabled(FMOD::System* system, bool enabled);
// One pass of the worker: every queued load and one refill of every stream.
void RunWorkerOnce(FMOD::System* system);
// Records from this source instead of an OpenAL capture device: it fills frames × channels
// interleaved floats.
using RecordSource = std::function<void(float* out, unsigned int frames, int channels)>;
void SetRecordSource(FMOD::System* system, RecordSource source);
// A record source fed from a sound file (any format the kit decodes): each pull hands on the
// file's next frames, its channels laid onto the recording's (a mono file on every channel),
// then silence once the file is done. A file that cannot be read or decoded, or one larger than
// kMaxRecordFileBytes, gives its error and no source.
inline constexpr size_t kMaxRecordFileBytes = size_t{64} << 20;
FMOD_RESULT OpenRecordFile(const std::string& path, RecordSource* source);
// The same over a file's bytes, which the source keeps.
FMOD_RESULT OpenRecordBytes(std::vector<uint8_t> bytes, RecordSource* source);
// Recording devices standing for the host's: names (duplicates allowed) and format bits. Each
// records from the record source (silence without one). Empty: the OpenAL capture devices.
struct RecordDriver
{
    std::string name;
    unsigned int caps;
};
void SetRecordDrivers(FMOD::System* system, std::vector<RecordDriver> drivers);
// The device the manual and loopback outputs stand for: its drivers (none is allowed) and its
// speaker layout. Set before init.
void SetManualDevice(FMOD::System* system, std::vector<std::string> drivers, FMOD_SPEAKERMODE speakerMode);
// The next update() reports a changed device list to the system callback, as a device being
// plugged in or out would.
void RaiseDeviceListChanged(FMOD::System* system);
} // namespace audiokit

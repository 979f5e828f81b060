// Clips made from downloads: the type from the URL, the refused kinds, waiting for the whole
// file, and the kit's file callbacks over the partial data.
#include "Platform/Audio/AudioDecoders.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace AudioTesting;

namespace
{
// A download whose bytes and progress the test sets.
class FakeDownload : public WWW
{
public:
    explicit FakeDownload(std::string url) : WWW(false, Hash128(), 0), m_Url(std::move(url)) {}
    // Bytes and progress are set independently, so a test can present any pair, such as 4096 bytes
    // at a quarter of the download or a progress of NaN.
    void Set(std::vector<uint8_t> bytes, float progress)
    {
        m_Bytes = std::move(bytes);
        m_Progress = progress;
    }
    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0.0; }
    // Locking only counts. A count of 0 after a call shows that its locks and unlocks were
    // balanced.
    void LockPartialData() override { ++m_Locks; }
    void UnlockPartialData() override { --m_Locks; }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    std::string GetError() override { return ""; }
    std::string GetUrl() override { return m_Url; }
    // Completion depends on the progress alone, not on how many bytes there are.
    bool HasDownloadedOrMayBlock() override { return m_Progress >= 1.0f; }
    void BlockUntilDone() override {}
    Type GetType() const override { return kPlatformDownload; }
    bool IsDownloadingDone() override { return m_Progress >= 1.0f; }
    int GetSecurityPolicy() const override { return m_Policy; }
    int m_Locks = 0;
    int m_Policy = 1;

private:
    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    float m_Progress = 0.0f;
};

// Holds the creator's reference for the length of a test. The destructor releases it instead of
// deleting the download, since a clip can hold a reference of its own.
struct DownloadRef
{
    explicit DownloadRef(const char* url) : download(new FakeDownload(url)) {}
    ~DownloadRef() { download->Release(); }
    FakeDownload* download;
};

// Builds a mono float WAV at 48000 Hz from a sine with a simple formula, so a test can work out
// any expected sample: 4800 frames last 0.1 seconds.
std::vector<uint8_t> ToneWav(unsigned int frames)
{
    std::vector<float> tone(frames);
    for (unsigned int i = 0; i < frames; ++i)
        tone[i] = 0.5f * std::sin(0.03f * static_cast<float>(i));
    return audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 48000, tone.data(), frames);
}
} // namespace

class AudioClipDownloadTest : public AudioSceneTest
{
};

TEST_F(AudioClipDownloadTest, TheTypeComesFromTheUrlAndUnplayableKindsAreRefused)
{
    StartAudio();
    struct Case
    {
        const char* url;
        bool stream;
        const char* error; // null: accepted
    };
    // The extension is matched regardless of case, a query after it is cut off, and a dot in a
    // directory name is not taken for the start of an extension. Ogg is refused even when
    // streaming was not asked for, while a tracker file is refused only when it was.
    const Case cases[] = {
        {"http://127.0.0.1/tone.WAV", false, nullptr},
        {"http://127.0.0.1/a.b/tone.mp3?v=2", true, nullptr},
        {"http://127.0.0.1/music.OGG", false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://127.0.0.1/tone.flac", false,
         "Unable to determine the audio type from the URL (http://127.0.0.1/tone.flac) . Please specify the type."},
        {"http://127.0.0.1/tune.xm", true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"http://127.0.0.1/tune.xm", false, nullptr},
    };
    for (const Case& c : cases)
    {
        DownloadRef ref(c.url);
        AudioClip& clip = MakeDescribedClip();
        // A new log for each case keeps one refusal's message from satisfying the next case.
        CapturedLog log;
        // The unknown sound type is what makes the clip derive the type from the URL.
        EXPECT_EQ(clip.InitStream(ref.download, nullptr, c.stream, false, FMOD_SOUND_TYPE_UNKNOWN), c.error == nullptr)
            << c.url;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        }
        // The clip must let go of the download here, because the reference holder at the top of
        // the loop body releases its own at the end of each pass.
        clip.MainThreadCleanup();
    }
}

// The audio module's slots: a download becomes a streamed legacy clip (readable only with the
// download's grant), one the clip refuses becomes nothing, and the formats are the clip's.
TEST_F(AudioClipDownloadTest, TheAudioModuleMakesClipsOfDownloadsAndAnswersForFormats)
{
    StartAudio();
    // The module is set up before its interface is fetched, and torn down at the end of the test.
    InitializeAudioModule();
    IAudio& audio = *GetIAudio();
    struct Case
    {
        const char* url;
        int policy;
        bool made;
        bool readable;
    };
    // The first two cases differ only in policy: with 0 the clip is still made, but its samples
    // may not be read. The last two are refused for their type, whatever the policy grants.
    const Case cases[] = {
        {"http://127.0.0.1/tone.wav", 1, true, true},    {"http://127.0.0.1/tone.wav", 0, true, false},
        {"http://127.0.0.1/tone.mp3", 1, true, true},    {"http://127.0.0.1/tone.flac", 1, false, false},
        {"http://127.0.0.1/music.ogg", 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        DownloadRef ref(c.url);
        ref.download->m_Policy = c.policy;
        // Every case gets the same WAV bytes, even under an mp3 or flac name, so the differing
        // outcomes come from the URL and not from the content.
        ref.download->Set(ToneWav(4800), 1.0f);
        CapturedLog log;
        Object* made = audio.CreateAudioClipFromWWW(*ref.download, false, false, 0);
        auto* clip = dynamic_cast<AudioClip*>(made);
        ASSERT_EQ(clip != nullptr, c.made) << log.Text();
        if (clip == nullptr)
        {
            // The cast also gives null for an object of another type, so the returned pointer
            // itself is checked as well.
            EXPECT_EQ(made, nullptr);
            // A refused clip must not stay attached to the download.
            EXPECT_EQ(ref.download->GetAudioClip(), nullptr);
            EXPECT_FALSE(log.Text().empty()) << "the clip says why";
            continue;
        }
        EXPECT_EQ(ref.download->GetAudioClip(), clip);
        ASSERT_NE(clip->GetLegacyData(), nullptr);
        EXPECT_TRUE(clip->GetLegacyData()->m_HasExternalSource);
        EXPECT_EQ(clip->m_ReadAllowed, c.readable);
        DestroySingleObject(clip);
    }
    // Formats are named without a dot and in either case. The answers agree with what the URL
    // tests accept and refuse.
    const std::pair<const char*, bool> formats[] = {
        {"wav", true}, {"MP3", true}, {"xm", true}, {"ogg", false}, {"flac", false}};
    for (const auto& [format, supported] : formats)
        EXPECT_EQ(audio.IsFormatSupportedByPlatform(format), supported) << format;
    CleanupAudioModule();
}

TEST_F(AudioClipDownloadTest, AClipWaitsForTheWholeDownloadThenPlays)
{
    StartAudio();
    DownloadRef ref("http://127.0.0.1/tone.wav");
    const std::vector<uint8_t> wav = ToneWav(4800);
    // Half of the file at half progress: the clip can be set up on it, but must not report itself
    // ready.
    ref.download->Set(std::vector<uint8_t>(wav.begin(), wav.begin() + wav.size() / 2), 0.5f);
    AudioClip& clip = MakeDescribedClip();
    clip.m_Channels = 1;
    clip.m_Frequency = 48000;
    ASSERT_TRUE(clip.InitStream(ref.download, nullptr, false, false, FMOD_SOUND_TYPE_UNKNOWN));
    // One reference is the test's and the other the clip's.
    EXPECT_EQ(ref.download->GetRefCountForTests(), 2);
    EXPECT_FALSE(clip.ReadyToPlay());
    ref.download->Set(wav, 1.0f);
    // Asking again is enough once the data is complete; the clip is not set up a second time.
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(ref.download->m_Locks, 0);
    SoundChannel channel = clip.AllocateChannel(false, 0);
    ASSERT_FALSE(channel.IsNull());
    const std::vector<float> out = Mix(512);
    // The mix is interleaved stereo, so index 600 is the left sample of frame 300. A centred mono
    // sound reaches each side scaled by the square root of one half, which makes the expected
    // value about 0.146.
    EXPECT_NEAR(out[300 * 2], 0.5f * std::sin(0.03f * 300.0f) * std::sqrt(0.5f), 1e-3);
    clip.MainThreadCleanup();
    // Cleanup gives back the clip's reference and leaves only the test's.
    EXPECT_EQ(ref.download->GetRefCountForTests(), 1);
}

TEST_F(AudioClipDownloadTest, TheFileCallbacksReadThePartialDataAndEstimateTheSize)
{
    DownloadRef ref("http://127.0.0.1/tone.wav");
    unsigned int size = 0;
    void* handle = nullptr;
    // The callbacks receive the download's address in place of a file name. It is cast to the base
    // class first, so that the pointer carried is one to WWW and not to the derived test class.
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(ref.download));
    EXPECT_EQ(AudioClip::WWWOpen(nullptr, &size, &handle), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(AudioClip::WWWOpen(name, &size, &handle), FMOD_ERR_NOTREADY) << "nothing has arrived";

    struct SizeCase
    {
        float progress;
        unsigned int size;
    };
    // A progress that cannot divide leaves the size unknown.
    for (const SizeCase c :
         {SizeCase{0.25f, 16384u}, SizeCase{1.0f, 4096u}, SizeCase{0.0f, std::numeric_limits<unsigned int>::max()},
          SizeCase{std::nanf(""), std::numeric_limits<unsigned int>::max()},
          SizeCase{1.5f, std::numeric_limits<unsigned int>::max()}})
    {
        ref.download->Set(std::vector<uint8_t>(4096, 7), c.progress);
        ASSERT_EQ(AudioClip::WWWOpen(name, &size, &handle), FMOD_OK);
        EXPECT_EQ(size, c.size) << c.progress;
        EXPECT_EQ(AudioClip::WWWClose(handle), FMOD_OK);
    }

    std::vector<uint8_t> bytes(1000);
    // Each byte is its own index modulo 256, so the bytes read back reveal the position they came
    // from.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ref.download->Set(bytes, 0.5f);
    ASSERT_EQ(AudioClip::WWWOpen(name, &size, &handle), FMOD_OK);
    // 1000 bytes at half progress are estimated as 2000.
    EXPECT_EQ(size, 2000u);
    EXPECT_EQ(AudioClip::WWWSeek(handle, 400), FMOD_OK);
    std::vector<uint8_t> buffer(1000, 0);
    unsigned int read = 0;
    // From position 400 only 600 of the 1000 bytes asked for exist. They are delivered together
    // with the end-of-file result, although the estimated size is larger.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 1000, &read), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 600u);
    EXPECT_EQ(buffer[0], 400 % 256);
    EXPECT_EQ(buffer[599], 999 % 256);
    // At the end of the data a read delivers nothing and reports a count of 0, so the old count of
    // 600 must not survive.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 10, &read), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(AudioClip::WWWSeek(handle, 1001), FMOD_ERR_FILE_COULDNOTSEEK) << "past the bytes so far";
    // Neither the end of file nor the refused seek spoils the handle: it can go back and read
    // normally.
    EXPECT_EQ(AudioClip::WWWSeek(handle, 100), FMOD_OK);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 100, &read), FMOD_OK);
    EXPECT_EQ(read, 100u);
    // The reads and seeks, failed ones included, have left no lock behind.
    EXPECT_EQ(ref.download->m_Locks, 0);
    EXPECT_EQ(AudioClip::WWWClose(handle), FMOD_OK);
    EXPECT_EQ(AudioClip::WWWRead(nullptr, buffer.data(), 1, &read), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(AudioClip::WWWClose(nullptr), FMOD_ERR_INVALID_PARAM);
}

TEST_F(AudioClipDownloadTest, QueuedMovieAudioIsTakenOnlyWhenEnoughIsThere)
{
    StartAudio();
    AudioClip& plain = MakeDescribedClip();
    uint8_t out[8] = {};
    // The call takes the address of this pointer, not the buffer itself.
    void* destination = out;
    {
        CapturedLog log;
        EXPECT_FALSE(plain.GetQueuedAudioData(&destination, 4));
        EXPECT_TRUE(log.Contains("Trying to call GetQueuedAudioData on non-legacy AudioClip!"));
    }
    // The queue belongs to the legacy data, so the same clip that was just refused can be used
    // once that mode is on.
    plain.EnableLegacyMode();
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    plain.QueueAudioData(bytes, 6);
    // Eight bytes are asked for and six are queued, so the request fails as a whole instead of
    // being partly served.
    EXPECT_FALSE(plain.GetQueuedAudioData(&destination, 8));
    EXPECT_EQ(plain.GetLegacyData()->m_AudioQueue.size(), 6u) << "a short queue is left as it was";
    // Four bytes leave from the front in order: the output ends with 4, and 5 becomes the first of
    // the two that remain.
    EXPECT_TRUE(plain.GetQueuedAudioData(&destination, 4));
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(plain.GetLegacyData()->m_AudioQueue.size(), 2u);
    EXPECT_EQ(plain.GetLegacyData()->m_AudioQueue[0], 5);
}

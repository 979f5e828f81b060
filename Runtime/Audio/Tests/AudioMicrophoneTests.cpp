// Recording through the audio manager over the kit's fake recording devices: unique names, the
// permission, the buffer's format from the device's bits, and the refused requests.
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace AudioTesting;

// The tests start audio, hand the kit a list of recording devices and then question the manager. A
// device's place in that list, counted from 0, is the number that the manager's recording calls
// take and that its name lookup returns. What a device supports is given by its capability bits.
class AudioMicrophoneTest : public AudioSceneTest
{
protected:
    // The authorization manager is reached through a global accessor and outlives a single test,
    // so the modes that one test narrows must be put back here, or later tests would find no
    // microphones.
    void TearDown() override
    {
        GetUserAuthorizationManager().ResetForTests();
        AudioSceneTest::TearDown();
    }
    void Devices(std::vector<audiokit::RecordDriver> drivers) { audiokit::SetRecordDrivers(Kit(), std::move(drivers)); }
};

// The suffix counts earlier devices of the same name only: the three X devices at 0, 1 and 3
// become "X", "X 1" and "X 2", and the Y between them does not advance the count.
TEST_F(AudioMicrophoneTest, DevicesOfOneNameAreListedApartAndOnlyWithPermission)
{
    StartAudio();
    Devices({{"X", FMOD_CAPS_OUTPUT_FORMAT_PCM16},
             {"X", FMOD_CAPS_OUTPUT_FORMAT_PCM16},
             {"Y", FMOD_CAPS_OUTPUT_FORMAT_PCM16},
             {"X", FMOD_CAPS_OUTPUT_FORMAT_PCM16}});
    EXPECT_EQ(m_Manager->GetRecordDevices(), (std::vector<std::string>{"X", "X 1", "Y", "X 2"}));
    // The ID is the list index and not the suffix, so "X 2" gives 3.
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("X 2"), 3);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Y"), 2);

    // With the webcam alone authorized, the devices are still in the kit, yet none is listed and a
    // recording on device 0 yields no clip ID.
    GetUserAuthorizationManager().SetAuthorizedModes(UserAuthorizationManager::kWebCam);
    EXPECT_TRUE(m_Manager->GetRecordDevices().empty());
    EXPECT_EQ(m_Manager->StartRecord(0, false, 1, 44100), 0);
}

TEST_F(AudioMicrophoneTest, AnUnknownNameFindsTheDefaultMicrophoneElseTheFirst)
{
    StartAudio();
    Devices({{"A", FMOD_CAPS_OUTPUT_FORMAT_PCM16}, {"B", FMOD_CAPS_OUTPUT_FORMAT_PCM16}});
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 0);
    FMOD_GUID second{};
    // The default is set by GUID, so the test asks the kit for the GUID of the driver at index 1.
    ASSERT_EQ(Kit()->getRecordDriverInfo(1, nullptr, 0, &second), FMOD_OK);
    m_Manager->SetDefaultMicrophoneDriver(&second);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 1);
    // A null GUID clears the choice, and the lookup falls back to index 0.
    m_Manager->SetDefaultMicrophoneDriver(nullptr);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 0);
}

// The audio module's slot names the default microphone by its index in the kit's list.
TEST_F(AudioMicrophoneTest, TheModuleSetsTheDefaultMicrophoneByItsIndex)
{
    StartAudio();
    Devices({{"A", FMOD_CAPS_OUTPUT_FORMAT_PCM16},
             {"B", FMOD_CAPS_OUTPUT_FORMAT_PCM16},
             {"C", FMOD_CAPS_OUTPUT_FORMAT_PCM16}});
    InitializeAudioModule();
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 0);
    GetIAudio()->SetDefaultMicrophoneDriver(2);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 2);
    GetIAudio()->SetDefaultMicrophoneDriver(1);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("nobody"), 1);
    CleanupAudioModule();
}

TEST_F(AudioMicrophoneTest, TheBufferTakesTheDevicesSampleFormat)
{
    StartAudio();
    Devices({{"sixteen", FMOD_CAPS_OUTPUT_FORMAT_PCM16}, {"float", FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT}});
    struct Case
    {
        int device;
        FMOD_SOUND_FORMAT format;
        unsigned int bytesPerSecond;
    };
    // Two seconds of one channel at 8000 samples a second: 16-bit samples take 2 * 2 * 8000 =
    // 32000 bytes, float samples 2 * 4 * 8000 = 64000.
    for (const Case c : {Case{0, FMOD_SOUND_FORMAT_PCM16, 2 * 8000}, Case{1, FMOD_SOUND_FORMAT_PCMFLOAT, 4 * 8000}})
    {
        const int id = m_Manager->StartRecord(c.device, true, 2, 8000);
        ASSERT_NE(id, 0) << c.device;
        auto* clip = dynamic_object_cast<AudioClip>(InstanceIDToObject(id));
        ASSERT_NE(clip, nullptr);
        EXPECT_STREQ(clip->GetName(), "Microphone");
        FMOD::Sound* sound = clip->m_Sound->GetFMODSound();
        ASSERT_NE(sound, nullptr);
        unsigned int bytes = 0;
        sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
        EXPECT_EQ(bytes, 2 * c.bytesPerSecond) << c.device;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        int channels = 0;
        sound->getFormat(nullptr, &format, &channels, nullptr);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, 1);
        EXPECT_TRUE(m_Manager->IsRecording(c.device));
        EXPECT_TRUE(m_Manager->EndRecord(c.device));
        EXPECT_FALSE(m_Manager->IsRecording(c.device));
        EXPECT_TRUE(m_Manager->EndRecord(c.device)) << "stopping a device that records nothing";
        // StartRecord returns only an instance ID, and the clip behind it is deleted here once its
        // recording has ended.
        delete_object_internal(clip);
    }
}

TEST_F(AudioMicrophoneTest, ARecordingOfNoLengthOrRateIsRefusedWithoutAClip)
{
    StartAudio();
    Devices({{"mic", FMOD_CAPS_OUTPUT_FORMAT_PCM16}});
    struct Case
    {
        int length;
        int frequency;
        const char* error;
    };
    for (const Case c : {Case{0, 44100, "Length of the recording must be greater than zero (0)"},
                         Case{-2, 44100, "Length of the recording must be greater than zero (0)"},
                         Case{1, 0, "Frequency must be greater than zero (0)"}})
    {
        // A result of 0 alone would not show a clip that was created and then left behind, so the
        // clips are counted before and after the call.
        dynamic_array<Object*> before(kMemTempAlloc);
        Object::FindObjectsOfType(AudioClip::kClassID, before, false);
        // The log is captured anew for each case, so a message from an earlier case cannot satisfy
        // this one.
        CapturedLog log;
        EXPECT_EQ(m_Manager->StartRecord(0, false, c.length, c.frequency), 0);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        dynamic_array<Object*> after(kMemTempAlloc);
        Object::FindObjectsOfType(AudioClip::kClassID, after, false);
        EXPECT_EQ(after.size(), before.size());
    }
}

TEST(AudioMicrophoneFormatTest, CapabilityBitsChooseTheFormatInTheirOrder)
{
    struct Case
    {
        unsigned int caps;
        FMOD_SOUND_FORMAT format;
        int bytes;
    };
    // Three rows set two bits to show which wins: 0x10 beats 0x80, 0x08 beats 0x20 and 0x40 beats
    // 0x80. The last row has no bits at all and falls back to 16-bit samples.
    const Case cases[] = {
        {0x10 | 0x80, FMOD_SOUND_FORMAT_PCM16, 2}, {0x08 | 0x20, FMOD_SOUND_FORMAT_PCM8, 1},
        {0x20, FMOD_SOUND_FORMAT_PCM24, 3},        {0x40 | 0x80, FMOD_SOUND_FORMAT_PCM32, 4},
        {0x80, FMOD_SOUND_FORMAT_PCMFLOAT, 4},     {0, FMOD_SOUND_FORMAT_PCM16, 2},
    };
    for (const Case& c : cases)
    {
        // These starting values match no expected result, so outputs left unwritten would fail the
        // test.
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        int bytes = 0;
        AudioManager::CapsToSoundFormat(c.caps, &format, &bytes);
        EXPECT_EQ(format, c.format) << c.caps;
        EXPECT_EQ(bytes, c.bytes) << c.caps;
    }
}

// EndRecord returns false here, whereas with a kit it returns true even for an idle device.
TEST(AudioMicrophoneNoKitTest, WithoutAKitNothingRecords)
{
    AudioSettings settings;
    settings.disableAudio = true;
    AudioManager manager(settings, nullptr);
    EXPECT_FALSE(manager.EndRecord(0));
    EXPECT_FALSE(manager.IsRecording(0));
    EXPECT_EQ(manager.GetRecordPosition(0), 0u);
    EXPECT_TRUE(manager.GetRecordDevices().empty());
}

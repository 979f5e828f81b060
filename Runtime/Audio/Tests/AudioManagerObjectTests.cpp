// The audio manager as the stored global manager: its class and slot, its fields as the settings
// file holds them, and a start from read settings.
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

using namespace AudioTesting;

// Treats the audio manager as a stored object instead of building it from a settings struct. One
// test reads its class number, manager slot and type tree; the other writes a manager to bytes,
// reads them into a second one and starts the kit from the result. The order there is read, check
// consistency, set the factory, then awake.
class AudioManagerObjectTest : public AudioObjectTest
{
};

TEST_F(AudioManagerObjectTest, TheManagerIsClassElevenInSlotThreeWithItsFieldsInStoredOrder)
{
    EXPECT_EQ(Object::StringToClassID("AudioManager"), 11);
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[ManagerContext::kAudioManager], 11);
    auto* manager = ObjectTransferTesting::Produce<AudioManager>();
    EXPECT_EQ(GetAudioManagerPtr(), manager);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*manager, tree);
    std::vector<std::string> names;
    // Walks only the direct children of the root, so the list holds the manager's own fields in
    // the order they are transferred.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(child.Name());
    // The stored names count exactly, spaces included: renaming or moving a field in the transfer
    // fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_Volume", "Rolloff Scale", "Doppler Factor", "Default Speaker Mode",
                                               "m_SampleRate", "m_DSPBufferSize", "m_VirtualVoiceCount",
                                               "m_RealVoiceCount", "m_SpatializerPlugin", "m_DisableAudio"}));
    manager->MainThreadCleanup();
}

TEST_F(AudioManagerObjectTest, ReadSettingsAreKeptInRangeAndStartTheKit)
{
    auto* written = ObjectTransferTesting::Produce<AudioManager>();
    AudioSettings& s = written->GetSettings();
    s.volume = 0.5f;
    s.virtualVoiceCount = 5000;
    s.realVoiceCount = 16;
    s.sampleRate = -1;
    s.spatializerPlugin = "none here";
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*written);
    // The writer is finished with before the reader is produced, so only the bytes carry settings
    // across.
    written->MainThreadCleanup();

    auto* read = ObjectTransferTesting::Produce<AudioManager>();
    ObjectTransferTesting::ReadObject<false>(*read, bytes);
    // Brings the stored values into range before the kit starts: 5000 virtual voices become 4095
    // and a rate of -1 becomes 0.
    read->CheckConsistency();
    EXPECT_EQ(read->GetSettings().virtualVoiceCount, 4095);
    EXPECT_EQ(read->GetSettings().sampleRate, 0);
    EXPECT_EQ(read->GetSettings().spatializerPlugin, "none here");
    // Must come before the awake, which uses the factory to create the kit system.
    read->SetSystemFactory(m_Device.Factory());
    read->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(read->GetFMODSystem(), nullptr);
    EXPECT_FLOAT_EQ(read->GetVolume(), 0.5f);
    EXPECT_EQ(read->GetConfiguration().numRealVoices, 16);
    EXPECT_EQ(read->GetConfiguration().numVirtualVoices, 4095);
    // A spatializer name that matches nothing stays in the settings, but no definition is selected
    // and the start still succeeds.
    EXPECT_EQ(read->GetCurrentSpatializerDefinition(), nullptr);
    read->MainThreadCleanup();
    EXPECT_EQ(read->GetFMODSystem(), nullptr);
}

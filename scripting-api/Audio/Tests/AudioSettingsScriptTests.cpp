// The audio configuration as scripts read and replace it, the retired setters that replace one
// field of it, and the change event.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Audio/AudioSettings.h"
#include "scripting-api/Audio/Tests/AudioScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AudioSettingsScriptTests
{
using ScriptSettings = OrvaneEngine::AudioSettings;

// The record that the two handlers share. They are bound as plain functions and carry no state of
// their own, so what they saw has to be kept outside them. Being a function-local static, the list
// is made on first use and outlives each test.
std::vector<int>& Calls()
{
    static std::vector<int> calls;
    return calls;
}
void First(bool deviceWasChanged)
{
    // The tens digit names the handler and the units digit holds the flag: 11 is First with a
    // device change, 20 is Second without one. One list of numbers thus shows order, count and
    // argument.
    Calls().push_back(deviceWasChanged ? 11 : 10);
}
void Second(bool deviceWasChanged)
{
    Calls().push_back(deviceWasChanged ? 21 : 20);
}

class AudioSettingsScriptTest : public AudioScriptTesting::AudioScriptTest
{
protected:
    void SetUp() override
    {
        AudioScriptTest::SetUp();
        // The list is static, so calls recorded by an earlier test in the same process would
        // otherwise still be in it.
        Calls().clear();
    }
};

TEST_F(AudioSettingsScriptTest, ResetAppliesTheConfigurationAndRaisesTheEventOnTheNextUpdate)
{
    const OrvaneEngine::AudioConfiguration before = ScriptSettings::GetConfiguration();
    ASSERT_GT(before.sampleRate, 0);
    ASSERT_GT(before.dspBufferSize, 0);
    EXPECT_EQ(ScriptSettings::get_outputSampleRate(), before.sampleRate);

    ScriptSettings::add_OnAudioConfigurationChanged(ScriptSettings::AudioConfigurationChangeHandler::Bind<&First>());
    // A copy of the current configuration with one field changed, so the reset asks for nothing
    // else.
    OrvaneEngine::AudioConfiguration config = before;
    config.dspBufferSize = 512;
    EXPECT_TRUE(ScriptSettings::Reset(config));
    EXPECT_EQ(ScriptSettings::GetConfiguration().dspBufferSize, 512);
    int length = 0;
    int buffers = 0;
    ScriptSettings::GetDSPBufferSize(length, buffers);
    EXPECT_EQ(length, 512);
    // Reset has already applied the new size, as the reads above show; the event waits for the
    // manager's update. The expected 10 is First called once with false, since a script's reset is
    // not a device change.
    m_Manager->Update();
    EXPECT_EQ(Calls(), std::vector<int>({10})) << "one call, no device change";
}

TEST_F(AudioSettingsScriptTest, RetiredSettersWarnAndReplaceOneField)
{
    const OrvaneEngine::AudioConfiguration before = ScriptSettings::GetConfiguration();
    CapturedLog log;
    ScriptSettings::SetDSPBufferSize(256, 7);
    EXPECT_TRUE(log.Contains("SetDSPBufferSize is deprecated"));
    const OrvaneEngine::AudioConfiguration after = ScriptSettings::GetConfiguration();
    EXPECT_EQ(after.dspBufferSize, 256);
    EXPECT_EQ(after.sampleRate, before.sampleRate);
    EXPECT_EQ(after.numRealVoices, before.numRealVoices);

    // Starts from the configuration in force, not from the defaults, so the 256 set before
    // survives this second change.
    ScriptSettings::set_outputSampleRate(32000);
    EXPECT_TRUE(log.Contains("Setting AudioSettings.outputSampleRate is deprecated"));
    EXPECT_EQ(ScriptSettings::get_outputSampleRate(), 32000);
    EXPECT_EQ(ScriptSettings::GetConfiguration().dspBufferSize, 256) << "the earlier change stays";
    // Writing the mode that is already set still warns.
    ScriptSettings::set_speakerMode(before.speakerMode);
    EXPECT_TRUE(log.Contains("Setting AudioSettings.speakerMode is deprecated"));
    // The log spans all three setters, so this covers each of them. The same word does appear when
    // there is no audio to reset.
    EXPECT_FALSE(log.Contains("failed"));
}

TEST_F(AudioSettingsScriptTest, HandlersAreCalledInOrderAndRemovalTakesTheLastOneAdded)
{
    const auto first = ScriptSettings::AudioConfigurationChangeHandler::Bind<&First>();
    const auto second = ScriptSettings::AudioConfigurationChangeHandler::Bind<&Second>();
    ScriptSettings::add_OnAudioConfigurationChanged(first);
    ScriptSettings::add_OnAudioConfigurationChanged(second);
    ScriptSettings::add_OnAudioConfigurationChanged(first);
    // Raised directly, without a reset or a manager update. A handler that was added twice is
    // called twice, in its places in the order.
    ScriptSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_EQ(Calls(), std::vector<int>({11, 21, 11}));
    Calls().clear();
    // Each removal takes out one entry. From first, second, first this line leaves first, second,
    // and the next leaves a single first, hence one 10.
    ScriptSettings::remove_OnAudioConfigurationChanged(first);
    ScriptSettings::remove_OnAudioConfigurationChanged(second);
    ScriptSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(Calls(), std::vector<int>({10}));
    Calls().clear();
    ScriptSettings::remove_OnAudioConfigurationChanged(first);
    // The line above took the last entry, so this one finds nothing to remove.
    ScriptSettings::remove_OnAudioConfigurationChanged(first);
    ScriptSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_TRUE(Calls().empty()) << "none left; removing a missing handler does nothing";
}

TEST_F(AudioSettingsScriptTest, WithoutAudioTheQueriesSaySoAndResetFails)
{
    // Takes audio down in the order the fixture uses, module before manager, so the calls below
    // find no audio system.
    CleanupAudioModule();
    m_Manager.reset();
    CapturedLog log;
    EXPECT_EQ(ScriptSettings::get_outputSampleRate(), 0);
    EXPECT_TRUE(log.Contains("Audio system is disabled, so AudioSettings.outputSampleRate cannot be queried."));
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int length = -1;
    int buffers = -1;
    ScriptSettings::GetDSPBufferSize(length, buffers);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(log.Contains("Audio system is disabled, so AudioSettings.GetDSPBufferSize cannot be called."));
    // Without audio a reset reports failure through its result.
    EXPECT_FALSE(ScriptSettings::Reset(OrvaneEngine::AudioConfiguration()));
    EXPECT_EQ(ScriptSettings::get_dspTime(), 0.0);
    ScriptSettings::SetDSPBufferSize(512, 2);
    EXPECT_TRUE(log.Contains("SetDSPBufferSize failed"));
    InitializeAudioModule(); // TearDown cleans up once more
}
} // namespace AudioSettingsScriptTests

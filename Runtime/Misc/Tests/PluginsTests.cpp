/*
 * Checks how graphics device events, render events and audio effect queries travel from the engine
 * through the plugin registry to the plugins, and how build and player settings behave when
 * produced alone. The plugin tests start the run-time anew to get an empty registry, fill it with
 * fake plugins whose entries write to a journal, and compare the whole journal, so the order of
 * calls is tested along with the calls. The settings tests use the object model fixture and need
 * no plugins.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string>& PluginJournal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void RecordDeviceCallback(int eventType)
{
    PluginJournal().push_back("callback " + std::to_string(eventType));
}

// A plugin entry is a plain function pointer with no user data, so the name is a template
// argument: every letter gives a separate function that knows which plugin it speaks for. For 'a',
// a device, renderer 16 and event 0 it writes "device a device 16 0".
template<char kName>
void RecordPluginDeviceEvent(void* device, int renderer, int eventType)
{
    PluginJournal().push_back(std::string("device ") + kName + " " + (device != nullptr ? "device" : "none") + " " +
                              std::to_string(renderer) + " " + std::to_string(eventType));
}

template<char kName>
void RecordPluginRenderEvent(int eventId)
{
    PluginJournal().push_back(std::string("render ") + kName + " " + std::to_string(eventId));
}

// A made-up address that is only compared, never read through.
OrvaneAudioEffectDefinition** s_Definitions = reinterpret_cast<OrvaneAudioEffectDefinition**>(0x1000);

int TwoAudioEffects(OrvaneAudioEffectDefinition*** out)
{
    *out = s_Definitions;
    return 2;
}

// Every test starts with a fresh registry, as a run-time start gives one.
class PluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembered so that TearDown can leave the run-time as it found it, started or not, for
        // the tests that follow.
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeCleanup();
        RuntimeInitialize();
        PluginJournal().clear();
        GlobalCallbacks::Get().gfxDeviceEvent.Register(&RecordDeviceCallback);
    }
    void TearDown() override
    {
        // The callback is taken out of the global list, otherwise device events in later tests
        // would still write to this journal.
        GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&RecordDeviceCallback);
        // The render event test installs a device that is local to its body, so the global pointer
        // is cleared before the run-time is cleaned up.
        SetGfxDevice(nullptr);
        RuntimeCleanup();
        if (m_WasInitialized)
            RuntimeInitialize();
    }

    // Adds a, b and c in that order, which gives them the indexes 0, 1 and 2. Each lacks some
    // entry: a has no audio effects, b has no device entry, and c has neither a render entry nor
    // audio effects, so the tests can see that an empty entry is passed over.
    void AddTwoPlugins()
    {
        OrvanePluginRegistry::Plugin a;
        a.name = "a";
        a.deviceEvent = &RecordPluginDeviceEvent<'a'>;
        a.renderEvent = &RecordPluginRenderEvent<'a'>;
        OrvanePluginRegistry::Plugin b;
        b.name = "b";
        b.renderEvent = &RecordPluginRenderEvent<'b'>;
        b.audioEffectDefinitions = &TwoAudioEffects;
        OrvanePluginRegistry::Plugin c;
        c.name = "c";
        c.deviceEvent = &RecordPluginDeviceEvent<'c'>;
        GetPluginRegistry()->AddPlugin(a);
        GetPluginRegistry()->AddPlugin(b);
        GetPluginRegistry()->AddPlugin(c);
    }

    bool m_WasInitialized = false;
};
} // namespace

TEST_F(PluginsTest, WithoutPluginsDeviceEventsStillReachTheEnginesCallbacks)
{
    EXPECT_EQ(PluginsGetCount(), 0);
    // Only its address is used, as a device pointer that is not null.
    int device = 0;
    PluginsSetGraphicsDevice(&device, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_OrvaneGraphicsRenderer, 11);
    PluginsSetGraphicsDevice(nullptr, 8, kGfxDeviceEventShutdown);
    EXPECT_EQ(s_OrvaneGraphicsRenderer, 11); // only an initialise event tells the renderer
    EXPECT_EQ(PluginJournal(), (std::vector<std::string>{"callback 0", "callback 1"}));
}

TEST_F(PluginsTest, DeviceEventsReachEveryPluginWithADeviceEntryInListOrder)
{
    AddTwoPlugins();
    EXPECT_EQ(PluginsGetCount(), 3);
    int device = 0;
    PluginsSetGraphicsDevice(&device, 16, kGfxDeviceEventInitialize);
    PluginsSetGraphicsDevice(nullptr, 16, kGfxDeviceEventShutdown);
    // For both events the engine's own callback comes before the plugins, and b is passed over.
    // The shut-down event still carries the renderer number, but a null device, written as "none".
    EXPECT_EQ(PluginJournal(), (std::vector<std::string>{"callback 0", "device a device 16 0", "device c device 16 0",
                                                         "callback 1", "device a none 16 1", "device c none 16 1"}));
}

TEST_F(PluginsTest, RenderEventsRunBetweenTheDevicesPluginBracketsOnlyWithADevice)
{
    AddTwoPlugins();
    PluginsRenderMarker(5); // no device
    EXPECT_TRUE(PluginJournal().empty());

    // The device writes to the plugins' journal, so its state calls and the plugins' render calls
    // appear in one sequence.
    RecordingGfxDevice device(&PluginJournal());
    SetGfxDevice(&device);
    device.InsertCustomMarker(9);
    // Every render entry gets its own pair of InvalidateState calls, so two plugins give four; c
    // has no render entry and adds nothing.
    EXPECT_EQ(PluginJournal(), (std::vector<std::string>{"InvalidateState", "render a 9", "InvalidateState",
                                                         "InvalidateState", "render b 9", "InvalidateState"}));
}

TEST_F(PluginsTest, AudioEffectsComeFromThePluginAtTheIndexWhenItHasThem)
{
    AddTwoPlugins();
    // A recognisable value that shows whether a refused query writes to its output.
    OrvaneAudioEffectDefinition** untouched = reinterpret_cast<OrvaneAudioEffectDefinition**>(0x42);
    OrvaneAudioEffectDefinition** out = untouched;
    // Index 0 is a real plugin without audio effects, 3 is the first index past the end, and 1000
    // is far outside. All three return 0 and leave the output alone.
    EXPECT_EQ(GetAudioEffectDefinitions(0, &out), 0);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(GetAudioEffectDefinitions(3, &out), 0);
    EXPECT_EQ(GetAudioEffectDefinitions(1000, &out), 0);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(GetAudioEffectDefinitions(1, &out), 2);
    EXPECT_EQ(out, s_Definitions);
}

using BuildSettingsTest = ObjectModelTesting::ObjectModelTest;

TEST_F(BuildSettingsTest, HookThePreloadedPluginsIntoTheEndOfStartUpOnceAndStartWithTheirDefaults)
{
    CallbackArray& callbacks = GlobalCallbacks::Get().initializedPreloadedPlugins;
    // The list is global and may already hold the hook from earlier, so it is removed first and
    // the count is taken without it. Two BuildSettings are then produced, and the count may rise
    // by only one.
    callbacks.Unregister(&PluginsInitializePreloadedPlugins);
    const uint32_t before = callbacks.GetNumRegistered();
    auto* first = static_cast<BuildSettings*>(Object::Produce(141, 0, kMemBaseObject, kCreateObjectDefault));
    Object::Produce(141, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(callbacks.GetNumRegistered(), before + 1);
    EXPECT_TRUE(callbacks.IsRegistered(&PluginsInitializePreloadedPlugins));
    EXPECT_EQ(first->GetVersion(), "1.6.0");
    EXPECT_EQ(first->GetIntVersion(), GetNumericVersion("1.6.0"));
    EXPECT_TRUE(first->GetUsesOnMouseEvents());
    EXPECT_TRUE(first->GetEnableDynamicBatching());
    EXPECT_TRUE(first->GetIsDebugBuild());
    EXPECT_STREQ(Object::ClassIDToString(141), "BuildSettings");
    EXPECT_EQ(Object::GetSuperClassID(141), 6);
}

using PlayerSettingsTest = ObjectModelTesting::ObjectModelTest;

TEST_F(PlayerSettingsTest, AutoRotationIsAllowedPerOrientationAndRefusedOutOfRange)
{
    auto* settings = static_cast<PlayerSettings*>(Object::Produce(129, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    EXPECT_FALSE(settings->GetRunInBackground());
    settings->SetAutoRotationAllowed(2, false);
    // Opened before the queries, so the counts below cover the valid and the invalid ones alike.
    CapturedLog log;
    for (int orientation : {0, 1, 3})
        EXPECT_TRUE(settings->GetAutoRotationAllowed(orientation)) << orientation;
    EXPECT_FALSE(settings->GetAutoRotationAllowed(2));
    // A refused orientation and one out of range both give false; only the log tells them apart.
    // The four valid queries write nothing, then -1 and 4, just outside 0 to 3, write one message
    // each.
    EXPECT_EQ(log.Count("orientation out of range"), 0u);
    EXPECT_FALSE(settings->GetAutoRotationAllowed(-1));
    EXPECT_FALSE(settings->GetAutoRotationAllowed(4));
    EXPECT_EQ(log.Count("orientation out of range"), 2u);
    // Reset must bring back the default that the test switched off for orientation 2.
    settings->Reset();
    EXPECT_TRUE(settings->GetAutoRotationAllowed(2));
    EXPECT_STREQ(Object::ClassIDToString(129), "PlayerSettings");
}

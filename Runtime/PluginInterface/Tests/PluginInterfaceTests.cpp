#include "Runtime/Misc/Plugins.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
std::string s_Events;

template<char kName>
void RecordEvent(OrvaneGfxDeviceEventType eventType)
{
    s_Events += kName;
    s_Events += std::to_string(static_cast<int>(eventType));
    s_Events += ' ';
}

void Ignore(OrvaneGfxDeviceEventType) {}

class PluginInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StaticCleanupIOrvaneInterfaces();
        StaticInitializeIOrvaneInterfaces();
        StaticInitializeIOrvaneGraphics();
        s_Events.clear();
        m_SavedRenderer = s_OrvaneGraphicsRenderer;
    }
    void TearDown() override
    {
        s_OrvaneGraphicsRenderer = m_SavedRenderer;
        StaticCleanupIOrvaneInterfaces();
        StaticInitializeIOrvaneInterfaces();
        StaticInitializeIOrvaneGraphics();
    }

    IOrvaneGraphics& Graphics()
    {
        return *reinterpret_cast<IOrvaneGraphics*>(GetOrvaneInterfaces()->GetInterface(kIOrvaneGraphicsGUID));
    }

    int m_SavedRenderer = 0;
};
} // namespace

TEST_F(PluginInterfaceTest, AGuidRegisteredTwiceKeepsItsFirstTableAndAnUnknownOneFindsNothing)
{
    int first = 0, second = 0;
    const OrvaneInterfaceGUID guid = {1, 2};
    IOrvaneInterfaces& interfaces = *GetOrvaneInterfaces();
    interfaces.RegisterInterface(guid, reinterpret_cast<IOrvaneInterface*>(&first));
    interfaces.RegisterInterface(guid, reinterpret_cast<IOrvaneInterface*>(&second));
    EXPECT_EQ(interfaces.GetInterface(guid), reinterpret_cast<IOrvaneInterface*>(&first));
    // Same high word, other low word: a different interface.
    EXPECT_EQ(interfaces.GetInterface(OrvaneInterfaceGUID{1, 3}), nullptr);
    EXPECT_EQ(interfaces.GetInterface(OrvaneInterfaceGUID{2, 2}), nullptr);
}

TEST_F(PluginInterfaceTest, TheGraphicsInterfaceIsRegisteredUnderItsGuidAndTellsTheInitialisedRenderer)
{
    ASSERT_NE(GetOrvaneInterfaces()->GetInterface(OrvaneInterfaceGUID{0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL}),
              nullptr);
    PluginsSetGraphicsDevice(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(Graphics().GetRenderer(), 11);
    PluginsSetGraphicsDevice(nullptr, 8, kGfxDeviceEventShutdown); // only initialisation tells the renderer
    EXPECT_EQ(Graphics().GetRenderer(), 11);
}

TEST_F(PluginInterfaceTest, BeforeAnyDeviceInitialisationTheRendererIsFour)
{
    // A fresh process: no device of this program's other tests has been initialised there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(Graphics().GetRenderer()), ::testing::ExitedWithCode(4), "");
}

TEST_F(PluginInterfaceTest, DeviceEventsReachTheCallbacksInOrderAndAnUnregisteredMiddleOneKeepsTheOthersOrder)
{
    IOrvaneGraphics& graphics = Graphics();
    graphics.RegisterDeviceEventCallback(&RecordEvent<'a'>);
    graphics.RegisterDeviceEventCallback(&RecordEvent<'b'>);
    graphics.RegisterDeviceEventCallback(&RecordEvent<'c'>);
    PluginsSetGraphicsDevice(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Events, "a0 b0 c0 ");

    s_Events.clear();
    graphics.UnregisterDeviceEventCallback(&RecordEvent<'b'>);
    graphics.UnregisterDeviceEventCallback(&RecordEvent<'z'>); // unknown: nothing changes
    PluginsSetGraphicsDevice(nullptr, 11, kGfxDeviceEventShutdown);
    EXPECT_EQ(s_Events, "a1 c1 ");
}

TEST_F(PluginInterfaceTest, TheSixtyFifthCallbackIsRefusedWithTheErrorUntilOneIsUnregistered)
{
    IOrvaneGraphics& graphics = Graphics();
    for (int i = 0; i < 63; ++i)
        graphics.RegisterDeviceEventCallback(&Ignore);
    graphics.RegisterDeviceEventCallback(&RecordEvent<'x'>); // the 64th
    {
        CapturedLog log;
        graphics.RegisterDeviceEventCallback(&RecordEvent<'y'>);
        EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    }
    PluginsSetGraphicsDevice(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Events, "x0 ");

    s_Events.clear();
    graphics.UnregisterDeviceEventCallback(&Ignore);
    {
        CapturedLog log;
        graphics.RegisterDeviceEventCallback(&RecordEvent<'y'>);
        EXPECT_EQ(log.Count("Callback registration failed"), 0u);
    }
    PluginsSetGraphicsDevice(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Events, "x0 y0 ");
}

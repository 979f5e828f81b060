/*
 * Feeds simulated motion, controller and location data to the engine and reads it back through the
 * engine's getters and the input manager. Acceleration samples, location fixes and headings take
 * effect as soon as they are posted, while gyroscope and controller state is carried over only by
 * an update call for the frame. The interface orientation, held here in one static, decides how
 * vectors, attitudes and headings are turned. Sensor state is global, so the fixture resets it on
 * both sides of each test.
 */
#include "Classes/OrvaneAppController.h"
#include "Classes/ShellHosts.h"
#include "Platform/Sensors/Sensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocation.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DeviceHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
// The sensor code reads this through TestOrientation, so a test turns the interface by assigning
// to it, even halfway through.
int s_Orientation = 1;
int TestOrientation()
{
    return s_Orientation;
}

class SensorsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Key depends on this mapping to turn names such as "joystick 1 button 4" into key codes.
        SetupKeyNameMapping();
        input = Produce<InputManager>();
        // Controller updates write their axes and buttons to the manager in this context slot,
        // which is the one the tests read.
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        SensorsTesting::Reset();
        ResetSensorsForTests();
        ResetLocationForTests();
        ResetTouchInputForTests();
        s_Orientation = 1;
        SetSensorOrientationSourceForTests(&TestOrientation);
        InputInit();
    }
    void TearDown() override
    {
        ResetSensorsForTests();
        ResetLocationForTests();
        ResetTouchInputForTests();
        SensorsTesting::Reset();
        // The slot is emptied before the base fixture tears down, so nothing finds the manager
        // through it from then on.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }
    // The motion manager started as at graphics start, with an accelerometer.
    void StartMotion()
    {
        // Availability has to be set as well as the manager started: a start without an
        // accelerometer delivers no events.
        SensorsTesting::SetAccelerometerAvailable(true);
        OrvaneCoreMotionStart();
    }
    static void Sample(double x, double y, double z, double timestamp)
    {
        const MotionVector v{x, y, z};
        SensorsTesting::PostAccelerometerSample(&v, timestamp);
    }
    int Key(const std::string& name) { return input->GetKey(StringToKey(name)); }

    InputManager* input = nullptr;
};

TEST_F(SensorsTest, AccelerationTurnsWithTheInterface)
{
    StartMotion();
    struct Case
    {
        int orientation;
        bool compensate;
        Vector3f expected;
    };
    // Every row posts (1, 0, 0). Orientation 3 maps (x, y, z) to (-y, x, z), which gives (0, 1,
    // 0), and 4 turns the other way. With compensation off, or with the unknown orientation 0, the
    // sample passes through as it is.
    const Case cases[] = {
        {1, true, {1, 0, 0}},  {2, true, {-1, 0, 0}}, {3, true, {0, 1, 0}},
        {4, true, {0, -1, 0}}, {3, false, {1, 0, 0}}, {0, true, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        s_Orientation = c.orientation;
        SetCompensatingSensors(c.compensate);
        OrvaneUpdateGyroData(); // the frame's step, which the motion thread's orientation follows
        Sample(1, 0, 0, 10);
        const Vector3f got = GetAcceleration();
        EXPECT_EQ(got, c.expected) << "orientation " << c.orientation << (c.compensate ? "" : " uncompensated");
    }
}

TEST_F(SensorsTest, TheQueueHoldsAFrameOfAtMost120Events)
{
    StartMotion();
    // An event's delta is its timestamp minus that of the sample before it, here 5.25 - 5.0 =
    // 0.25. The first sample has no predecessor and gets 0.
    Sample(0, 0, 1, 5.0);
    Sample(0, 0, 1, 5.25);
    ASSERT_EQ(GetAccelerationCount(), 2);
    Acceleration event;
    GetAcceleration(0, event);
    EXPECT_EQ(event.deltaTime, 0.0f); // the first sample since start
    GetAcceleration(1, event);
    EXPECT_FLOAT_EQ(event.deltaTime, 0.25f);
    // Two events are already queued, so the samples 0 to 117 fill the queue to 120 and the last
    // twelve find no room.
    for (int i = 0; i < 130; ++i)
        Sample(i, 0, 0, 6.0 + i * 0.01);
    EXPECT_EQ(GetAccelerationCount(), 120);
    EXPECT_EQ(GetAcceleration(), Vector3f(129, 0, 0)); // dropped events still update the latest
    // The next input frame starts a new queue.
    InputProcess();
    Sample(7, 0, 0, 8.0);
    EXPECT_EQ(GetAccelerationCount(), 1);
    GetAcceleration(0, event);
    EXPECT_EQ(event.acc, Vector3f(7, 0, 0));
}

TEST_F(SensorsTest, NoAccelerometerOrNoFrequencyGivesNoEvents)
{
    OrvaneCoreMotionStart(); // no accelerometer on this host by default
    Sample(1, 0, 0, 1);
    EXPECT_EQ(GetAccelerationCount(), 0);
    EXPECT_EQ(GetAcceleration(), Vector3f(0, 0, 0));
}

// One thread posts samples while the main thread reads, to show that a reader gets whole samples
// and a bounded queue without any locking on its own side.
TEST_F(SensorsTest, ThreadedSamplesArriveWhileTheMainThreadReads)
{
    StartMotion();
    // Both flags are shared between the threads and so are atomic: reading holds the samples back
    // until the main thread is ready, and done ends its loop.
    std::atomic<bool> done{false};
    std::atomic<bool> reading{false};
    std::thread motionQueue(
        [&]
        {
            // Samples start once the main thread reads, so the two overlap.
            while (!reading)
                std::this_thread::yield();
            // Equal components make a torn read visible: a mix of samples 7 and 8 could read (8,
            // 8, 7), which fails the comparison in the loop.
            for (int i = 1; i <= 2000; ++i)
                Sample(i, i, i, i * 0.001);
            done = true;
        });
    int reads = 0;
    reading = true;
    // The body runs before done is tested, so at least one read happens even if the other thread
    // finishes first.
    do
    {
        const Vector3f last = GetAcceleration();
        // Never a mix of two samples.
        EXPECT_TRUE(last.x == last.y && last.y == last.z);
        EXPECT_LE(GetAccelerationCount(), 120);
        ++reads;
    } while (!done);
    // After the join the last sample is certain to have been posted. It is the latest value even
    // though the queue filled up long before.
    motionQueue.join();
    EXPECT_EQ(GetAcceleration(), Vector3f(2000, 2000, 2000));
    EXPECT_GT(reads, 0);
}

TEST_F(SensorsTest, GyroIntervalIsClampedOnceTheManagerExists)
{
    // Before the start there is no manager to hold an interval, so the setter has no effect and
    // the getter answers 0.
    OrvaneSetGyroUpdateInterval(0.5f);
    EXPECT_EQ(OrvaneGetGyroUpdateInterval(), 0.0f);
    OrvaneCoreMotionStart();
    // The interval is kept between a sixtieth of a second and one second: 0.001 is raised to
    // 0.016666668, 5 is lowered to 1, and 0.25 passes unchanged.
    const float cases[][2] = {{0.001f, 0.016666668f}, {5.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        OrvaneSetGyroUpdateInterval(c[0]);
        EXPECT_FLOAT_EQ(OrvaneGetGyroUpdateInterval(), c[1]);
    }
    // The feature switch is off in this application: no gyroscope, identity attitude.
    EXPECT_FALSE(OrvaneIsGyroEnabled());
    s_Orientation = 2;
    OrvaneUpdateGyroData();
    const Quaternionf attitude = GetAttitude(0);
    // The identity turned half way round the z axis for portrait upside down.
    EXPECT_FLOAT_EQ(attitude.z, 1.0f);
    EXPECT_FLOAT_EQ(attitude.w, 0.0f);
}

TEST_F(SensorsTest, WithTheGyroscopeSwitchOnMotionIsSampledEachFrameAndTurned)
{
    // The shell's gyroscope switch, through its device host.
    gEnableGyroscope = true;
    SetDeviceHost(&GetShellDeviceHost());
    SensorsTesting::SetGyroAvailable(true);
    OrvaneCoreMotionStart();
    EXPECT_TRUE(OrvaneIsGyroEnabled());
    SensorsTesting::SetGyroData({1, 2, 3});
    DeviceMotion motion;
    motion.gravity = {0, -1, 0};
    motion.attitude = {0, 0, 0, 1};
    SensorsTesting::SetDeviceMotion(motion);
    s_Orientation = 3; // landscape left: (x, y, z) reads (-y, x, z)
    OrvaneUpdateGyroData();
    // The rate (1, 2, 3) becomes (-2, 1, 3). Gravity (0, -1, 0) takes the same turn, and its
    // negated y gives x = 1.
    EXPECT_EQ(GetGyroRotationRate(0), Vector3f(-2, 1, 3));
    EXPECT_EQ(GetGravity(0), Vector3f(1, 0, 0));
    // The identity times the landscape-left correction is the correction itself.
    const Quaternionf attitude = GetAttitude(0);
    // A quaternion and its negation describe the same rotation, so these signs stand for a quarter
    // turn of -90 degrees about z. The test pins the signs as they are stored, not just the
    // rotation.
    EXPECT_FLOAT_EQ(attitude.z, 0.70710677f);
    EXPECT_FLOAT_EQ(attitude.w, -0.70710677f);
    OrvaneCoreMotionStop();
    EXPECT_FALSE(OrvaneIsGyroEnabled());
    // An update after the stop must yield zero and not repeat the last rate sampled.
    OrvaneUpdateGyroData();
    EXPECT_EQ(GetGyroRotationRate(0), Vector3f(0, 0, 0));
    // The switch and the host are globals, and the interval test relies on the switch being off,
    // so both are put back by hand.
    gEnableGyroscope = false;
    SetDeviceHost(nullptr);
}

TEST_F(SensorsTest, ABasicControllerReportsItsPadAndMotion)
{
    auto pad = SensorsTesting::ConnectController();
    pad->extendedGamepad = false;
    pad->dpad = {1, 1};
    pad->buttons[GameController::kLeftTrigger] = {true, 1};
    pad->buttons[GameController::kDpadUp] = {true, 1};
    pad->hasMotion = true;
    pad->motion.gravity = {0.5, 0, 0};
    pad->motion.attitude = {0, 0, 0, 1};
    OrvaneUpdateJoystickData();
    // On a basic pad the directional pad drives axes 0 and 1. The vertical axis is negated, so a
    // pad value of 1 for up reads -1.
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_TRUE(Key("joystick 1 button 4"));
    EXPECT_FALSE(Key("joystick 1 button 10")); // a basic pad has no triggers
    // Axis 15 carries the x component of gravity and axis 27 the last component of the attitude,
    // the only non-zero values set in either.
    EXPECT_EQ(input->GetJoystickPosition(1, 15), 0.5f);
    EXPECT_EQ(input->GetJoystickPosition(1, 27), 1.0f);
}

TEST_F(SensorsTest, ControllersReportButtonsAxesAndTheFirstFourPauses)
{
    // Five controllers are one more than the number whose pause presses are reported; only the
    // first counts as attached to the device.
    for (int i = 0; i < 5; ++i)
    {
        auto controller = SensorsTesting::ConnectController();
        controller->vendorName = "Maker";
        controller->attachedToDevice = i == 0;
    }
    auto first = GameControllers::Controllers()[0];
    first->leftThumbstick = {0.5f, 0.25f};
    first->buttons[GameController::kLeftTrigger] = {true, 0.5f};
    first->buttons[GameController::kButtonA] = {true, 1.0f};
    OrvaneUpdateJoystickData(); // installs the pause handlers
    for (const auto& controller : GameControllers::Controllers())
        controller->PressPause();
    // The frame is closed between the presses and the update, so the update reports them in a new
    // frame as button 0.
    input->InputEndFrame();
    OrvaneUpdateJoystickData();

    // A button and its axis share a number, 10 for the left trigger and 14 for A. The key is down
    // at a value of 0.5, but the axis shows only whole presses and reads 0.
    EXPECT_TRUE(Key("joystick 1 button 10"));
    EXPECT_EQ(input->GetJoystickPosition(1, 10), 0.0f); // half a press is no whole press
    EXPECT_EQ(input->GetJoystickPosition(1, 14), 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.5f);
    EXPECT_EQ(input->GetJoystickPosition(1, 1), -0.25f);
    // The name without a joystick number also answers for a button held on joystick 1.
    EXPECT_TRUE(Key("joystick button 14"));
    for (int joystick = 1; joystick <= 4; ++joystick)
        EXPECT_TRUE(Key("joystick " + std::to_string(joystick) + " button 0")) << joystick;
    EXPECT_FALSE(Key("joystick 5 button 0"));
    // A pause press is reported for one frame.
    OrvaneUpdateJoystickData();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(SensorsTest, ControllerNamesTellProfileAndConnection)
{
    auto wired = SensorsTesting::ConnectController();
    wired->vendorName = "Maker";
    wired->attachedToDevice = true;
    auto forwarded = SensorsTesting::ConnectController();
    forwarded->vendorName = "Forwarded Pad";
    forwarded->extendedGamepad = false;
    auto nameless = SensorsTesting::ConnectController();
    nameless->hasVendorName = false;
    std::vector<std::string> names;
    GetJoystickNames(names);
    // A name is built from profile, connection, a number counted from 1 and the vendor. With no
    // vendor name the text simply ends after "by ".
    const std::vector<std::string> expected = {"[extended,wired] joystick 1 by Maker",
                                               "[basic,unknown] joystick 2 by Forwarded Pad",
                                               "[extended,unknown] joystick 3 by "};
    EXPECT_EQ(names, expected);
    char small[8];
    // The index counts from 0, so 9 is past the three controllers. The answer "unknown" fills the
    // eight bytes exactly, terminator included.
    OrvaneGetJoystickName(9, small, sizeof(small));
    EXPECT_STREQ(small, "unknown");
    // A longer name is cut to what fits, seven characters and the terminator.
    OrvaneGetJoystickName(0, small, sizeof(small));
    EXPECT_STREQ(small, "[extend");
    // With the framework absent the count is 0, although three controllers were connected.
    SensorsTesting::SetControllerFrameworkPresent(false);
    EXPECT_EQ(OrvaneGetJoystickCount(), 0);
}

TEST_F(SensorsTest, LocationRunsFromRequestToFixAndFailure)
{
    SensorsTesting::SetHeadingAvailable(true);
    LocationService::SetDesiredAccuracy(10);
    LocationService::StartUpdatingLocation();
    EXPECT_EQ(LocationService::GetLocationStatus(), kLocationServiceInitializing);
    LocationFix fix;
    fix.timestamp = 1.7e9;
    fix.latitude = 31.25;
    fix.longitude = 121.5;
    // A batch may hold several fixes and the last one is taken, so the default-built first fix
    // leaves no trace in the latitude.
    SensorsTesting::PostLocations({LocationFix(), fix});
    EXPECT_EQ(OrvaneGetLocationStatus(), kLocationServiceRunning);
    EXPECT_EQ(LocationService::GetLastLocation().latitude, 31.25f);
    EXPECT_EQ(LocationService::GetLastLocation().timestamp, 1.7e9);

    // A magnetic heading of 10 degrees in landscape right reads 280.
    s_Orientation = 4;
    LocationService::SetHeadingUpdatesEnabled(true);
    // Asking for headings is not enough: they count as enabled only once the first heading has
    // arrived.
    EXPECT_FALSE(LocationService::IsHeadingUpdatesEnabled());
    HeadingFix heading;
    heading.magneticHeading = 10;
    heading.trueHeading = 100;
    heading.x = 1;
    SensorsTesting::PostHeading(heading);
    EXPECT_TRUE(LocationService::IsHeadingUpdatesEnabled());
    EXPECT_FLOAT_EQ(LocationService::GetLastHeading().magneticHeading, 280);
    // Landscape right adds 270 degrees and wraps at 360: 10 becomes 280, while 100 becomes 370 and
    // so 10.
    EXPECT_FLOAT_EQ(LocationService::GetLastHeading().trueHeading, 10);
    // The raw vector is turned like an acceleration sample in orientation 4, so x = 1 ends up as y
    // = -1.
    EXPECT_EQ(LocationService::GetLastHeading().rawY, -1.0f);

    // One error fails both location and heading, and the status stays failed until updates are
    // stopped.
    SensorsTesting::PostLocationError();
    EXPECT_EQ(LocationService::GetLocationStatus(), kLocationServiceFailed);
    EXPECT_EQ(LocationService::GetHeadingStatus(), kLocationServiceFailed);
    EXPECT_EQ(LocationService::GetLastLocation().latitude, 31.25f); // kept
    LocationService::StopUpdatingLocation();
    EXPECT_EQ(LocationService::GetLocationStatus(), kLocationServiceStopped);
}

TEST_F(SensorsTest, HeadingNeedsAHeadingSource)
{
    // This host has no heading source unless a test adds one, so the request leaves the status at
    // stopped.
    LocationService::SetHeadingUpdatesEnabled(true);
    EXPECT_EQ(LocationService::GetHeadingStatus(), kLocationServiceStopped);
    EXPECT_FALSE(LocationService::IsServiceEnabledByUser());
}
} // namespace

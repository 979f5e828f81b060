/*
 * Checks what scripts read from Input by feeding the layers beneath it and stepping frames.
 * Touches go in through a recorder, motion, location and heading through the sensor test hooks,
 * and keys, buttons and joystick positions straight into the input manager. The fixture puts that
 * manager in the manager context, where Input's static calls find it, and resets the sensor, touch
 * and event state around each test because that state lives outside the fixture. Touches become
 * visible only after a frame step, while keys and sensor samples are read at once. The last test
 * makes the same reads through the natives registered by name.
 */
#include "Classes/OrvaneAppController.h"
#include "Classes/ShellHosts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/Sensors/Sensors.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/Testing/TouchRecorder.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocation.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Input.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Input;

// A 100 x 100-point view on a 200 x 200-pixel screen, an input manager, the sensors of a
// phone; each test posts what the platform recorded and steps input frames.
class InputTest : public ScriptingApiTest
{
protected:
    // The runtime has to be up before the base fixture and the objects made here. The device
    // facts, the manager and the resets then come before InputInit, so input starts from a known
    // screen and with no touches or sensor readings left by an earlier test.
    void SetUp() override
    {
        // Remembers whether this fixture is the one that starts the runtime. If it was already
        // running, TearDown leaves it running for whoever started it.
        m_StartedRuntime = !IsRuntimeInitialized();
        if (m_StartedRuntime)
            RuntimeInitialize();
        ScriptingApiTest::SetUp();
        SetupKeyNameMapping();
        // Starts from the host's facts and replaces only the screen. With 200 pixels at scale 2 a
        // touch at point 10 is read at pixel 20, which is the factor behind the numbers in the
        // touch test.
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.screenWidth = 200;
        facts.screenHeight = 200;
        facts.screenScale = 2;
        SetDeviceFactsForTests(facts);
        m_Input = ObjectTransferTesting::Produce<InputManager>();
        // From here on Input's static calls work on m_Input, so a test can set state on the object
        // and read it back through Input.
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        SensorsTesting::Reset();
        ResetSensorsForTests();
        ResetLocationForTests();
        ResetTouchInputForTests();
        InputInit();
        GetGUIEventManager().ClearEvents();
    }
    // Undoes SetUp, with the runtime last because the manager and the base fixture are still being
    // taken down before it.
    void TearDown() override
    {
        ResetSensorsForTests();
        ResetLocationForTests();
        ResetTouchInputForTests();
        SensorsTesting::Reset();
        GetGUIEventManager().ClearEvents();
        // The context lets go of the manager before it is destroyed, so it never holds a pointer
        // to a dead object.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
        ResetDeviceFacts();
        ScriptingApiTest::TearDown();
        if (m_StartedRuntime)
            RuntimeCleanup();
    }

    // The returned reference identifies the touch. A test keeps it to post later phases of the
    // same finger through Update.
    TouchRef Begin(float x, float y) { return m_Touches.Begin(x, y); }
    // dx and dy are the movement in points, with y growing downwards as in the view. The defaults
    // suit a phase that has no movement, such as the end of a touch.
    void Update(const TouchRef& t, int phase, float dx = 0, float dy = 0) { m_Touches.Update(t, phase, dx, dy); }
    // Steps one input frame: the old frame is closed and its GUI events dropped before
    // InputProcess takes in what was posted since. A touch posted with Begin or Update is
    // therefore seen by Input only after the next call, and a key's down and up marks last until
    // that call.
    void Frame()
    {
        m_Input->InputEndFrame();
        GetGUIEventManager().ClearEvents();
        InputProcess();
    }

    // Made in SetUp and destroyed in TearDown. The manager context holds the same pointer in
    // between but does not destroy it here.
    InputManager* m_Input = nullptr;
    // The test framework builds a new fixture object for each test, so every test starts with its
    // own recorder.
    TouchRecorder m_Touches;
    // True only when SetUp started the runtime, and then TearDown must clean it up.
    bool m_StartedRuntime = false;
};

// Follows two fingers through began, moved, stationary and ended, one step at a time. Each Frame
// call turns the phases posted before it into the ones read after it.
TEST_F(InputTest, TouchPhasesAndDeltasFrameByFrame)
{
    TouchRef first = Begin(10, 10);
    Frame();
    // This must hold before going on, because GetTouch(0) raises an exception when there are no
    // touches.
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, kTouchRecordBegan);
    // Point 10 times the screen scale of 2 gives pixel 20.
    EXPECT_EQ(Input::GetTouch(0).position.x, 20.0f);

    TouchRef second = Begin(50, 50);
    // The move is given in points: 5 across becomes 10 pixels at scale 2, and -2, which is upwards
    // in the view, becomes +4 once the y axis is turned over.
    Update(first, kTouchRecordMoved, 5, -2);
    Frame();
    const auto touches = Input::get_touches();
    // Stops the test on a wrong size, since the lines below index both elements.
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, kTouchRecordMoved);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.y, 4.0f); // screen y grows upwards
    EXPECT_EQ(touches[1].phase, kTouchRecordBegan);
    // Two fingers down together need different ids, as a script tells them apart by id and not by
    // place in the list.
    EXPECT_NE(touches[0].fingerId, touches[1].fingerId);

    // Nothing was posted for this frame. The finger is still down, so its touch stays in the list,
    // now stationary and with the last movement cleared to zero.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, kTouchRecordStationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 0.0f);
    Update(first, kTouchRecordEnded);
    Frame();
    // A finished touch is still listed in the frame that reports its end, so a script gets to see
    // the ended phase.
    EXPECT_EQ(Input::GetTouch(0).phase, kTouchRecordEnded);

    // The nearest invalid index on each side: -1, and the count itself, which is one past the last
    // touch. The streamed value tells which of the two failed.
    for (int bad : {-1, Input::get_touchCount()})
        EXPECT_EQ(ScriptExceptionRaisedBy([bad] { Input::GetTouch(bad); }), "ArgumentException: Index out of bounds.")
            << bad;
}

// Posts two samples with no frame step between them. Both are kept as events in the order posted,
// while the plain acceleration reading gives the latest one.
TEST_F(InputTest, AccelerationEventsOfTheFrame)
{
    // The sensor is made available before motion is started, and the samples are posted after the
    // start.
    SensorsTesting::SetAccelerometerAvailable(true);
    OrvaneCoreMotionStart();
    const MotionVector samples[] = {{0, 0, -1}, {0.5, 0, -1}};
    SensorsTesting::PostAccelerometerSample(&samples[0], 10.0);
    SensorsTesting::PostAccelerometerSample(&samples[1], 10.1);

    ASSERT_EQ(Input::get_accelerationEventCount(), 2);
    const auto events = Input::get_accelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    // The time step is the difference of the two timestamps, 10.1 - 10.0 = 0.1, compared with
    // float tolerance because neither the sum nor the result is exact in binary.
    EXPECT_FLOAT_EQ(events[1].deltaTime, 0.1f);
    EXPECT_EQ(events[1].get_acceleration().x, Input::get_acceleration().x);
    // The samples differ in x, 0 against 0.5, so this fails if both events were to report the
    // latest sample.
    EXPECT_NE(events[0].get_acceleration().x, events[1].get_acceleration().x);
    // Two events have indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Input::GetAccelerationEvent(2); }),
              "ArgumentException: Index out of bounds.");
}

TEST_F(InputTest, GyroscopeReadsTheFramesMotion)
{
    // The shell's gyroscope switch, through its device host.
    gEnableGyroscope = true;
    // The gyroscope switch is read through the shell's device host, so both are set before motion
    // starts.
    SetDeviceHost(&GetShellDeviceHost());
    SensorsTesting::SetGyroAvailable(true);
    OrvaneCoreMotionStart();
    EXPECT_TRUE(Input::get_isGyroAvailable());
    EXPECT_TRUE(Input::get_gyro().get_enabled());
    // The reading is put in place first and then fetched by OrvaneUpdateGyroData. Only x and y are
    // zero, so a mix-up of the components would show in z.
    SensorsTesting::SetGyroData({0, 0, 3});
    OrvaneUpdateGyroData();
    EXPECT_EQ(Input::get_gyro().get_rotationRate().z, 3.0f);
    // Both calls must give the same object, so a script may hold on to the gyroscope and go on
    // reading it.
    EXPECT_EQ(&Input::get_gyro(), &Input::get_gyro());
    // Scripts reach the same values through the calls that take the gyroscope's index.
    using IndexedVector = void (*)(int, OrvaneEngine::Vector3*);
    // The lookup gives an untyped address, and the casts turn it into a function pointer without
    // checking anything. The type must therefore match the native by hand; the signature table
    // expects void(int, Vector3*) under this same name.
    auto rotationRate = reinterpret_cast<IndexedVector>(const_cast<void*>(
        mono_orvane_lookup_internal_call("OrvaneEngine.Gyroscope::INTERNAL_CALL_rotationRate_Internal")));
    // Must stop here on null, since the next step calls through the pointer.
    ASSERT_NE(rotationRate, nullptr);
    OrvaneEngine::Vector3 rate;
    // The vector comes back through the second argument, and the first is the index that GetGyro
    // supplies.
    rotationRate(GetGyro(), &rate);
    EXPECT_EQ(rate.z, 3.0f);
    // The fixture's TearDown touches neither the switch nor the device host, so they are put back
    // here for the tests that follow.
    gEnableGyroscope = false;
    SetDeviceHost(nullptr);
}

// Walks the status through its values: 0 before the start, 1 once started with no fix yet, 2 after
// the first fix, 3 after an error, and 0 again after Stop.
TEST_F(InputTest, LocationStatesFromStartToFailure)
{
    CapturedLog log;
    OrvaneEngine::LocationService& location = Input::get_location();
    EXPECT_EQ(location.get_status(), 0);
    // Called only for the message it logs while the service is stopped; the result is not used.
    location.get_lastData();
    EXPECT_TRUE(log.Contains("Location service updates are not enabled."));

    location.Start();
    EXPECT_EQ(location.get_status(), 1);
    LocationFix fix;
    fix.timestamp = 1.7e9;
    fix.latitude = 31.25;
    fix.longitude = 121.5;
    SensorsTesting::PostLocations({fix});
    EXPECT_EQ(location.get_status(), 2);
    // Drops the earlier message so that the empty log below speaks only for the read made while
    // the service runs.
    log.Clear();
    const OrvaneEngine::LocationInfo data = location.get_lastData();
    EXPECT_EQ(log.Text(), "");
    // 31.25 and 121.5 are exact in binary, so narrowing them to float loses nothing and plain
    // equality works.
    EXPECT_EQ(data.latitude, 31.25f);
    EXPECT_EQ(data.longitude, 121.5f);
    EXPECT_EQ(data.timestamp, 1.7e9);

    SensorsTesting::PostLocationError();
    EXPECT_EQ(location.get_status(), 3);
    // Stop also leads out of the failed state, back to 0.
    location.Stop();
    EXPECT_EQ(location.get_status(), 0);
}

// The heading is posted after the compass is enabled. The magnetic and true values differ, 10 and
// 12, so getters that were swapped would fail.
TEST_F(InputTest, CompassRunsWhileEnabled)
{
    SensorsTesting::SetHeadingAvailable(true);
    OrvaneEngine::Compass& compass = Input::get_compass();
    compass.set_enabled(true);
    HeadingFix heading;
    heading.magneticHeading = 10;
    heading.trueHeading = 12;
    heading.timestamp = 99;
    SensorsTesting::PostHeading(heading);
    EXPECT_TRUE(compass.get_enabled());
    EXPECT_FLOAT_EQ(compass.get_magneticHeading(), 10.0f);
    EXPECT_FLOAT_EQ(compass.get_trueHeading(), 12.0f);
    EXPECT_EQ(compass.get_timestamp(), 99.0);
    compass.set_enabled(false);
    EXPECT_FALSE(compass.get_enabled());
}

TEST_F(InputTest, KeysAndMouseButtonsThroughTheInputManager)
{
    // Finding a code by name relies on SetupKeyNameMapping having run in SetUp.
    const int a = StringToKey("a");
    // 0 stands for no key. It would make the checks below meaningless, as GetKey(0) is false
    // whatever is held.
    ASSERT_NE(a, 0);
    // State set on the manager is visible to Input at once, with no frame step. The code and the
    // name must lead to the same key.
    m_Input->SetKeyState(a, true);
    EXPECT_TRUE(Input::GetKey(a));
    EXPECT_TRUE(Input::GetKeyDown("a"));
    // Released within the frame it went down: still seen as held in that frame.
    m_Input->SetKeyState(a, false);
    EXPECT_TRUE(Input::GetKey(a));
    EXPECT_TRUE(Input::GetKeyUp("a"));
    // Ending the frame drops the held-for-one-frame effect, and only now does the release show.
    Frame();
    EXPECT_FALSE(Input::GetKey("a"));

    // Mouse buttons share the key table. The base code is button 0, and button 1 must stay
    // unaffected.
    m_Input->SetKeyState(kMouseButtonKeyCode, true);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));

    // Code 0 is accepted and reads as not held, unlike the codes in the cases below, which raise
    // an exception.
    EXPECT_FALSE(Input::GetKey(0));
    // A call that must raise, paired with the full text expected, which is the exception's type
    // followed by its message.
    struct Case
    {
        std::function<void()> call;
        std::string raised;
    };
    // Key codes and button numbers are tried on both sides of their valid range, and an unknown
    // key name must be repeated in the message.
    const Case cases[] = {
        {[] { Input::GetKey(570); }, "ArgumentException: Invalid KeyCode enum."},
        {[] { Input::GetKeyDown(-1); }, "ArgumentException: Invalid KeyCode enum."},
        {[] { Input::GetKey(std::string("no such key")); },
         "ArgumentException: Input Key named: no such key is unknown"},
        {[] { Input::GetMouseButton(7); }, "ArgumentException: Invalid mouse button index."},
        {[] { Input::GetMouseButtonUp(-1); }, "ArgumentException: Invalid mouse button index."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
}

// Two axes share a name and read different joystick axes. The second argument of
// SetJoystickPosition matches the number given to MakeJoystick, so the first axis gets 0.3 and the
// second -0.7.
TEST_F(InputTest, AxesOfOneNameGiveTheLargestMagnitude)
{
    InputAxis first("Tilt");
    first.MakeJoystick(0);
    // Without a dead zone a small position is not cut off, and the value posted is the value read.
    first.SetDeadZone(0.0f);
    InputAxis second("Tilt");
    second.MakeJoystick(1);
    second.SetDeadZone(0.0f);
    // Replaces the whole list, so no axis set up earlier can add to the result.
    m_Input->GetAxes() = {first, second};
    m_Input->SetJoystickPosition(1, 0, 0.3f);
    m_Input->SetJoystickPosition(1, 1, -0.7f);
    // The positions reach the axes only when the input is processed, so this comes after they are
    // set and before the reads.
    m_Input->ProcessInput();

    // The sizes are compared without sign, 0.7 against 0.3, but the winner keeps its sign. A sum
    // would give -0.4 and the first match 0.3.
    EXPECT_FLOAT_EQ(Input::GetAxis("Tilt"), -0.7f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Tilt"), -0.7f);
    // An unknown axis or button name gives a neutral answer, whereas an unknown key name raises an
    // exception.
    EXPECT_EQ(Input::GetAxis("Nothing"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Nothing"));
}

TEST_F(InputTest, FixedAnswersOfThisPlatform)
{
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());
    // An identity rotation and a zero position come back for the index given; no sensor or touch
    // is set up for them.
    const OrvaneEngine::Quaternion rotation = Input::GetRotation(3);
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(Input::GetPosition(3).x, 0.0f);
}

// Scripts reach the input natives by name; names cross as script strings, a null one reads as
// the empty name.
TEST_F(InputTest, ScriptsReachTheInputNativesByNameWithScriptStrings)
{
    // Each type argument is the signature the native is called with, so strings and arrays appear
    // as the runtime's own pointer types and not as C++ ones.
    auto* axis = LookupInternalCall<float(MonoString*)>("OrvaneEngine.Input::GetAxis");
    auto* button = LookupInternalCall<bool(MonoString*)>("OrvaneEngine.Input::GetButton");
    auto* keyByName = LookupInternalCall<bool(MonoString*)>("OrvaneEngine.Input::GetKeyString");
    auto* inputText = LookupInternalCall<MonoString*()>("OrvaneEngine.Input::get_inputString");
    auto* joysticks = LookupInternalCall<MonoArray*()>("OrvaneEngine.Input::GetJoystickNames");
    auto* mouse = LookupInternalCall<void(OrvaneEngine::Vector3*)>("OrvaneEngine.Input::INTERNAL_get_mousePosition");
    // All six are needed, since each is called below through its pointer.
    ASSERT_TRUE(axis && button && keyByName && inputText && joysticks && mouse);

    InputAxis tilt("Tilt");
    tilt.MakeJoystick(0);
    tilt.SetDeadZone(0.0f);
    m_Input->GetAxes() = {tilt};
    m_Input->SetJoystickPosition(1, 0, 0.25f);
    m_Input->ProcessInput();
    // The script string is a temporary that lives until the call has returned, which is as long as
    // the native needs the pointer here.
    EXPECT_FLOAT_EQ(axis(OrvaneEngine::NewScriptString("Tilt").Get()), 0.25f);
    // Null turns into the empty name, which no axis has, so the result is that of an unknown axis
    // and not a crash or an exception.
    EXPECT_EQ(axis(nullptr), 0.0f);
    EXPECT_FALSE(button(nullptr));
    EXPECT_FALSE(keyByName(OrvaneEngine::NewScriptString("a").Get()));
    // The two spaces in the expected text are where the empty name was inserted.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { keyByName(nullptr); }), "ArgumentException: Input Key named:  is unknown");
    // With nothing typed the native still returns a string object, an empty one, and not null.
    const ScriptRef<MonoString> text(inputText());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "");
    const ScriptRef<MonoArray> names(joysticks());
    ASSERT_TRUE(names);
    EXPECT_EQ(mono_array_length(names.Get()), Input::GetJoystickNames().size());
    // Starts from 9 in each component, so a native that wrote nothing would leave a z that differs
    // from the one Input reports.
    OrvaneEngine::Vector3 position(9, 9, 9);
    mouse(&position);
    EXPECT_EQ(position.z, Input::get_mousePosition().z);
}

} // namespace
} // namespace ScriptingApiTesting

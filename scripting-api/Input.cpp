/*
 * Answers script queries about keys, mouse, touches, motion sensors, text composition, location
 * and compass by asking the engine's input manager or the platform functions. Key and mouse button
 * queries turn a code, name or button index into a checked key code before they read state. A
 * gyroscope object carries the index it passes with its calls, while the location and compass
 * objects are shared fronts. The adapters near the end reshape results for the managed side, and
 * Register binds them and the public methods to managed names.
 */
#include "scripting-api/Input.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocation.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/ScriptStringArray.h"

#include <cstring>

namespace OrvaneEngine
{
namespace
{
// GetTouch copies the record as raw bytes, so a difference in size has to stop the build. The
// check covers size and not field order: fields reordered in one of the two types would still
// compile and give wrong values.
static_assert(sizeof(Touch) == sizeof(::Touch), "the script touch shares the engine's record");

// Codes 1..569 are keys; 0 is no key. The check comes before any state is read.
bool IsKeyOrRaise(int key)
{
    if (key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
        Scripting::RaiseArgumentException("Invalid KeyCode enum.");
    return true;
}

int KeyNamedOrRaise(const std::string& name)
{
    const int key = StringToKey(name);
    // Unlike code 0 in the integer form, a name that maps to 0 is an error and raises with the
    // name in the message.
    if (key == 0)
        Scripting::RaiseArgumentException("Input Key named: %s is unknown", name.c_str());
    return key;
}

int MouseButtonKeyOrRaise(int button)
{
    // The seven buttons, 0 to 6, lie in a row in the key codes, so button 2 becomes
    // kMouseButtonKeyCode + 2.
    if (button < 0 || button > 6)
        Scripting::RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyCode + button;
}

// Uses the manager's combined query and not a plain held test, so a key that went down in this
// frame counts as held too.
bool KeyHeld(int key)
{
    return GetInputManager().GetKeyOrPressedThisFrame(key);
}
bool KeyDown(int key)
{
    return GetInputManager().GetKeyDown(key);
}
bool KeyUp(int key)
{
    return GetInputManager().GetKeyUp(key);
}
} // namespace

// ---- Keys, buttons and axes ----

bool Input::GetKey(int key)
{
    // The check runs first and the && stops on false, so code 0 never reaches the input manager,
    // and an invalid code raises even when nothing is pressed.
    return IsKeyOrRaise(key) && KeyHeld(key);
}

bool Input::GetKeyDown(int key)
{
    return IsKeyOrRaise(key) && KeyDown(key);
}

bool Input::GetKeyUp(int key)
{
    return IsKeyOrRaise(key) && KeyUp(key);
}

bool Input::GetKey(const std::string& name)
{
    // A resolved name goes straight to the manager without the integer form's range check, as the
    // lookup has already ruled out 0.
    return KeyHeld(KeyNamedOrRaise(name));
}

bool Input::GetKeyDown(const std::string& name)
{
    return KeyDown(KeyNamedOrRaise(name));
}

bool Input::GetKeyUp(const std::string& name)
{
    return KeyUp(KeyNamedOrRaise(name));
}

bool Input::GetMouseButton(int button)
{
    // The button index becomes a key code and then takes the integer key path, so mouse buttons
    // share the range check and the state of the keys. Button 0 asks for key kMouseButtonKeyCode.
    return GetKey(MouseButtonKeyOrRaise(button));
}

bool Input::GetMouseButtonDown(int button)
{
    return GetKeyDown(MouseButtonKeyOrRaise(button));
}

bool Input::GetMouseButtonUp(int button)
{
    return GetKeyUp(MouseButtonKeyOrRaise(button));
}

bool Input::GetButton(const std::string& name)
{
    // The name is handed over unchecked, unlike a key name; what an unknown button does is decided
    // by the input manager.
    return GetInputManager().GetButton(name);
}

bool Input::GetButtonDown(const std::string& name)
{
    return GetInputManager().GetButtonDown(name);
}

bool Input::GetButtonUp(const std::string& name)
{
    return GetInputManager().GetButtonUp(name);
}

float Input::GetAxis(const std::string& name)
{
    return GetInputManager().GetAxis(name);
}

float Input::GetAxisRaw(const std::string& name)
{
    return GetInputManager().GetAxisRaw(name);
}

bool Input::get_anyKey()
{
    return GetInputManager().GetAnyKey();
}

bool Input::get_anyKeyDown()
{
    return GetInputManager().GetAnyKeyThisFrame();
}

std::string Input::get_inputString()
{
    return GetInputManager().GetInputString();
}

std::vector<std::string> Input::GetJoystickNames()
{
    // The engine function fills this vector in place. It needs the :: because the member of the
    // same name hides it here.
    std::vector<std::string> names;
    ::GetJoystickNames(names);
    return names;
}

// ---- Mouse and touches ----

Vector3 Input::get_mousePosition()
{
    const Vector2f& position = GetInputManager().GetMousePosition();
    // The engine's position has two components, so z is filled with 0.
    return Vector3(position.x, position.y, 0.0f);
}

Vector2 Input::get_mouseScrollDelta()
{
    const Vector4f& delta = GetInputManager().GetMouseDelta();
    // Scroll sits in the last two of the four components: a delta of (3, 4, 0, 1) gives (0, 1),
    // and the pointer movement is left out.
    return Vector2(delta.z, delta.w);
}

bool Input::get_mousePresent()
{
    return GetMousePresent();
}

bool Input::get_simulateMouseWithTouches()
{
    return GetInputManager().GetSimulateMouseWithTouches();
}

void Input::set_simulateMouseWithTouches(bool simulate)
{
    GetInputManager().SetSimulateMouseWithTouches(simulate);
}

int Input::get_touchCount()
{
    // The count is made signed so that GetTouch compares it with its int index as signed numbers;
    // a negative index then stays negative.
    return static_cast<int>(GetTouchCount());
}

Touch Input::GetTouch(int index)
{
    // With two touches, 0 and 1 pass and 2 raises. The test must come before the cast below, where
    // -1 would turn into 4294967295.
    if (index < 0 || index >= get_touchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    ::Touch native;
    // The index has passed, but the engine can still refuse it. The raise then keeps an unfilled
    // record from being copied out.
    if (!::GetTouch(static_cast<uint32_t>(index), native))
        Scripting::RaiseMonoException("Internal error.");
    Touch touch;
    // The script's touch has the engine's layout (a value type over the same fields).
    std::memcpy(static_cast<void*>(&touch), &native, sizeof(touch));
    return touch;
}

std::vector<Touch> Input::get_touches()
{
    // GetTouch checks each index against the count again, so the loop relies on the count staying
    // the same until it ends.
    const int count = get_touchCount();
    std::vector<Touch> touches;
    touches.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        touches.push_back(GetTouch(i));
    return touches;
}

bool Input::get_touchPressureSupported()
{
    return IsTouchPressureSupported();
}

bool Input::get_stylusTouchSupported()
{
    return IsStylusTouchSupported();
}

bool Input::get_multiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

void Input::set_multiTouchEnabled(bool enabled)
{
    SetMultiTouchEnabled(enabled);
}

// ---- Motion and orientation ----

Vector3 Input::get_acceleration()
{
    return ToScript(::GetAcceleration());
}

int Input::get_accelerationEventCount()
{
    return GetAccelerationCount();
}

AccelerationEvent Input::GetAccelerationEvent(int index)
{
    // The range test comes first because the sample is read straight after the engine call, with
    // no test of success in between.
    if (index < 0 || index >= get_accelerationEventCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    Acceleration sample;
    ::GetAcceleration(index, sample);
    // The initializer goes by position: the vector's three parts first, then the time step.
    return AccelerationEvent{sample.acc.x, sample.acc.y, sample.acc.z, sample.deltaTime};
}

std::vector<AccelerationEvent> Input::get_accelerationEvents()
{
    const int count = get_accelerationEventCount();
    std::vector<AccelerationEvent> events;
    events.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        events.push_back(GetAccelerationEvent(i));
    return events;
}

bool Input::get_compensateSensors()
{
    return IsCompensatingSensors();
}

void Input::set_compensateSensors(bool compensate)
{
    SetCompensatingSensors(compensate);
}

bool Input::get_isGyroAvailable()
{
    return IsGyroAvailable();
}

Gyroscope& Input::get_gyro()
{
    // Made at the first call with the index GetGyro gives at that moment. Later calls return this
    // same object and index, even if GetGyro would by then answer something else. It is never
    // deleted, so references to it stay valid through static destruction at exit.
    static Gyroscope* s_Gyro = new Gyroscope(GetGyro());
    return *s_Gyro;
}

int Input::get_deviceOrientation()
{
    return GetOrientation();
}

LocationService& Input::get_location()
{
    // One object, made at first use and returned by every call, so scripts and the adapters below
    // share it.
    static LocationService s_Location;
    return s_Location;
}

Compass& Input::get_compass()
{
    static Compass s_Compass;
    return s_Compass;
}

// ---- Text composition ----

int Input::get_imeCompositionMode()
{
    return GetInputManager().GetIMECompositionMode();
}

void Input::set_imeCompositionMode(int mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

std::string Input::get_compositionString()
{
    return GetInputManager().GetCompositionString();
}

bool Input::get_imeIsSelected()
{
    return GetInputManager().GetIMEIsSelected();
}

Vector2 Input::get_compositionCursorPos()
{
    const Vector2f& position = GetInputManager().GetCompositionCursorPos();
    return Vector2(position.x, position.y);
}

void Input::set_compositionCursorPos(const Vector2& position)
{
    GetInputManager().SetCompositionCursorPos(Vector2f(position.x, position.y));
}

bool Input::get_eatKeyPressOnTextFieldFocus()
{
    return GetInputManager().GetEatKeyPressOnTextFieldFocus();
}

void Input::set_eatKeyPressOnTextFieldFocus(bool eat)
{
    GetInputManager().SetEatKeyPressOnTextFieldFocus(eat);
}

bool Input::get_backButtonLeavesApp()
{
    return GetInputManager().GetBackButtonLeavesApp();
}

void Input::set_backButtonLeavesApp(bool leaves)
{
    GetInputManager().SetBackButtonLeavesApp(leaves);
}

// ---- Gyroscope ----

Vector3 Gyroscope::get_rotationRate() const
{
    return ToScript(GetGyroRotationRate(m_GyroIndex));
}

Vector3 Gyroscope::get_rotationRateUnbiased() const
{
    return ToScript(GetGyroRotationRateUnbiased(m_GyroIndex));
}

Vector3 Gyroscope::get_gravity() const
{
    return ToScript(GetGravity(m_GyroIndex));
}

Vector3 Gyroscope::get_userAcceleration() const
{
    return ToScript(GetUserAcceleration(m_GyroIndex));
}

Quaternion Gyroscope::get_attitude() const
{
    // Copied part by part with w last, the order in which the script constructor is called here.
    const Quaternionf q = GetAttitude(m_GyroIndex);
    return Quaternion(q.x, q.y, q.z, q.w);
}

bool Gyroscope::get_enabled() const
{
    return IsGyroEnabled(m_GyroIndex);
}

void Gyroscope::set_enabled(bool enabled)
{
    SetGyroEnabled(m_GyroIndex, enabled);
}

float Gyroscope::get_updateInterval() const
{
    return GetGyroUpdateInterval(m_GyroIndex);
}

void Gyroscope::set_updateInterval(float seconds)
{
    SetGyroUpdateInterval(m_GyroIndex, seconds);
}

// ---- Location and compass ----

bool LocationService::get_isEnabledByUser() const
{
    // The :: names the engine's class; inside this namespace the plain name means the script class
    // itself.
    return ::LocationService::IsServiceEnabledByUser();
}

int LocationService::get_status() const
{
    return ::LocationService::GetLocationStatus();
}

LocationInfo LocationService::get_lastData() const
{
    // The wrong state is logged and nothing more: the engine's last stored location is still
    // returned, whatever its age. A caller that needs a current position has to look at the status
    // and the timestamp.
    if (get_status() != kLocationServiceRunning)
        printf_console("Location service updates are not enabled. Check LocationService.status before querying "
                       "last location.\n");
    const ::LocationInfo& last = ::LocationService::GetLastLocation();
    return LocationInfo{last.timestamp, last.latitude,           last.longitude,
                        last.altitude,  last.horizontalAccuracy, last.verticalAccuracy};
}

// Accuracy and distance filter are set before updates start, so the service begins with the values
// the caller asked for.
void LocationService::Start(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    ::LocationService::SetDesiredAccuracy(desiredAccuracyInMeters);
    ::LocationService::SetDistanceFilter(updateDistanceInMeters);
    ::LocationService::StartUpdatingLocation();
}

void LocationService::Stop()
{
    // Tests for not stopped and not for running, so a service in any other state is stopped too,
    // while a stopped one is left alone.
    if (get_status() != kLocationServiceStopped)
        ::LocationService::StopUpdatingLocation();
}

// The compass getters each read the engine's last heading anew, so values from separate calls may
// belong to different updates.
float Compass::get_magneticHeading() const
{
    return ::LocationService::GetLastHeading().magneticHeading;
}

float Compass::get_trueHeading() const
{
    return ::LocationService::GetLastHeading().trueHeading;
}

float Compass::get_headingAccuracy() const
{
    return ::LocationService::GetLastHeading().headingAccuracy;
}

Vector3 Compass::get_rawVector() const
{
    // One fetch serves all three parts, so they are taken from the same heading record.
    const HeadingInfo& heading = ::LocationService::GetLastHeading();
    return Vector3(heading.rawX, heading.rawY, heading.rawZ);
}

double Compass::get_timestamp() const
{
    return ::LocationService::GetLastHeading().timestamp;
}

bool Compass::get_enabled() const
{
    return ::LocationService::IsHeadingUpdatesEnabled();
}

void Compass::set_enabled(bool enabled)
{
    ::LocationService::SetHeadingUpdatesEnabled(enabled);
}

namespace
{
// The internal calls that hand structures back through out parameters, and those of the sensor
// classes, which pass the gyroscope's index (the location service and compass have no state).
MonoArray* JoystickNames()
{
    return NewScriptStringArray(Input::GetJoystickNames());
}
void INTERNAL_get_mousePosition(Vector3* value)
{
    *value = Input::get_mousePosition();
}
void INTERNAL_get_mouseScrollDelta(Vector2* value)
{
    *value = Input::get_mouseScrollDelta();
}
void INTERNAL_get_acceleration(Vector3* value)
{
    *value = Input::get_acceleration();
}
void INTERNAL_get_compositionCursorPos(Vector2* value)
{
    *value = Input::get_compositionCursorPos();
}
void INTERNAL_set_compositionCursorPos(const Vector2* value)
{
    // The vector comes by pointer and is read at once, so the caller must not pass null.
    Input::set_compositionCursorPos(*value);
}
// Gives the index that the gyroscope adapters below take as their first argument.
int mainGyroIndex_Internal()
{
    return GetGyro();
}
// The getter is a template argument, so each vector getter yields a plain function of its own that
// can be bound by address. A temporary Gyroscope is built from the index for the call, so no
// native object has to be kept for the managed one.
template<Vector3 (Gyroscope::*Getter)() const>
void GyroVector(int index, Vector3* value)
{
    *value = (Gyroscope(index).*Getter)();
}
void GyroAttitude(int index, Quaternion* value)
{
    *value = Gyroscope(index).get_attitude();
}
bool GyroEnabled(int index)
{
    return Gyroscope(index).get_enabled();
}
// This adapter has to stay below Gyroscope::set_enabled. The plain call to SetGyroEnabled there
// finds the platform function; with this one declared above it, the lookup would find the adapter
// first and the two would call each other without end. The same holds for SetGyroUpdateInterval
// and set_updateInterval.
void SetGyroEnabled(int index, bool enabled)
{
    Gyroscope(index).set_enabled(enabled);
}
float GyroUpdateInterval(int index)
{
    return Gyroscope(index).get_updateInterval();
}
void SetGyroUpdateInterval(int index, float seconds)
{
    Gyroscope(index).set_updateInterval(seconds);
}
bool LocationEnabledByUser()
{
    return Input::get_location().get_isEnabledByUser();
}
int LocationStatus()
{
    return Input::get_location().get_status();
}
void INTERNAL_get_lastData(LocationInfo* value)
{
    *value = Input::get_location().get_lastData();
}
void LocationStart(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    Input::get_location().Start(desiredAccuracyInMeters, updateDistanceInMeters);
}
void LocationStop()
{
    Input::get_location().Stop();
}
// No index is needed here: the getter runs on the shared compass, and the template turns each
// float getter into a function without arguments.
template<float (Compass::*Getter)() const>
float CompassValue()
{
    return (Input::get_compass().*Getter)();
}
void INTERNAL_get_rawVector(Vector3* value)
{
    *value = Input::get_compass().get_rawVector();
}
double CompassTimestamp()
{
    return Input::get_compass().get_timestamp();
}
bool CompassEnabled()
{
    return Input::get_compass().get_enabled();
}
void SetCompassEnabled(bool enabled)
{
    Input::get_compass().set_enabled(enabled);
}
} // namespace

void Input::Register()
{
    // The key queries are overloaded, so a cast has to pick the int or the string form before its
    // address can be a template argument. The two forms get separate managed names, and the string
    // forms go through a wrapper for script strings.
    InternalCallBinder<void>("OrvaneEngine.Input")
        .Static<static_cast<bool (*)(int)>(&GetKey)>("GetKeyInt")
        .Static<static_cast<bool (*)(int)>(&GetKeyDown)>("GetKeyDownInt")
        .Static<static_cast<bool (*)(int)>(&GetKeyUp)>("GetKeyUpInt")
        .Static<ScriptStringNative<static_cast<bool (*)(const std::string&)>(&GetKey)>>("GetKeyString")
        .Static<ScriptStringNative<static_cast<bool (*)(const std::string&)>(&GetKeyDown)>>("GetKeyDownString")
        .Static<ScriptStringNative<static_cast<bool (*)(const std::string&)>(&GetKeyUp)>>("GetKeyUpString")
        .Static<&GetMouseButton>("GetMouseButton")
        .Static<&GetMouseButtonDown>("GetMouseButtonDown")
        .Static<&GetMouseButtonUp>("GetMouseButtonUp")
        .Static<ScriptStringNative<&GetButton>>("GetButton")
        .Static<ScriptStringNative<&GetButtonDown>>("GetButtonDown")
        .Static<ScriptStringNative<&GetButtonUp>>("GetButtonUp")
        .Static<ScriptStringNative<&GetAxis>>("GetAxis")
        .Static<ScriptStringNative<&GetAxisRaw>>("GetAxisRaw")
        .Static<&get_anyKey>("get_anyKey")
        .Static<&get_anyKeyDown>("get_anyKeyDown")
        .Static<ScriptStringNative<&get_inputString>>("get_inputString")
        .Static<&get_touchCount>("get_touchCount")
        .Static<&GetTouch>("GetTouch")
        .Static<&get_accelerationEventCount>("get_accelerationEventCount")
        .Static<&GetAccelerationEvent>("GetAccelerationEvent")
        .Static<&get_multiTouchEnabled>("get_multiTouchEnabled")
        .Static<&set_multiTouchEnabled>("set_multiTouchEnabled")
        .Static<&get_deviceOrientation>("get_deviceOrientation")
        .Static<&ResetInputAxes>("ResetInputAxes")
        .Static<&JoystickNames>("GetJoystickNames")
        .Static<&INTERNAL_get_mousePosition>("INTERNAL_get_mousePosition")
        .Static<&INTERNAL_get_mouseScrollDelta>("INTERNAL_get_mouseScrollDelta")
        .Static<&get_mousePresent>("get_mousePresent")
        .Static<&get_simulateMouseWithTouches>("get_simulateMouseWithTouches")
        .Static<&set_simulateMouseWithTouches>("set_simulateMouseWithTouches")
        .Static<&get_touchSupported>("get_touchSupported")
        .Static<&get_touchPressureSupported>("get_touchPressureSupported")
        .Static<&get_stylusTouchSupported>("get_stylusTouchSupported")
        .Static<&INTERNAL_get_acceleration>("INTERNAL_get_acceleration")
        .Static<&get_compensateSensors>("get_compensateSensors")
        .Static<&set_compensateSensors>("set_compensateSensors")
        .Static<&get_isGyroAvailable>("get_isGyroAvailable")
        .Static<&mainGyroIndex_Internal>("mainGyroIndex_Internal")
        .Static<&get_imeCompositionMode>("get_imeCompositionMode")
        .Static<&set_imeCompositionMode>("set_imeCompositionMode")
        .Static<ScriptStringNative<&get_compositionString>>("get_compositionString")
        .Static<&get_imeIsSelected>("get_imeIsSelected")
        .Static<&INTERNAL_get_compositionCursorPos>("INTERNAL_get_compositionCursorPos")
        .Static<&INTERNAL_set_compositionCursorPos>("INTERNAL_set_compositionCursorPos")
        .Static<&get_eatKeyPressOnTextFieldFocus>("get_eatKeyPressOnTextFieldFocus")
        .Static<&set_eatKeyPressOnTextFieldFocus>("set_eatKeyPressOnTextFieldFocus")
        .Static<&get_backButtonLeavesApp>("get_backButtonLeavesApp")
        .Static<&set_backButtonLeavesApp>("set_backButtonLeavesApp");
    // The gyroscope's natives take its index first.
    InternalCallBinder<int>("OrvaneEngine.Gyroscope")
        .Instance<&GyroVector<&Gyroscope::get_rotationRate>>("INTERNAL_CALL_rotationRate_Internal")
        .Instance<&GyroVector<&Gyroscope::get_rotationRateUnbiased>>("INTERNAL_CALL_rotationRateUnbiased_Internal")
        .Instance<&GyroVector<&Gyroscope::get_gravity>>("INTERNAL_CALL_gravity_Internal")
        .Instance<&GyroVector<&Gyroscope::get_userAcceleration>>("INTERNAL_CALL_userAcceleration_Internal")
        .Instance<&GyroAttitude>("INTERNAL_CALL_attitude_Internal")
        .Instance<&GyroEnabled>("getEnabled_Internal")
        .Instance<&SetGyroEnabled>("setEnabled_Internal")
        .Instance<&GyroUpdateInterval>("getUpdateInterval_Internal")
        .Instance<&SetGyroUpdateInterval>("setUpdateInterval_Internal");
    // The location and compass adapters fetch the shared objects themselves, so they are bound as
    // static calls without a leading index.
    InternalCallBinder<void>("OrvaneEngine.LocationService")
        .Static<&LocationEnabledByUser>("get_isEnabledByUser")
        .Static<&LocationStatus>("get_status")
        .Static<&INTERNAL_get_lastData>("INTERNAL_get_lastData")
        .Static<&LocationStart>("Start")
        .Static<&LocationStop>("Stop");
    InternalCallBinder<void>("OrvaneEngine.Compass")
        .Static<&CompassValue<&Compass::get_magneticHeading>>("get_magneticHeading")
        .Static<&CompassValue<&Compass::get_trueHeading>>("get_trueHeading")
        .Static<&CompassValue<&Compass::get_headingAccuracy>>("get_headingAccuracy")
        .Static<&INTERNAL_get_rawVector>("INTERNAL_get_rawVector")
        .Static<&CompassTimestamp>("get_timestamp")
        .Static<&CompassEnabled>("get_enabled")
        .Static<&SetCompassEnabled>("set_enabled");
}
} // namespace OrvaneEngine

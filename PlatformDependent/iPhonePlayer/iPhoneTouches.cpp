#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"

#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <set>

namespace
{
struct TouchSlot
{
    Touch touch;
    TouchRef ref; // null: free
    uint32_t eventFrame = 0;
    float timestamp = 0;
    int pendingEndPhase = 0;
};

TouchSlot gTouches[kMaxTouches];
uint32_t gTouchesActiveBound = 0;
TouchSlot gStaticTouches[kMaxTouches];
uint32_t gStaticTouchesCount = 0;
// Atomic: the accelerometer's thread reads it to tell which frame its samples belong to.
std::atomic<uint32_t> gEventFrame{0};
std::set<const TouchView*> touchIgnore;
std::set<const TouchView*> touchTransformToOrvaneCoords;
bool s_MultiTouchEnabled = true;
bool s_GeneratingOrientation = false;

// The mouse simulation's memory between frames.
uint32_t prevTouchPointCount = 0;
Vector2f prevPos(0, 0);
bool lastMouseB0 = false;
bool lastMouseB1 = false;

TouchView s_EngineView;

bool IsEnded(int phase)
{
    return phase == kTouchRecordEnded || phase == kTouchRecordCancelled;
}

// No force-sensing screen on this host.
bool IsForceTouchSupported()
{
    return false;
}

Vector2f AdaptTouchPosition(TouchPoint point, const TouchView* view, const TouchScreenMetrics& metrics)
{
    const float width = view && view->width > 0 ? view->width : metrics.viewWidth;
    const float height = view && view->height > 0 ? view->height : metrics.viewHeight;
    return Vector2f(point.x / width * metrics.screenWidth, metrics.screenHeight * (1.0f - point.y / height));
}

void ResetToPhase(Touch& touch, int phase, TouchSlot& slot)
{
    touch.deltaPosition = Vector2f(0, 0);
    touch.deltaTime = 0;
    touch.tapCount = 0;
    touch.phase = phase;
    slot.pendingEndPhase = 0;
    touch.pressure = 1.0f;
    touch.maximumPossiblePressure = 1.0f;
    touch.altitudeAngle = 0;
    touch.azimuthAngle = 0;
}

// A slot still open for the touch's later updates.
bool IsOpenSlotFor(const TouchSlot& slot, const TouchRecord* touch)
{
    if (slot.ref.get() != touch)
        return false;
    if (slot.eventFrame < gEventFrame)
        return !IsEnded(slot.pendingEndPhase);
    return !IsEnded(slot.touch.phase) && !IsEnded(slot.pendingEndPhase);
}

int FindSlot(const TouchRef& touch)
{
    for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
        if (IsOpenSlotFor(gTouches[i], touch.get()))
            return static_cast<int>(i);
    for (uint32_t i = 0; i < kMaxTouches; ++i)
    {
        if (gTouches[i].ref)
            continue;
        gTouches[i].ref = touch;
        gTouchesActiveBound = std::max(gTouchesActiveBound, i + 1);
        return static_cast<int>(i);
    }
    return -1;
}

void UpdateSlot(TouchSlot& slot, const TouchRecord& t, const TouchScreenMetrics& metrics)
{
    Touch& touch = slot.touch;
    const int p = t.phase;
    if (p == kTouchRecordBegan)
    {
        slot.timestamp = static_cast<float>(t.timestamp);
        ResetToPhase(touch, p, slot);
    }
    else if (slot.eventFrame < gEventFrame)
    {
        ResetToPhase(touch, p, slot);
    }
    else if (IsEnded(p))
    {
        // An end in the frame the touch began is published a frame later, so it is never
        // skipped.
        if (touch.phase == kTouchRecordBegan)
            slot.pendingEndPhase = p;
        else
            touch.phase = p;
    }
    else if (p == kTouchRecordMoved && touch.phase == kTouchRecordStationary)
    {
        touch.phase = kTouchRecordMoved;
    }

    const TouchView* reference = touchTransformToOrvaneCoords.count(t.view) ? GetEngineTouchView() : t.view;
    DeviceHost& device = GetDeviceHost();
    if (device.IsSystemVersionAtLeast("9.0"))
        touch.type = t.type;
    const bool precise = device.IsStylusTouchEnabled() && IsStylusTouchSupported() && touch.type == kTouchRecordStylus;
    const TouchPoint current = t.LocationInView(reference);
    const TouchPoint previous = t.PreviousLocationInView(reference);
    if (precise)
    {
        touch.azimuthAngle = t.azimuthAngle;
        touch.altitudeAngle = t.altitudeAngle;
    }
    touch.position = AdaptTouchPosition(current, reference, metrics);
    touch.rawPosition = Vector2f(current.x, current.y);
    touch.deltaPosition += touch.position - AdaptTouchPosition(previous, reference, metrics);
    if (device.IsSystemVersionAtLeast("8.0"))
    {
        touch.radius = t.majorRadius;
        touch.radiusVariance = t.majorRadiusTolerance;
    }
    touch.tapCount = t.tapCount;
    touch.deltaTime += static_cast<float>(std::max(0.0, t.timestamp - static_cast<double>(slot.timestamp)));
    slot.timestamp = static_cast<float>(t.timestamp);
    slot.eventFrame = gEventFrame;
    if (touch.type == kTouchRecordStylus || IsForceTouchSupported())
    {
        touch.pressure = t.force;
        touch.maximumPossiblePressure = t.maximumPossibleForce;
    }
    if (touch.deltaTime < 0)
        touch.deltaTime = 0;
    if (slot.timestamp < 0)
        slot.timestamp = 0;
}

bool InSet(const TouchSet& set, const TouchRecord* touch)
{
    for (const TouchRef& ref : set)
        if (ref.get() == touch)
            return true;
    return false;
}

void RecomputeActiveBound()
{
    uint32_t bound = 0;
    for (uint32_t i = 0; i < kMaxTouches; ++i)
        if (gTouches[i].ref)
            bound = i + 1;
    gTouchesActiveBound = bound;
}

// ---- GUI events from the simulated mouse ----

void CaptureEventMousePosition(int display, InputEvent& event)
{
    event.Init(display);
    const InputManager& input = GetInputManager();
    const float height = GetTouchScreenMetrics().screenHeight;
    event.mousePosition = Vector2f(input.GetMousePosition().x, height - input.GetMousePosition().y);
    event.delta = Vector2f(input.GetMouseDelta().x, input.GetMouseDelta().y);
    event.pressure = 1.0f;
    event.clickCount = 1;
    const int active = GetActiveTouchCount();
    for (int i = 0; i < active; ++i)
    {
        Touch touch;
        if (GetTouch(static_cast<uint32_t>(i), touch))
            event.clickCount = std::max(event.clickCount, touch.tapCount);
    }
}

void QueueGUIEvent(const InputEvent& event)
{
    if (GUIEventManager* queue = GetGUIEventManagerPtr())
        queue->QueueEvent(event);
}

void GenerateAndSendInputDownUpEvent(int display, int button, bool down)
{
    InputEvent event;
    CaptureEventMousePosition(display, event);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    QueueGUIEvent(event);
    if (down)
        return;
    // A second mouse-up far outside every control, so nothing stays hot after the release.
    InputEvent away;
    away.Init(display);
    away.type = InputEvent::kMouseUp;
    away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    QueueGUIEvent(away);
}

void SimulateInputEvents(int display, const bool pressed[3])
{
    const Vector4f& delta = GetInputManager().GetMouseDelta();
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w > 1e-6f)
    {
        InputEvent event;
        CaptureEventMousePosition(display, event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (pressed[0] && lastMouseB0)
            event.type = InputEvent::kMouseDrag;
        if (pressed[1] && lastMouseB1)
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        QueueGUIEvent(event);
    }
    bool* last[2] = {&lastMouseB0, &lastMouseB1};
    for (int b = 0; b < 2; ++b)
    {
        if (pressed[b] == *last[b])
            continue;
        GenerateAndSendInputDownUpEvent(display, b, pressed[b]);
        *last[b] = pressed[b];
    }
}
} // namespace

TouchScreenMetrics GetTouchScreenMetrics()
{
    TouchScreenMetrics metrics;
    const DeviceFacts& facts = GetDeviceFacts();
    if (facts.screenWidth > 0 && facts.screenHeight > 0)
    {
        const float scale = facts.screenScale > 0 ? facts.screenScale : 2.0f;
        metrics.screenWidth = static_cast<float>(facts.screenWidth);
        metrics.screenHeight = static_cast<float>(facts.screenHeight);
        metrics.viewWidth = metrics.screenWidth / scale;
        metrics.viewHeight = metrics.screenHeight / scale;
    }
    else
    {
        // No profile names a screen: the engine view covers the main screen ("--screen").
        const Screen& main = Screen::Main();
        metrics.viewWidth = static_cast<float>(main.Bounds().size.width);
        metrics.viewHeight = static_cast<float>(main.Bounds().size.height);
        metrics.screenWidth = static_cast<float>(main.ModeSize().width);
        metrics.screenHeight = static_cast<float>(main.ModeSize().height);
    }
    if (ScreenManager* screen = GetScreenManagerPtr(); screen && screen->GetWidth() > 0 && screen->GetHeight() > 0)
    {
        metrics.screenWidth = static_cast<float>(screen->GetWidth());
        metrics.screenHeight = static_cast<float>(screen->GetHeight());
    }
    return metrics;
}

const TouchView* GetEngineTouchView()
{
    const TouchScreenMetrics metrics = GetTouchScreenMetrics();
    s_EngineView.width = metrics.viewWidth;
    s_EngineView.height = metrics.viewHeight;
    s_EngineView.multipleTouchEnabled = s_MultiTouchEnabled;
    return &s_EngineView;
}

namespace iphone
{
void OnProcessTouchEvents(const TouchSet& touches, const TouchSet& allTouches)
{
    const TouchScreenMetrics metrics = GetTouchScreenMetrics();
    for (const TouchRef& t : touches)
    {
        if (!t || touchIgnore.count(t->view))
            continue;
        const int index = FindSlot(t);
        if (index < 0)
        {
            DebugStringToFile("Out of free touches!", 0, "", 157, kLogModeError);
            continue;
        }
        UpdateSlot(gTouches[index], *t, metrics);
    }
    // A touch the system no longer knows of will never end by itself.
    for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (!slot.ref || IsEnded(slot.touch.phase) || IsEnded(slot.pendingEndPhase) ||
            InSet(allTouches, slot.ref.get()))
            continue;
        slot.touch.phase = kTouchRecordCancelled;
        DebugStringToFile("Stale touch detected!", 0, "", 397, kLogModeError);
    }
}

void ResetTouches()
{
    gTouchesActiveBound = 0;
    gStaticTouchesCount = 0;
    for (uint32_t i = 0; i < kMaxTouches; ++i)
    {
        TouchSlot& slot = gTouches[i];
        slot.touch.fingerId = static_cast<int32_t>(i);
        slot.ref.reset();
        slot.eventFrame = 0;
        slot.touch.phase = kTouchRecordCancelled;
        slot.pendingEndPhase = 0;
    }
}

void SetTouchPolicy(const TouchView* view, int policy)
{
    DropTouchPolicy(view);
    if (policy == 0)
        touchIgnore.insert(view);
    else if (policy == 1)
        touchTransformToOrvaneCoords.insert(view);
}

void DropTouchPolicy(const TouchView* view)
{
    touchIgnore.erase(view);
    touchTransformToOrvaneCoords.erase(view);
}
} // namespace iphone

void InputProcess()
{
    const uint32_t f = gEventFrame.load();
    if (gTouchesActiveBound == 0)
    {
        gStaticTouchesCount = 0;
        gEventFrame = f + 1;
    }
    else
    {
        for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
        {
            TouchSlot& slot = gTouches[i];
            if (!slot.ref || slot.eventFrame >= f || IsEnded(slot.touch.phase) || !IsEnded(slot.pendingEndPhase))
                continue;
            slot.touch.phase = slot.pendingEndPhase;
            slot.pendingEndPhase = 0;
            slot.touch.deltaPosition = Vector2f(0, 0);
            slot.eventFrame = f;
        }
        for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
        {
            TouchSlot& slot = gTouches[i];
            if (!slot.ref || slot.eventFrame >= f || IsEnded(slot.touch.phase))
                continue;
            slot.touch.phase = kTouchRecordStationary;
            slot.touch.deltaPosition = Vector2f(0, 0);
            slot.eventFrame = f;
        }
        uint32_t count = 0;
        for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
            if (gTouches[i].ref)
                gStaticTouches[count++] = gTouches[i];
        gStaticTouchesCount = count;
        gEventFrame = f + 1;
        for (uint32_t i = 0; i < gTouchesActiveBound; ++i)
            if (IsEnded(gTouches[i].touch.phase) || !gTouches[i].ref)
                gTouches[i].ref.reset();
    }
    RecomputeActiveBound();
    SimulateMouseInput(0);
    OrvaneUpdateJoystickData();
}

void InputInit()
{
    gEventFrame = 1;
    iphone::ResetTouches();
    iphone::ResetAccelerations();
}

void InputShutdown()
{
    iphone::ResetTouches();
    iphone::ResetAccelerations();
    s_GeneratingOrientation = false;
}

uint32_t GetTouchCount()
{
    return gStaticTouchesCount;
}

bool GetTouch(uint32_t index, Touch& out)
{
    if (index >= gStaticTouchesCount)
        return false;
    out = gStaticTouches[index].touch;
    return true;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (uint32_t i = 0; i < gStaticTouchesCount; ++i)
    {
        const TouchSlot& entry = gStaticTouches[i];
        if (entry.ref && !IsEnded(entry.touch.phase) && entry.touch.type != kTouchRecordIndirect)
            ++count;
    }
    return count;
}

bool IsMultiTouchEnabled()
{
    return s_MultiTouchEnabled;
}

void SetMultiTouchEnabled(bool enabled)
{
    s_MultiTouchEnabled = enabled;
}

bool IsStylusTouchSupported()
{
    static const bool supported =
        GetDeviceHost().IsSystemVersionAtLeast("9.1") && GetDeviceHost().IsStylusTouchSupported();
    return supported;
}

bool IsTouchPressureSupported()
{
    static const bool supported = IsForceTouchSupported() || IsStylusTouchSupported();
    return supported;
}

bool GetMousePresent()
{
    return false;
}

void ResetInput() {}
void ResetInputAfterPause() {}

void SimulateMouseInput(int display)
{
    InputManager* input = GetInputManagerPtr();
    if (!input)
        return;
    const uint32_t n = static_cast<uint32_t>(GetActiveTouchCount());
    bool pressed[3];
    for (uint32_t b = 0; b < 3; ++b)
    {
        pressed[b] = b < n;
        if (!input->GetSimulateMouseWithTouches())
            continue;
        if (b < n)
            input->SetKeyState(kMouseButtonKeyCode + static_cast<int>(b), true);
        else if (b < prevTouchPointCount)
            input->SetKeyState(kMouseButtonKeyCode + static_cast<int>(b), false);
    }
    prevTouchPointCount = n;

    // The mean of the touches that point at the screen: indirect ones (a remote's touch
    // surface) neither add to the sum nor to the divisor.
    Vector2f sum(0, 0);
    uint32_t pointing = 0;
    for (uint32_t i = 0; i < gStaticTouchesCount; ++i)
    {
        const Touch& touch = gStaticTouches[i].touch;
        if (touch.type == kTouchRecordIndirect)
            continue;
        sum += touch.position;
        ++pointing;
    }
    if (pointing > 0)
    {
        const Vector2f mean = sum * (1.0f / static_cast<float>(pointing));
        input->SetMousePosition(mean);
        const Vector2f delta = mean - prevPos;
        input->SetMouseDelta(Vector4f(delta.x, delta.y, 0, 0));
        prevPos = mean;
    }
    SimulateInputEvents(display, pressed);
}

uint32_t GetInputEventFrame()
{
    return gEventFrame;
}

int GetOrientation()
{
    s_GeneratingOrientation = true;
    const int orientation = GetDisplayHost().GetContentOrientation();
    return orientation > 0 ? orientation : 1;
}

void ResetTouchInputForTests()
{
    iphone::ResetTouches();
    for (TouchSlot& entry : gStaticTouches)
        entry = TouchSlot();
    gEventFrame = 0;
    touchIgnore.clear();
    touchTransformToOrvaneCoords.clear();
    s_MultiTouchEnabled = true;
    s_GeneratingOrientation = false;
    prevTouchPointCount = 0;
    prevPos = Vector2f(0, 0);
    lastMouseB0 = lastMouseB1 = false;
}

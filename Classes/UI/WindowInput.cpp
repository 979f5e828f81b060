#include "Classes/UI/WindowInput.h"

#include "Classes/Orvane/DisplayManager.h"
#include "Classes/UI/OrvaneView.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/TextInput.h"
#include "Platform/GLES/GlesLayer.h"
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/UTF16String.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"

#include <memory>
#include <string>

namespace
{
// The platform's back key as a web view reports it.
constexpr int kWebViewBackKeyCode = 4;
// The mouse's finger from button down to button up.
TouchRef s_Finger;
// Mouse events held for the next frame, in order, and the scale they came with.
std::vector<WindowInputEvent> s_Held;
float s_HeldScale = 1.0f;

// With no on-screen keyboard up, the window's keys are the GUI's key events, as a desktop's
// keyboard gives them: each key by its code (the arrows, the editing and the function keys
// marked as function keys, Return with its line feed), then each typed character with no code.
// A field that holds the keyboard focus edits in place with them; with the keyboard up they are
// its alone, so nothing is typed twice.
constexpr int kGUIKeyDown = 4;
constexpr int kFunctionKeyModifier = 64;
constexpr int kReturnKey = 13;

bool IsFunctionKey(int keyCode)
{
    return keyCode == 8 || keyCode == 127 || (keyCode >= 273 && keyCode <= 296);
}

void QueueGUIKey(int keyCode, char16_t character, int modifiers)
{
    GUIEventManager* queue = GetGUIEventManagerPtr();
    if (queue == nullptr || HeadlessKeyboard::IsUp())
        return;
    InputEvent key;
    key.Init(0);
    key.type = kGUIKeyDown;
    key.keycode = static_cast<uint16_t>(keyCode);
    key.character = static_cast<uint16_t>(character);
    key.modifiers = modifiers;
    queue->QueueEvent(key);
}

void QueueGUIText(const std::string& text)
{
    const UTF16String units(text.c_str());
    for (int i = 0; i < units.length; ++i)
        QueueGUIKey(0, units.text[i], 0);
}

bool IsMouseEvent(const WindowInputEvent& event)
{
    return event.kind == WindowInputEvent::kMouseDown || event.kind == WindowInputEvent::kMouseMove ||
           event.kind == WindowInputEvent::kMouseUp;
}
} // namespace

void OrvaneForwardWindowInputEvent(const WindowInputEvent& event, float scale)
{
    const float s = scale > 0 ? scale : 1.0f;
    const TouchPoint point{event.x / s, event.y / s};
    switch (event.kind)
    {
    case WindowInputEvent::kMouseDown:
    {
        if (s_Finger)
            break;
        s_Finger = std::make_shared<TouchRecord>();
        s_Finger->view = GetEngineTouchView();
        s_Finger->type = kTouchRecordDirect;
        s_Finger->location = s_Finger->previousLocation = point;
        s_Finger->timestamp = GetTimeSinceStartup();
        s_Finger->phase = kTouchRecordBegan;
        const TouchSet set{s_Finger};
        OrvaneSendTouchesBegin(set, set);
        break;
    }
    case WindowInputEvent::kMouseMove:
    {
        if (!s_Finger)
            break;
        s_Finger->MoveTo(point, GetTimeSinceStartup(), kTouchRecordMoved);
        const TouchSet set{s_Finger};
        OrvaneSendTouchesMoved(set, set);
        break;
    }
    case WindowInputEvent::kMouseUp:
    {
        if (!s_Finger)
            break;
        s_Finger->MoveTo(point, GetTimeSinceStartup(), kTouchRecordEnded);
        const TouchSet set{s_Finger};
        s_Finger.reset();
        OrvaneSendTouchesEnded(set, set);
        break;
    }
    case WindowInputEvent::kText:
        QueueGUIText(event.text);
        HeadlessKeyboard::Type(event.text);
        break;
    case WindowInputEvent::kReturn:
        HeadlessKeyboard::PressReturn();
        break;
    case WindowInputEvent::kBackspace:
        HeadlessKeyboard::DeleteBackward();
        break;
    case WindowInputEvent::kEscape:
    {
        // A shown web view lies above the app and takes the back key itself, as the phone's
        // platform web view does: it hears key code 4, and the app no back key. An open
        // keyboard is still cancelled first.
        WebView::WebViewStandIn* view = HeadlessKeyboard::IsUp() ? nullptr : WebView::ShownView();
        if (view)
            view->SendKeyCode(kWebViewBackKeyCode);
        else
            OrvanePressBackKey();
        break;
    }
    case WindowInputEvent::kKeyDown:
        QueueGUIKey(event.key, event.key == kReturnKey ? u'\n' : u'\0',
                    event.modifiers | (IsFunctionKey(event.key) ? kFunctionKeyModifier : 0));
        OrvaneSetKeyState(event.key, 1);
        break;
    case WindowInputEvent::kKeyUp:
        OrvaneSetKeyState(event.key, 0);
        break;
    case WindowInputEvent::kClose:
        Application::Shared().PostEvent(ApplicationEvent::kTerminate);
        break;
    }
}

void OrvaneForwardWindowInputEvents(const std::vector<WindowInputEvent>& events, float scale)
{
    std::vector<WindowInputEvent> held;
    held.swap(s_Held);
    bool pressed = false;
    for (const WindowInputEvent& event : held)
    {
        if (pressed)
        {
            s_Held.push_back(event);
            continue;
        }
        OrvaneForwardWindowInputEvent(event, s_HeldScale);
        pressed = event.kind == WindowInputEvent::kMouseDown;
    }
    for (const WindowInputEvent& event : events)
    {
        if (pressed && IsMouseEvent(event))
        {
            s_Held.push_back(event);
            s_HeldScale = scale;
            continue;
        }
        OrvaneForwardWindowInputEvent(event, scale);
        pressed = pressed || event.kind == WindowInputEvent::kMouseDown;
    }
}

void OrvaneForwardWindowInput()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    GlesLayer* layer = main ? main->Layer() : nullptr;
    if (!layer || !layer->HasWindow())
        return;
    const float scale = main->View() ? main->View()->ContentScaleFactor() : 1.0f;
    OrvaneForwardWindowInputEvents(layer->TakeInput(), scale);
}

void ResetWindowInputForTests()
{
    s_Finger.reset();
    s_Held.clear();
}

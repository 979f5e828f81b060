/*
 * Keeps the list of displays that scripts see, and answers their size and resolution calls through
 * the screen manager and the display host. The list, the main display and the listeners live in
 * one state object created on first use. Members called on a display pass its native handle to
 * static functions, and Register exposes those same functions as internal calls. Replacing the
 * list and notifying listeners are separate steps, so the list has to be recreated before
 * FireDisplaysUpdated for listeners to see the new one.
 */
#include "scripting-api/Display.h"

#include "Platform/Application/Screen.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// The list holds at least one display and main is its first element. Code that replaces the list
// must set main again as well.
struct DisplayState
{
    std::vector<ScriptRef<Display>> displays{Scripting::New<Display>()};
    // Members are initialised in the order they are declared, so this must stay below displays.
    ScriptRef<Display> main = displays.front();
    struct Listener
    {
        Display::DisplaysUpdatedDelegate method;
        void* target;
        // Both parts must match, so one function registered for two targets makes two separate
        // subscriptions.
        bool operator==(const Listener&) const = default;
    };
    std::vector<Listener> listeners;
};
DisplayState& State()
{
    // Allocated once and not deleted, so no static destructor releases the script references while
    // the process exits.
    static DisplayState* s_State = new DisplayState();
    return *s_State;
}

ScreenManager::Resolution SystemResolution()
{
    // Without a screen manager the answer is a default-constructed resolution.
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetSystemResolution() : ScreenManager::Resolution();
}
} // namespace

std::vector<ScriptRef<Display>>& Display::displays()
{
    return State().displays;
}

Display& Display::get_main()
{
    // Refers to the object main holds now. RecreateDisplayList puts another object there, so a
    // caller that needs this one for longer should hold a ScriptRef to it.
    return *State().main;
}

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target)
{
    // Null methods are dropped here, which lets FireDisplaysUpdated call each entry without a
    // test. Duplicates are kept and are called once per registration.
    if (method != nullptr)
        State().listeners.push_back({method, target});
}

void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target)
{
    auto& listeners = State().listeners;
    // Searches from the back, so of several equal entries the one added last goes: A, B, A becomes
    // A, B. A pair that is not registered changes nothing.
    auto found = std::find(listeners.rbegin(), listeners.rend(), DisplayState::Listener{method, target});
    // The base of a reverse iterator lies one past its element, so it is advanced by one first to
    // make erase hit the element that was found.
    if (found != listeners.rend())
        listeners.erase(std::next(found).base());
}

void Display::RecreateDisplayList(std::span<const intptr_t> nativeDisplays)
{
    DisplayState& state = State();
    std::vector<ScriptRef<Display>> list;
    for (intptr_t native : nativeDisplays)
        list.push_back(Scripting::New<Display>(native));
    // An empty report still yields one display with handle 0, which keeps front() below valid.
    if (list.empty())
        list.push_back(Scripting::New<Display>());
    state.displays = std::move(list);
    state.main = state.displays.front();
}

void Display::RecreateDisplayList(MonoArray* nativeDisplays)
{
    // The data is about to be read as native handles, so the rank and element size must fit first.
    // On a mismatch the old list stays. An empty array of the right kind passes and gives the
    // default display.
    if (nativeDisplays == nullptr || nativeDisplays->rank != 1 || nativeDisplays->elementSize != sizeof(intptr_t))
    {
        ErrorString("Display.RecreateDisplayList expects an array of native display handles");
        return;
    }
    const auto* handles = reinterpret_cast<const intptr_t*>(nativeDisplays->data.get());
    RecreateDisplayList(std::span<const intptr_t>(handles, nativeDisplays->length));
}

void Display::FireDisplaysUpdated()
{
    // A listener may remove itself while it runs.
    const auto listeners = State().listeners;
    // The loop runs over a copy, so a listener removed by an earlier one is still called in this
    // round, and one added meanwhile waits for the next.
    for (const DisplayState::Listener& listener : listeners)
        listener.method(listener.target);
}

void Display::GetSystemExtImpl(intptr_t, int* width, int* height)
{
    // The handle is ignored, so each display reports the same size.
    const ScreenManager::Resolution resolution = SystemResolution();
    *width = resolution.width;
    *height = resolution.height;
}

void Display::GetRenderingExtImpl(intptr_t nativeDisplay, int* width, int* height)
{
    GetSystemExtImpl(nativeDisplay, width, height);
}

void Display::GetRenderingBuffersImpl(intptr_t, intptr_t* color, intptr_t* depth)
{
    *color = 0;
    *depth = 0;
}

void Display::SetRenderingResolutionImpl(intptr_t nativeDisplay, int width, int height)
{
    // Only the main screen takes requests here (the engine names it by its screen, scripts
    // that build a Display themselves by 0).
    const bool mainScreen = nativeDisplay == 0 || nativeDisplay == reinterpret_cast<intptr_t>(&Screen::Main());
    // Negative sizes are dropped before the cast, since -1 would turn into a huge unsigned width.
    // Zero is passed on. Requests for other displays are ignored silently.
    if (mainScreen && width >= 0 && height >= 0)
        GetDisplayHost().RequestRenderingResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
}

int Display::RelativeMouseAtImpl(int, int, int* rx, int* ry)
{
    *rx = 0;
    *ry = 0;
    return 0;
}

int Display::get_systemWidth() const
{
    int width = 0, height = 0;
    GetSystemExtImpl(m_NativeDisplay, &width, &height);
    return width;
}

int Display::get_systemHeight() const
{
    int width = 0, height = 0;
    GetSystemExtImpl(m_NativeDisplay, &width, &height);
    return height;
}

int Display::get_renderingWidth() const
{
    int width = 0, height = 0;
    GetRenderingExtImpl(m_NativeDisplay, &width, &height);
    return width;
}

int Display::get_renderingHeight() const
{
    int width = 0, height = 0;
    GetRenderingExtImpl(m_NativeDisplay, &width, &height);
    return height;
}

RenderBuffer Display::get_colorBuffer() const
{
    intptr_t color = 0, depth = 0;
    GetRenderingBuffersImpl(m_NativeDisplay, &color, &depth);
    // The handle is 0 here, so the render buffer is built around a null surface.
    return RenderBuffer::Of(nullptr, reinterpret_cast<const RenderSurfaceBase*>(color));
}

RenderBuffer Display::get_depthBuffer() const
{
    intptr_t color = 0, depth = 0;
    GetRenderingBuffersImpl(m_NativeDisplay, &color, &depth);
    return RenderBuffer::Of(nullptr, reinterpret_cast<const RenderSurfaceBase*>(depth));
}

void Display::SetRenderingResolution(int width, int height)
{
    SetRenderingResolutionImpl(m_NativeDisplay, width, height);
}

Vector3 Display::RelativeMouseAt(const Vector3& inputMouseCoordinates)
{
    int rx = 0, ry = 0;
    // The casts cut off the fraction, so 12.9 becomes 12. The returned display index travels in z.
    const int display = RelativeMouseAtImpl(static_cast<int>(inputMouseCoordinates.x),
                                            static_cast<int>(inputMouseCoordinates.y), &rx, &ry);
    return Vector3(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(display));
}

void Display::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // RecreateDisplayList is overloaded, so the cast picks the array form, the one whose argument
    // a managed caller can supply.
    ManagedClassBuilder(image, "OrvaneEngine", "Display")
        .Parent(mono_orvane_defaults().objectClass)
        .CppType<Display>()
        .Method<&FireDisplaysUpdated>("FireDisplaysUpdated", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC)
        .Method<static_cast<void (*)(MonoArray*)>(&RecreateDisplayList)>(
            "RecreateDisplayList", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
    InternalCallBinder<void>("OrvaneEngine.Display")
        .Static<&GetSystemExtImpl>("GetSystemExtImpl")
        .Static<&GetRenderingExtImpl>("GetRenderingExtImpl")
        .Static<&GetRenderingBuffersImpl>("GetRenderingBuffersImpl")
        .Static<&SetRenderingResolutionImpl>("SetRenderingResolutionImpl")
        .Static<&ActivateDisplayImpl>("ActivateDisplayImpl")
        .Static<&SetParamsImpl>("SetParamsImpl")
        .Static<&RelativeMouseAtImpl>("RelativeMouseAtImpl");
}

void Display::ResetForTests()
{
    DisplayState& state = State();
    // Brings the state back to what its initialisers give. Main is set again so that it does not
    // keep a display from the old list.
    state.displays = {Scripting::New<Display>()};
    state.main = state.displays.front();
    state.listeners.clear();
}
} // namespace OrvaneEngine

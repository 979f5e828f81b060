#include "scripting-api/Display.h"

#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
struct DisplayState
{
    std::vector<ScriptRef<Display>> displays{Scripting::New<Display>()};
    ScriptRef<Display> main = displays.front();
    struct Listener
    {
        Display::DisplaysUpdatedDelegate method;
        void* target;
        bool operator==(const Listener&) const = default;
    };
    std::vector<Listener> listeners;
};
DisplayState& State()
{
    static DisplayState* s_State = new DisplayState();
    return *s_State;
}

ScreenManager::Resolution SystemResolution()
{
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
    return *State().main;
}

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target)
{
    if (method != nullptr)
        State().listeners.push_back({method, target});
}

void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target)
{
    auto& listeners = State().listeners;
    auto found = std::find(listeners.rbegin(), listeners.rend(), DisplayState::Listener{method, target});
    if (found != listeners.rend())
        listeners.erase(std::next(found).base());
}

void Display::RecreateDisplayList(std::span<const intptr_t> nativeDisplays)
{
    DisplayState& state = State();
    std::vector<ScriptRef<Display>> list;
    for (intptr_t native : nativeDisplays)
        list.push_back(Scripting::New<Display>(native));
    if (list.empty())
        list.push_back(Scripting::New<Display>());
    state.displays = std::move(list);
    state.main = state.displays.front();
}

void Display::FireDisplaysUpdated()
{
    // A listener may remove itself while it runs.
    const auto listeners = State().listeners;
    for (const DisplayState::Listener& listener : listeners)
        listener.method(listener.target);
}

int Display::get_systemWidth() const
{
    return SystemResolution().width;
}

int Display::get_systemHeight() const
{
    return SystemResolution().height;
}

int Display::get_renderingWidth() const
{
    return get_systemWidth();
}

int Display::get_renderingHeight() const
{
    return get_systemHeight();
}

void Display::SetRenderingResolution(int width, int height)
{
    if (m_NativeDisplay == 0 && width >= 0 && height >= 0)
        OrvaneRequestRenderingResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
}

Vector3 Display::RelativeMouseAt(const Vector3&)
{
    return Vector3(0.0f, 0.0f, 0.0f);
}

void Display::ResetForTests()
{
    DisplayState& state = State();
    state.displays = {Scripting::New<Display>()};
    state.main = state.displays.front();
    state.listeners.clear();
}
} // namespace OrvaneEngine

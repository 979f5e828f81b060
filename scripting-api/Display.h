#pragma once
// Display: the displays the player renders to. This platform has one, the main screen, whose
// system and rendering sizes are the screen manager's; the engine replaces the list when the
// shell reports displays and then raises onDisplaysUpdated.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/RenderBuffer.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OrvaneEngine
{
class Display : public MonoObject
{
public:
    Display() = default;
    explicit Display(intptr_t nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

    // The current list and its first element.
    static std::vector<ScriptRef<Display>>& displays();
    static Display& get_main();

    using DisplaysUpdatedDelegate = void (*)(void* target);
    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate method, void* target);
    // Called by the engine; the array form is the script method it invokes.
    static void RecreateDisplayList(std::span<const intptr_t> nativeDisplays);
    static void RecreateDisplayList(MonoArray* nativeDisplays);
    static void FireDisplaysUpdated();

    int get_systemWidth() const;
    int get_systemHeight() const;
    // The same as the system size on this platform.
    int get_renderingWidth() const;
    int get_renderingHeight() const;
    // The display surface's buffers; none until display surfaces exist (native buffer 0).
    RenderBuffer get_colorBuffer() const;
    RenderBuffer get_depthBuffer() const;
    void SetRenderingResolution(int width, int height);
    void Activate() { Activate(0, 0, 60); }
    void Activate(int width, int height, int refreshRate)
    {
        ActivateDisplayImpl(m_NativeDisplay, width, height, refreshRate);
    }
    void SetParams(int width, int height, int x, int y) { SetParamsImpl(m_NativeDisplay, width, height, x, y); }
    // (x, y, display index) of a screen point; always (0, 0) on display 0 here.
    static Vector3 RelativeMouseAt(const Vector3& inputMouseCoordinates);

    // The internal calls, by native display.
    static void GetSystemExtImpl(intptr_t nativeDisplay, int* width, int* height);
    static void GetRenderingExtImpl(intptr_t nativeDisplay, int* width, int* height);
    static void GetRenderingBuffersImpl(intptr_t nativeDisplay, intptr_t* color, intptr_t* depth);
    static void SetRenderingResolutionImpl(intptr_t nativeDisplay, int width, int height);
    static void ActivateDisplayImpl(intptr_t, int, int, int) {}
    static void SetParamsImpl(intptr_t, int, int, int, int) {}
    // The display index; the point relative to it in rx, ry.
    static int RelativeMouseAtImpl(int x, int y, int* rx, int* ry);
    // The internal calls "OrvaneEngine.Display::<member>" and the engine's FireDisplaysUpdated.
    static void Register();

    intptr_t m_NativeDisplay = 0;

    static void ResetForTests();
};
} // namespace OrvaneEngine

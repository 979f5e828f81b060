#pragma once
// Canvas: the script face of the component that roots a tree of UI elements, so far what the
// UI's update cycle and scaler use. It keeps its render mode, scale factor and reference
// pixels per unit itself; a nested canvas reads and writes its root's. A root overlay canvas
// covers the screen: its rectangle is the screen size divided by the scale factor, scaled by
// it. willRenderCanvases is raised once per rendered frame before the canvases draw
// (SendWillRenderCanvases, which the engine's canvas manager calls by name), after the
// overlay canvases have followed the screen.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace OrvaneEngine
{
class Canvas : public MonoBehaviour
{
public:
    enum RenderMode : int
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2,
    };

    int get_renderMode() const;
    void set_renderMode(int value);
    bool get_isRootCanvas() const;
    // Nested canvases forward to their root; values below 0.0001 store 0.0001, and a change
    // sends "OnRectTransformDimensionsChange" down the root's tree.
    float get_scaleFactor() const;
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit() const;
    void set_referencePixelsPerUnit(float value);
    // The canvas above this one whose object is active and which is enabled; this one when none.
    Canvas& RootCanvas();
    const Canvas& RootCanvas() const;

    // ---- willRenderCanvases: parameterless listeners, each its method and target ----
    using WillRenderCanvases = void (*)(void* target);
    static void add_willRenderCanvases(WillRenderCanvases method, void* target);
    static void remove_willRenderCanvases(WillRenderCanvases method, void* target);
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    void OnEnable();
    void OnDisable();
    // A root overlay canvas takes the screen's size and its scale factor.
    void UpdateCanvasRectTransform();

    static MonoClass* Register();
    static void ResetForTests();

private:
    Canvas* ParentCanvas() const;
    void SendDimensionsChange();

    int m_RenderMode = ScreenSpaceOverlay;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
};
} // namespace OrvaneEngine

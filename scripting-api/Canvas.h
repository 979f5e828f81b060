#pragma once
// Canvas: the script face of the engine's UI::Canvas on the same object, so far what the UI's
// update cycle and scaler use. Render mode, scale factor, reference pixels per unit and the
// root question are read and written through the engine canvas, which forwards a nested
// canvas to its root and makes a root screen canvas follow the screen. The engine canvas is
// added with the script one when the object lacks it, and is enabled with it.
// willRenderCanvases is raised once per rendered frame before the canvases draw
// (SendWillRenderCanvases, which the engine's canvas manager calls by name).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Rect.h"

#include <string>

namespace UI
{
class Canvas;
}

namespace OrvaneEngine
{
class Material;
class CameraRef;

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
    // The script canvas of the engine canvas's root; this one when it has no engine canvas.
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
    // The engine canvas this one fronts; null before the first enable or once it is gone.
    ::UI::Canvas* Native() const;

    // The one material UI graphics draw with unless given another; its shader declares the UI
    // shader's properties.
    static Material* GetDefaultCanvasMaterial();
    // Through the engine canvas: a nested canvas snaps as its root does unless it overrides.
    bool get_pixelPerfect() const;
    void set_pixelPerfect(bool value);
    bool get_overrideSorting() const;
    void set_overrideSorting(bool value);
    // Null without an engine canvas or a camera.
    CameraRef get_worldCamera() const;
    void set_worldCamera(const CameraRef& value);
    // The sorting root's order and layer: what comparisons between canvases use.
    int get_sortingOrder() const;
    void set_sortingOrder(int value);
    int get_sortingLayerID() const;
    void set_sortingLayerID(int value);
    int get_renderOrder() const;
    // The canvas's rectangle on its target in pixels; empty without an engine canvas.
    Rect get_pixelRect() const;
    bool get_overridePixelPerfect() const;
    void set_overridePixelPerfect(bool value);
    float get_planeDistance() const;
    void set_planeDistance(float value);
    int get_targetDisplay() const;
    void set_targetDisplay(int value);
    int get_sortingGridNormalizedSize() const;
    void set_sortingGridNormalizedSize(int value);
    // The 16-bit sorting layer value cached for the layer ID.
    int get_cachedSortingLayerValue() const;
    std::string get_sortingLayerName() const;
    void set_sortingLayerName(const std::string& value);
    // There is no text material of its own: the default canvas material.
    static Material* GetDefaultCanvasTextMaterial() { return GetDefaultCanvasMaterial(); }

    static MonoClass* Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine

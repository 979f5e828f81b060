#pragma once
// The registry of the canvases drawn or sorted on their own (root canvases and nested ones
// with override sorting) in render order, the per-canvas sets of renderers waiting for a
// sync, and the frame hooks the player loop calls.
#include <cstddef>
#include <map>
#include <set>
#include <vector>

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    using CanvasList = std::vector<Canvas*>;

    // ---- Canvas list ----
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    void SortList();
    int GetRenderOrder(const Canvas* canvas) const;
    void MarkAllCanvasesDirty();
    const CanvasList& GetCanvases() const { return m_Canvases; }

    // ---- Dirty renderers ----
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveAllDirtyRenderers(Canvas* canvas);
    void UpdateDirtyRenderers(Canvas* canvas);
    size_t GetDirtyRendererCount(Canvas* canvas) const;

    // ---- Frame hooks ----
    void UpdateCanvasRectTransforms();
    void AlignCanvasRectTransformsWithCamera();
    void WillRenderCanvases();
    void EmitWorldGeometry();
    void EmitScreenSpaceCameraGeometry();
    void RenderOverlays(int display);
    void EmitGeometryForCamera(Camera& camera);
    static void EmitDataForCamera(Camera& camera);

private:
    CanvasList m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager& GetCanvasManager();
CanvasManager* GetCanvasManagerPtr();
// a goes before b: same mode, and farther (camera) or lower order (overlay).
bool CompareFunc(const Canvas* a, const Canvas* b);
// Tests only, before objects are deleted without their destruction protocol: every canvas
// finishes its batches, lets go of its renderers' handles and leaves the manager, and every
// renderer forgets its canvas.
void ReleaseAllCanvasesForTests();
// The global "orvane_GUIZTestMode" of the shared pass context.
void SetGUIZTestMode(float mode);
} // namespace UI

// Registers the UI classes with their class hooks.
void RegisterModule_UI();
void RegisterUIClasses();

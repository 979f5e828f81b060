/*
 * Declares a UI canvas whose inline getters answer from one of three places: its own field, the
 * root canvas or the sorting root. The difference matters on a nested canvas, where a root-level
 * getter ignores the canvas's own copy of the setting. Changes are recorded as dirty bits in the
 * instruction data, which the canvas holds by value beside its batches. Parent and nested canvases
 * are linked by raw pointers that own nothing, so a link has to be dropped before the canvas it
 * points to goes away.
 */
#pragma once
// Canvas: the component that roots a tree of UI elements. It collects its renderers into one
// instruction list, turns the list into buffers and batches on the job system, and draws them
// on top of everything (overlay) or hands them to cameras (camera and world space). A nested
// canvas sits in its parent's list as one placeholder and inherits modes, camera, display and
// pixel snapping from the root; with override sorting it sorts on its own.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SaturatingCast.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIBatches.h"

#include <cstdint>
#include <vector>

class Camera;
class Transform;

namespace UI
{
class RectTransform;

class Canvas : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Canvas, Behaviour, 223, "Canvas")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Modes are passed and stored as plain int, so the type alone does not keep a value within 0
    // to 2.
    enum RenderMode : int
    {
        kRenderOverlay = 0,
        kRenderCamera = 1,
        kRenderWorldSpace = 2,
    };

    Canvas(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Canvas() override;

    // ---- Life cycle ----
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void UnloadFromGfxDevice();

    // ---- Hierarchy-derived settings ----
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    // A null parent pointer is the whole test, so the answer holds only once m_ParentCanvas
    // reflects the current hierarchy.
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    int GetRenderMode() const;
    // This canvas's stored mode, which can differ from the effective one while the canvas is
    // nested.
    int GetOwnRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    Rectf GetPixelRect() const;
    // Read from the root: with 2 on the root and 1 in a nested canvas's own field, the nested
    // canvas reports 2.
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    int GetRenderOrder() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    // This canvas's own value, even when another canvas decides its sorting. With 5 here and 2 on
    // the sorting root, this returns 5 and GetSortingRootOrder returns 2.
    int GetSortingOrder() const { return m_SortingOrder; }
    // The order every comparison uses: the sorting root's.
    int GetSortingRootOrder() const { return GetSortingRoot().m_SortingOrder; }
    void SetSortingOrder(int order);
    int GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    void SetTargetDisplay(int display);
    // An int view of a float setting. A float may lie outside the int range, where a plain cast is
    // undefined, hence the SaturatingInt call. Large ints lose precision on the way in: 16777217
    // is stored as 16777216.
    int GetSortingGridNormalizedSize() const { return SaturatingInt(GetSortingBucketNormalizedSize()); }
    void SetSortingGridNormalizedSize(int value) { SetSortingBucketNormalizedSize(static_cast<float>(value)); }
    float GetSortingBucketNormalizedSize() const;
    void SetSortingBucketNormalizedSize(float value);
    int GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    void SetSortingLayerID(int id);
    // Reads this canvas's own cache, whereas GetSortingLayerID asks the sorting root, so
    // refreshing one canvas's cache does not update another's.
    int GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    float GetNestedOrder() const { return m_NestedOrder; }
    // A plain store that sets no dirty bit; a caller that needs the order rebuilt has to mark it
    // separately.
    void SetNestedOrder(float order) { m_NestedOrder = order; }

    Matrix4x4f GetRootLocalToWorldMatrix() const;
    Matrix4x4f GetRootWorldToLocalMatrix() const;
    float CalculateCanvasAlpha() const;

    // ---- Nested canvases ----
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    void AddNestedCanvas(Canvas* canvas);
    void RemoveNestedCanvas(Canvas* canvas);
    void MarkAllNestedCanvasesDirty();

    // ---- Hierarchy and transform reactions ----
    void SyncTransformParent();
    void CanvasHierarchyChanged();
    void OnTransformChanged(int mask);
    void UpdateCanvasRectTransform(bool align);
    void AlignCanvasRectTransformWithCamera();
    void SetRectTransformDirty() { m_RectTransformDirty = true; }

    // ---- Instruction list and batches ----
    CanvasData& GetCanvasData() { return m_CanvasData; }
    Batches& GetBatches() { return m_Batches; }
    void MarkDirty(uint16_t mask) { m_CanvasData.MarkDirty(mask); }
    // Sets both bits in one call (4 | 2 = 6); bits that were already set stay set.
    void MarkOrderAndGeometryDirty() { m_CanvasData.MarkDirty(kCanvasOrderDirty | kCanvasGeometryDirty); }
    // Stores a snapshot of the matrix, which goes stale when the root moves and stays so until
    // this is called again.
    void RefreshRootWorldToLocal() { m_CanvasData.rootWorldToLocal = GetRootWorldToLocalMatrix(); }
    bool GetBoundsDirty() const { return m_BoundsDirty; }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

    // ---- Per frame ----
    void UpdateBatchOrder();
    void UpdateEventIndexes();
    void UpdateBatches(bool force);
    int CalculateMinBucketSize() const;
    void RenderOverlays();
    void SetupOverlayMatrices();
    Matrix4x4f GetProjectionMatrix();
    void DrawRawMesh(const Batch& batch, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer);
    // sortIndex is a reference, so one running index can continue across several canvases, while
    // DrawIntermediateRenderer takes its index by value. Being 16 bits wide, it wraps to 0 after
    // 65535.
    void EmitWorldGeometry(Camera* camera, uint16_t& sortIndex, bool force);
    void DrawIntermediateRenderer(const Batch& batch, const Matrix4x4f& matrix, int layer, Camera& camera,
                                  uint16_t sortIndex);
    MinMaxAABB EncapsulateChildrenMeshBounds();

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    RectTransform* GetRectTransform() const;
    void SetBoundsDirtyUpChain();
    // The counter is passed by reference so that one numbering can run on through a whole subtree
    // instead of restarting at each call.
    void AddRenderersToCanvas(Transform& transform, int& counter);
    void UpdateEventIndexesRecursive(int& counter);
    // Takes the change mask by reference, so the caller can see bits altered here; the public
    // overload has no mask to hand back.
    void AlignCanvasRectTransformWithCamera(int& mask);
    void RefreshCachedSortingLayerValue();
    void BroadcastDown(const MessageIdentifier& message);

    int m_RenderMode;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection;
    CanvasData m_CanvasData;
    // Members are destroyed in reverse order, so this goes before m_CanvasData, whose destructor
    // waits through its batches pointer if a generation is still in flight. Any generation using
    // these batches must therefore have ended before the canvas's members are destroyed.
    Batches m_Batches;
    Canvas* m_ParentCanvas;
    float m_NestedOrder;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    int m_SortingLayerID;
    // Holds -32768 to 32767, although the setter and getters use int.
    int16_t m_SortingOrder;
    // Holds -128 to 127, narrower than the int in SetTargetDisplay.
    int8_t m_TargetDisplay;
    bool m_OverrideSorting;
    MinMaxAABB m_ChildrenMeshBounds;
    bool m_BoundsDirty;
    bool m_RectTransformDirty;
    float m_SortingBucketNormalizedSize;
    int16_t m_CachedSortingLayerValue;
    std::vector<Canvas*> m_NestedCanvases;
    IntermediateUsers m_IntermediateUsers;
};

// The one default material of the UI, created on first use.
Orvane::Material* GetDefaultUIMaterial();
// Tests only: forgets the default material (the object itself dies with the test's objects).
void ResetDefaultUIMaterialForTests();
// To serve as a std::sort predicate, this must return false for two canvases that rank equal.
bool CompareCanvasDepth(const Canvas* a, const Canvas* b);
} // namespace UI

void RegisterClass_Canvas();

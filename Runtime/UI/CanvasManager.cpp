/*
 * Keeps the canvases in render order and drives them through the frame. InitializeCanvasManager
 * creates the manager and points the player loop's hooks at small functions that forward to it.
 * WillRenderCanvases runs the script event and then updates the batches, and the emit and overlay
 * methods walk the same list to draw. Renderers are queued under their canvas with
 * AddDirtyRenderer, and UpdateDirtyRenderers drains that set by calling SyncDirtyElements on its
 * members. Class and module registration stands at the end.
 */
#include "Runtime/UI/CanvasManager.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace UI
{
namespace
{
// Null before InitializeCanvasManager and after CleanupCanvasManager; the hooks below test it and
// then do nothing.
std::unique_ptr<CanvasManager> gCanvasManager;

void CanvasHookUpdateRectTransforms()
{
    if (gCanvasManager)
        gCanvasManager->UpdateCanvasRectTransforms();
}

void CanvasHookAlign()
{
    if (gCanvasManager)
        gCanvasManager->AlignCanvasRectTransformsWithCamera();
}

void CanvasHookWillRender()
{
    if (gCanvasManager)
        gCanvasManager->WillRenderCanvases();
}

void CanvasHookEmitWorld()
{
    if (gCanvasManager)
        gCanvasManager->EmitWorldGeometry();
}

void CanvasHookEmitCamera()
{
    if (gCanvasManager)
        gCanvasManager->EmitScreenSpaceCameraGeometry();
}

void CanvasHookRenderOverlays(int display)
{
    if (gCanvasManager)
        gCanvasManager->RenderOverlays(display);
}

// The managed will-render event; skipped while the script class is not there.
void InvokeSendWillRenderCanvases()
{
    ScriptingClassPtr klass = scripting_class_from_fullname("OrvaneEngine.dll", "OrvaneEngine", "Canvas");
    if (klass == nullptr)
        return;
    // The lookup asks for a method without parameters; if there is none, the event is skipped and
    // the batches still update.
    ScriptingMethodMono method = scripting_class_get_method_from_name(klass, "SendWillRenderCanvases", 0);
    if (method.IsNull())
        return;
    // A raised exception ends the event, is logged as every script exception is, and the
    // canvases still update and draw.
    ScriptingInvocationNoArgs invocation(method);
    invocation.Invoke();
}
} // namespace

void InitializeCanvasManager()
{
    // Created before the hooks are set, so a hook finds a manager from its first call.
    gCanvasManager = std::make_unique<CanvasManager>();
    gPlayerLoopCallbacks.PreInputHook = &CanvasHookUpdateRectTransforms;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &CanvasHookAlign;
    gPlayerLoopCallbacks.WillRenderCanvases = &CanvasHookWillRender;
    gPlayerLoopCallbacks.PreMainThreadJobHook = &CanvasHookEmitWorld;
    gPlayerLoopCallbacks.PreRenderHook = &CanvasHookEmitCamera;
    gPlayerLoopCallbacks.PostCameraRenderHook = &CanvasHookRenderOverlays;
    GlobalCallbacks::Get().beforeStandaloneRender.Register(&CanvasManager::EmitDataForCamera);
}

void CleanupCanvasManager()
{
    // The hooks are taken away before the manager is destroyed, the reverse of the set-up order,
    // so the player loop no longer calls in when the manager goes.
    GlobalCallbacks::Get().beforeStandaloneRender.Unregister(&CanvasManager::EmitDataForCamera);
    gPlayerLoopCallbacks.PreInputHook = nullptr;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = nullptr;
    gPlayerLoopCallbacks.WillRenderCanvases = nullptr;
    gPlayerLoopCallbacks.PreMainThreadJobHook = nullptr;
    gPlayerLoopCallbacks.PreRenderHook = nullptr;
    gPlayerLoopCallbacks.PostCameraRenderHook = nullptr;
    gCanvasManager.reset();
}

void ReleaseAllCanvasesForTests()
{
    dynamic_array<Object*> canvases(kMemTempAlloc);
    Object::FindObjectsOfType(Canvas::kClassID, canvases, false);
    for (Object* object : canvases)
    {
        auto* canvas = static_cast<Canvas*>(object);
        // Batch generation has to finish before the canvas data is cleared, as the data must not
        // change under a running generation.
        WaitOnBatchGeneration(canvas->GetBatches());
        ClearCanvasData(canvas->GetCanvasData());
    }
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->SetEnabled(false);
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(CanvasRenderer::kClassID, renderers, false);
    // SetParentCanvas also takes the renderer out of the old canvas's dirty set, so no set keeps a
    // pointer to a renderer about to be deleted.
    for (Object* object : renderers)
        static_cast<CanvasRenderer*>(object)->SetParentCanvas(nullptr);
}

CanvasManager& GetCanvasManager()
{
    // Needs a live manager: code that can run before set-up or after clean-up asks
    // GetCanvasManagerPtr first.
    return *gCanvasManager;
}

CanvasManager* GetCanvasManagerPtr()
{
    return gCanvasManager.get();
}

void SetGUIZTestMode(float mode)
{
    GetDefaultPassContext().properties.SetFloat(Prismel::FastPropertyName("orvane_GUIZTestMode"), mode);
}

// Gives no order across modes or between world space canvases: the answer is false both ways.
// Camera canvases at plane distances 100 and 10 come in that order, far before near; overlays with
// orders 0 and 3 come in ascending order.
bool CompareFunc(const Canvas* a, const Canvas* b)
{
    const int mode = a->GetRenderMode();
    if (mode != b->GetRenderMode())
        return false;
    if (mode == Canvas::kRenderCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (mode == Canvas::kRenderOverlay)
        return a->GetSortingRootOrder() < b->GetSortingRootOrder();
    return false;
}

// ---- Canvas list ----

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas->GetRenderMode() == Canvas::kRenderOverlay)
    {
        const int order = canvas->GetSortingRootOrder();
        // Goes in before the first canvas with a greater order, so equal orders keep the order in
        // which they were added: with overlays of orders 0, 2 and 5 in the list, a new 2 lands
        // between the old 2 and the 5.
        auto it = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [order](const Canvas* c) { return c->GetSortingRootOrder() > order; });
        m_Canvases.insert(it, canvas);
        return;
    }
    // Camera canvases are appended without a look at their plane distance; SortList brings them
    // into order.
    m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (it != m_Canvases.end())
        m_Canvases.erase(it);
    // Runs even if the canvas was not in the list, so the map keeps no key for a canvas that has
    // gone.
    RemoveAllDirtyRenderers(canvas);
}

void CanvasManager::SortList()
{
    // The comparison orders canvases only within a mode, which is no strict weak order over
    // the whole list: sort each mode among the positions its canvases hold, stably; world
    // space canvases keep their places.
    for (int mode : {Canvas::kRenderOverlay, Canvas::kRenderCamera})
    {
        // Example: overlay order 5, world space, overlay order 1 gives positions 0 and 2; the
        // sorted members are written back there as 1 and 5, and the world space canvas stays at
        // index 1.
        std::vector<size_t> positions;
        std::vector<Canvas*> members;
        for (size_t i = 0; i < m_Canvases.size(); ++i)
        {
            if (m_Canvases[i]->GetRenderMode() != mode)
                continue;
            positions.push_back(i);
            members.push_back(m_Canvases[i]);
        }
        std::stable_sort(members.begin(), members.end(), &CompareFunc);
        for (size_t k = 0; k < positions.size(); ++k)
            m_Canvases[positions[k]] = members[k];
    }
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    // A canvas that is not in the list gets the list's size, one past the last valid index.
    return static_cast<int>(it - m_Canvases.begin());
}

void CanvasManager::MarkAllCanvasesDirty()
{
    for (Canvas* canvas : m_Canvases)
    {
        canvas->MarkDirty(kCanvasOrderDirty);
        canvas->MarkAllNestedCanvasesDirty();
    }
}

// ---- Dirty renderers ----

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    // A canvas without a game object or with an inactive one queues nothing; the renderer's dirty
    // bits stay set, because RequestSync stores them before calling here.
    if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObject().IsActive())
        return;
    // operator[] makes the set on first use, and the set holds a renderer once however many
    // changes it reports before the next sync.
    m_DirtyRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(canvas);
    if (it != m_DirtyRenderers.end())
        it->second.erase(renderer);
}

void CanvasManager::RemoveAllDirtyRenderers(Canvas* canvas)
{
    if (canvas != nullptr)
        m_DirtyRenderers.erase(canvas);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // A sync never adds to the set it is walking: it only writes instructions.
    std::set<CanvasRenderer*> renderers;
    // After the swap the map's set is empty, so a renderer dirtied later queues afresh. A renderer
    // whose sync returns early is gone from the set too and waits for its next request.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyElements();
}

size_t CanvasManager::GetDirtyRendererCount(Canvas* canvas) const
{
    // Uses find, since operator[] would add an entry and cannot run in a const method.
    auto it = m_DirtyRenderers.find(canvas);
    return it == m_DirtyRenderers.end() ? 0 : it->second.size();
}

// ---- Frame hooks ----

namespace
{
// Runs step once on every canvas of the list, in list order. A step sends messages to scripts
// (a rect transform's changed dimensions), which may enable or disable canvases and so shift
// the list under the walk: a walk by index would then pass over a canvas or run it twice. Until
// the list first changes, the canvases done are exactly those before the cursor; after that the
// walk looks again from the start for canvases not done yet (by instance ID, which no other
// canvas takes over), so those added meanwhile are done too and those removed are not.
template<typename Step>
void ForEachCanvasOnce(const CanvasManager::CanvasList& canvases, Step step)
{
    dynamic_array<int> done(kMemTempAlloc);
    bool changed = false;
    size_t i = 0;
    while (i < canvases.size())
    {
        Canvas* canvas = canvases[i];
        // Read before the step, because a step may lead to the canvas being destroyed; afterwards
        // the pointer is compared but not followed.
        const int id = canvas->GetInstanceID();
        if (changed && std::find(done.begin(), done.end(), id) != done.end())
        {
            ++i;
            continue;
        }
        // Noted before the step runs, so a canvas moved by its own step is not run again.
        done.push_back(id);
        step(*canvas);
        // Example: in A, B, C the step on B removes A. Index 1 now holds C, not B, so the walk
        // restarts, passes over B by its ID and runs C.
        if (i < canvases.size() && canvases[i] == canvas)
        {
            ++i;
            continue;
        }
        changed = true;
        i = 0;
    }
}
} // namespace

void CanvasManager::UpdateCanvasRectTransforms()
{
    ForEachCanvasOnce(m_Canvases, [](Canvas& canvas) { canvas.UpdateCanvasRectTransform(false); });
}

void CanvasManager::AlignCanvasRectTransformsWithCamera()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kRenderCamera)
            m_Canvases[i]->AlignCanvasRectTransformWithCamera();
}

void CanvasManager::WillRenderCanvases()
{
    // The script event comes first, so what scripts change in it is in the batches updated next,
    // and any change to the list is over before the walk starts.
    InvokeSendWillRenderCanvases();
    ForEachCanvasOnce(m_Canvases, [](Canvas& canvas) { canvas.UpdateBatches(false); });
}

void CanvasManager::EmitWorldGeometry()
{
    SetGUIZTestMode(4);
    uint16_t sortIndex = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas* canvas = m_Canvases[i];
        if (canvas->GetRenderMode() != Canvas::kRenderWorldSpace)
            continue;
        const RenderManager::CameraList cameras = GetRenderManager().GetOnscreenCameras();
        // A camera reference that no longer resolves converts to null and is passed over.
        for (const PPtr<Camera>& entry : cameras)
            if (Camera* camera = entry)
                canvas->EmitWorldGeometry(camera, sortIndex, false);
    }
}

void CanvasManager::EmitScreenSpaceCameraGeometry()
{
    SetGUIZTestMode(4);
    uint16_t sortIndex = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas* canvas = m_Canvases[i];
        // Unlike the world space pass, this uses one camera per canvas. It comes from the root
        // canvas, so a nested canvas in the list draws with its root's camera.
        if (canvas->GetRenderMode() == Canvas::kRenderCamera)
            canvas->EmitWorldGeometry(canvas->GetRootCanvas().GetCamera(), sortIndex, false);
    }
}

void CanvasManager::EmitGeometryForCamera(Camera& camera)
{
    SetGUIZTestMode(4);
    uint16_t sortIndex = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas* canvas = m_Canvases[i];
        // Draws for one camera: world space canvases go in whichever camera it is, camera canvases
        // only if their root uses it, overlays not at all.
        const int mode = canvas->GetRenderMode();
        if (mode == Canvas::kRenderWorldSpace ||
            (mode == Canvas::kRenderCamera && canvas->GetRootCanvas().GetCamera() == &camera))
            canvas->EmitWorldGeometry(&camera, sortIndex, true);
    }
}

void CanvasManager::EmitDataForCamera(Camera& camera)
{
    // The callback carries no instance, so it reaches the manager through the global and does
    // nothing when there is none.
    if (gCanvasManager)
        gCanvasManager->EmitGeometryForCamera(camera);
}

void CanvasManager::RenderOverlays(int display)
{
    GfxDevice& device = GetGfxDevice();
    ScreenManager& screen = GetScreenManager();
    RectInt viewport = RectfToRectInt(
        Rectf(0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight())));
    ApplyViewportOffsetIfNeeded(device, viewport);
    device.SetViewport(viewport);
    // An empty viewport would divide by zero below, so the old screen parameters stay. At 800 by
    // 600 they become 800, 600, 1.00125 and about 1.00167.
    if (viewport.width > 0 && viewport.height > 0)
    {
        const float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
        device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams) =
            Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h);
    }
    // The property is shared through the pass context, so the overlay pass sets its own 8 over the
    // 4 left by the geometry passes.
    SetGUIZTestMode(8);
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas* canvas = m_Canvases[i];
        if (canvas->GetTargetDisplay() == display && canvas->GetRenderMode() == Canvas::kRenderOverlay)
            canvas->RenderOverlays();
    }
}
} // namespace UI

void RegisterClass_Material();

void RegisterUIClasses()
{
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_Canvas();
}

namespace
{
void RegisterUIModuleClasses(ClassRegistrationContext&)
{
    // The renderers draw with materials; nothing else in the player makes them yet.
    RegisterClass_Material();
    RegisterUIClasses();
}

void RegisterUIModuleICalls() {}
} // namespace

void RegisterModule_UI()
{
    ModuleManager::Get().RegisterModule(&RegisterUIModuleClasses, &RegisterUIModuleICalls, nullptr, nullptr);
}

#include "scripting-api/UI/GraphicRaycaster.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/PhysicsQueries.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Screen.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/GraphicRegistry.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

namespace OrvaneEngine::UI
{
using EventSystems::PointerEventData;
using EventSystems::RaycastResult;

namespace
{
// Kept empty between calls; the static test is not re-entrant. The graphics are held counted:
// the filters asked after a graphic was taken are scripts, which may destroy it at once.
std::vector<ScriptRef<Graphic>>& SortedGraphics()
{
    static std::vector<ScriptRef<Graphic>> s_SortedGraphics;
    return s_SortedGraphics;
}

TransformRef TransformOfCamera(const CameraRef& camera)
{
    return TransformRef(camera.get_transform());
}
} // namespace

Canvas* GraphicRaycaster::canvas()
{
    if (m_Canvas == nullptr || NativeOf(m_Canvas.Get()) == nullptr)
    {
        Orvane::GameObject* go = GameObjectOf(this);
        m_Canvas = go != nullptr ? GetComponent<Canvas>(*go) : nullptr;
    }
    return m_Canvas.Get();
}

int GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* c = canvas();
    if (c != nullptr && c->get_renderMode() == Canvas::ScreenSpaceOverlay)
        return c->get_sortingOrder();
    return INT_MIN;
}

int GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* c = canvas();
    if (c != nullptr && c->get_renderMode() == Canvas::ScreenSpaceOverlay)
        return c->get_renderOrder();
    return INT_MIN;
}

CameraRef GraphicRaycaster::get_eventCamera()
{
    Canvas* c = canvas();
    if (c == nullptr)
        return CameraRef();
    const int mode = c->get_renderMode();
    const CameraRef worldCamera = c->get_worldCamera();
    if (mode == Canvas::ScreenSpaceOverlay || (mode == Canvas::ScreenSpaceCamera && !worldCamera))
        return CameraRef();
    return worldCamera ? worldCamera : CameraRef::get_main();
}

void GraphicRaycaster::Raycast(Canvas* canvas, const CameraRef& eventCamera, const Vector2& pointerPosition,
                               std::vector<Graphic*>& results)
{
    std::vector<ScriptRef<Graphic>>& sorted = SortedGraphics();
    const MonoObject* camera = eventCamera ? eventCamera.GetWrapper() : nullptr;
    // The filters asked are scripts: they may destroy graphics, take them off the canvas or bring
    // others on, and the registry fills a place left with its last graphic. The walk goes over the
    // canvas's graphics as they were when it began, held counted, and skips those destroyed since.
    PooledList<ScriptRef<Graphic>> graphics;
    const std::vector<Graphic*>& registered = GraphicRegistry::GetGraphicsForCanvas(canvas);
    graphics->assign(registered.begin(), registered.end());
    for (const ScriptRef<Graphic>& held : *graphics)
    {
        Graphic* graphic = held.Get();
        if (NativeOf(graphic) == nullptr || graphic->get_depth() == -1 || !graphic->get_raycastTarget() ||
            !RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, camera))
            continue;
        if (graphic->Raycast(pointerPosition, camera))
            sorted.push_back(held);
    }
    // A graphic taken earlier that a later filter destroyed is no longer hit.
    std::erase_if(sorted, [](const ScriptRef<Graphic>& held) { return NativeOf(held.Get()) == nullptr; });
    // Depth is a plain integer key, so a stable sort keeps the registry's order among equals.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScriptRef<Graphic>& a, const ScriptRef<Graphic>& b)
                     { return b->get_depth() < a->get_depth(); });
    for (const ScriptRef<Graphic>& held : sorted)
        results.push_back(held.Get());
    sorted.clear();
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList)
{
    Canvas* c = canvas();
    if (c == nullptr)
        return;
    const CameraRef camera = get_eventCamera();

    Vector2 pos;
    if (!camera && (Screen::get_width() <= 0 || Screen::get_height() <= 0))
        return; // no screen to place the pointer on
    if (!camera)
        pos = Vector2(eventData.position.x / static_cast<float>(Screen::get_width()),
                      eventData.position.y / static_cast<float>(Screen::get_height()));
    else
    {
        const Vector3 viewport =
            camera.ScreenToViewportPoint(Vector3(eventData.position.x, eventData.position.y, 0.0f));
        pos = Vector2(viewport.x, viewport.y);
    }
    if (pos.x < 0.0f || pos.x > 1.0f || pos.y < 0.0f || pos.y > 1.0f)
        return;

    float hitDistance = std::numeric_limits<float>::max();
    Ray ray;
    if (camera)
        ray = camera.ScreenPointToRay(Vector3(eventData.position.x, eventData.position.y, 0.0f));

    const int renderMode = c->get_renderMode();
    if (renderMode != Canvas::ScreenSpaceOverlay && m_BlockingObjects != None)
    {
        const float dist = camera ? camera.get_farClipPlane() - camera.get_nearClipPlane() : 100.0f;
        PhysicsQueries& physics = GetPhysicsQueries();
        if (m_BlockingObjects == ThreeD || m_BlockingObjects == All)
        {
            PhysicsQueryHit3D hit;
            if (physics.Raycast(ray, hit, dist, m_BlockingMask))
                hitDistance = hit.distance;
        }
        if (m_BlockingObjects == TwoD || m_BlockingObjects == All)
        {
            const PhysicsQueryHit2D hit =
                physics.Raycast2D(Vector2(ray.get_origin().x, ray.get_origin().y),
                                  Vector2(ray.get_direction().x, ray.get_direction().y), dist, m_BlockingMask);
            if (hit.collider)
                hitDistance = hit.fraction * dist;
        }
    }

    m_RaycastResults.clear();
    Raycast(c, camera, eventData.position, m_RaycastResults);

    const bool overlay = renderMode == Canvas::ScreenSpaceOverlay;
    const Vector3 cameraForward = camera ? TransformOfCamera(camera).get_forward() : Vector3(0.0f, 0.0f, 1.0f);
    for (Graphic* graphic : m_RaycastResults)
    {
        const RectTransformRef rect = graphic->get_rectTransform();
        const Vector3 graphicForward = rect.get_forward();
        if (m_IgnoreReversedGraphics && Vector3::Dot(cameraForward, graphicForward) <= 0.0f)
            continue;

        float distance = 0.0f;
        if (camera && !overlay)
        {
            // The distance along the ray to the graphic's plane; behind the camera is negative.
            distance = Vector3::Dot(graphicForward, rect.get_position() - ray.get_origin()) /
                       Vector3::Dot(graphicForward, ray.get_direction());
            if (distance < 0.0f)
                continue;
        }
        // A NaN distance (a ray along the plane) is let through, as the comparison fails.
        if (distance >= hitDistance)
            continue;

        RaycastResult result;
        result.gameObject = EventSystems::GameObjectHandleOf(graphic);
        result.raycaster = this;
        result.distance = distance;
        result.screenPosition = eventData.position;
        result.resultIndex = static_cast<float>(resultAppendList.size());
        result.depth = graphic->get_depth();
        result.sortingLayerId = c->get_sortingLayerID();
        result.sortingOrder = c->get_sortingOrder();
        resultAppendList.push_back(std::move(result));
    }
}

MonoClass* GraphicRaycaster::Register(MonoClass* baseRaycaster)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "GraphicRaycaster")
        .Parent(baseRaycaster)
        .CppType<GraphicRaycaster>();
}
} // namespace OrvaneEngine::UI

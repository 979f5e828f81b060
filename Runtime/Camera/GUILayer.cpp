#include "Runtime/Camera/GUILayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <limits>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(GUILayer, false)

GUILayer::ElementSet* GUILayer::ms_GUIElements = nullptr;

void RegisterClass_GUILayer()
{
    RegisterInitializeClassCallback(GUILayer::kClassID, &GUILayer::RegisterClass, &GUILayer::InitializeClass, nullptr,
                                    &GUILayer::CleanupClass);
}

void GUILayer::InitializeClass()
{
    if (ms_GUIElements == nullptr)
        ms_GUIElements = new ElementSet();
}

void GUILayer::CleanupClass()
{
    delete ms_GUIElements;
    ms_GUIElements = nullptr;
}

namespace
{
float LocalZ(const GUIElement& element)
{
    const Orvane::GameObject* go = element.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// Layers 32 and above are selected by no mask.
bool LayerSelected(const GUIElement& element, uint32_t mask)
{
    const Orvane::GameObject* go = element.GetGameObjectPtr();
    const unsigned int layer = go != nullptr ? go->GetLayer() : 0;
    return layer < 32 && (mask & (1u << layer)) != 0;
}

Camera* CameraOf(const GUILayer& layer)
{
    Orvane::GameObject* go = layer.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Camera>() : nullptr;
}
} // namespace

bool SortGUIByDepth(GUIElement* a, GUIElement* b)
{
    return LocalZ(*a) < LocalZ(*b);
}

void GUILayer::RenderGUILayer()
{
    if (ms_GUIElements == nullptr)
        return;
    ms_GUIElements->apply_delayed();
    if (ms_GUIElements->empty())
        return;
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(ms_GUIElements->size());
    for (const PPtr<GUIElement>& reference : *ms_GUIElements)
        if (GUIElement* element = reference)
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(), &SortGUIByDepth);

    const uint32_t cullingMask = static_cast<uint32_t>(camera->GetCullingMask());
    const Rectf cameraRect = camera->GetCameraRect();
    GfxDevice& device = GetGfxDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
        if (LayerSelected(*element, cullingMask))
            element->RenderGUIElement(cameraRect);
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || ms_GUIElements == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetCameraRect();
    // Scaled by the whole screen, not by the camera's rectangle: kept as old content expects.
    ScreenManager& screen = GetScreenManager();
    const Vector2f point(viewport.x * static_cast<float>(screen.GetWidth()),
                         viewport.y * static_cast<float>(screen.GetHeight()));
    // Elements on layer 2 are drawn but never take hits.
    const uint32_t eligible = static_cast<uint32_t>(camera->GetCullingMask()) & ~(1u << 2);

    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (const PPtr<GUIElement>& reference : *ms_GUIElements)
    {
        GUIElement* element = reference;
        if (element == nullptr || !LayerSelected(*element, eligible))
            continue;
        if (!element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

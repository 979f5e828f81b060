// The stored fields of the native canvas components read from outside bytes, as scenes and
// bundles hold them: a root canvas, a nested canvas or a canvas group between them, each
// streamed, byte-swapped or through the checked reader against its own type tree. The component
// is then woken up as a loaded one is, and the canvases go through frames of the player loop's
// canvas steps (rect transforms, camera alignment, batching) and are drawn: overlays, world and
// camera geometry. Render modes, sizes, sorting values, bucket sizes and alphas are all outside
// input: nothing may crash, overrun or go through an undefined conversion.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the component), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRequire.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Testing/QuadMesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIBatches.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"

#include <cstddef>
#include <cstdint>

namespace CanvasComponentsFuzz
{
HeadlessUI::CanvasWorld& World()
{
    // Kept for the process, as the engine keeps its managers.
    static HeadlessUI::CanvasWorld* s_World = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return new HeadlessUI::CanvasWorld();
    }();
    return *s_World;
}

// A renderer drawing the quad on the object.
void AddElement(Orvane::GameObject& go, Mesh* mesh, Orvane::Material* material)
{
    auto* renderer =
        static_cast<UI::CanvasRenderer*>(go.QueryComponentExactTypeImplementation(UI::CanvasRenderer::kClassID));
    renderer->SetMesh(mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    renderer->SetColor(ColorRGBAf(1, 1, 1, 1));
}

void Frame(HeadlessUI::CanvasWorld& world)
{
    world.Frame();
    UI::CanvasManager& canvases = UI::GetCanvasManager();
    canvases.AlignCanvasRectTransformsWithCamera();
    for (UI::Canvas* canvas : canvases.GetCanvases())
        UI::WaitOnBatchGeneration(canvas->GetBatches());
    canvases.EmitWorldGeometry();
    canvases.EmitScreenSpaceCameraGeometry();
    canvases.RenderOverlays(0);
}
} // namespace CanvasComponentsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CanvasComponentsFuzz;
    HeadlessUI::CanvasWorld& world = World();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    // A root canvas, a group under it, a nested canvas under that, each with a drawn element.
    Orvane::GameObject& root = CreateGameObject("Root", "RectTransform", "Canvas", "CanvasRenderer", nullptr);
    Orvane::GameObject& group = CreateGameObject("Group", "RectTransform", "CanvasGroup", "CanvasRenderer", nullptr);
    Orvane::GameObject& nested = CreateGameObject("Nested", "RectTransform", "Canvas", "CanvasRenderer", nullptr);
    group.GetComponentTransform().SetParent(&root.GetComponentTransform(), Transform::kLocalPositionStays);
    nested.GetComponentTransform().SetParent(&group.GetComponentTransform(), Transform::kLocalPositionStays);
    Mesh* mesh = MakeQuadMesh(0, 0, 60, 40);
    Orvane::Material* material = UI::GetDefaultUIMaterial();
    for (Orvane::GameObject* go : {&root, &group, &nested})
        AddElement(*go, mesh, material);
    Frame(world);

    Orvane::GameObject* const owners[] = {&root, &nested, &group, &root};
    const int classes[] = {UI::Canvas::kClassID, UI::Canvas::kClassID, UI::CanvasGroup::kClassID, UI::Canvas::kClassID};
    const int which = (data[0] >> 2) & 3;
    auto* component =
        static_cast<Orvane::Component*>(owners[which]->QueryComponentExactTypeImplementation(classes[which]));
    FuzzRequire::Require(component != nullptr);
    FuzzObjectReads::Read(*component, bytes, data[0] & 3, false);
    component->CheckConsistency();
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int frame = 0; frame < 3; ++frame)
        Frame(world);

    DestroyObjectHighLevel(&root);
    DestroySingleObject(mesh);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(0xFF);
    return 0;
}

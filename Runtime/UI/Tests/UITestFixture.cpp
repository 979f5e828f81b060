/*
 * Surrounds each canvas test with a small running object model and builds the scene objects the
 * test works on. SetUp registers the classes, then installs the fixture's own device and screen as
 * the global ones, so it has to run before the helpers, which create their objects through that
 * state. The helpers return references or pointers to objects that live in the object model, and
 * TearDown ends them all together. A test typically builds canvases and renderers, calls
 * RunCanvasFrame, and then looks at the batches or the recorded device.
 */
#include "Runtime/UI/Tests/UITestFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Testing/QuadMesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIBatches.h"

namespace UITesting
{
namespace
{
void RegisterUITestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Behaviour();
    RegisterClass_TagManager();
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterUIClasses();
}
} // namespace

Transform& TransformOf(Orvane::Component& component)
{
    return component.GetGameObject().GetComponentTransform();
}

void UITest::SetUp()
{
    m_UIShader = nullptr;
    ObjectModelTesting::Journal().clear();
    ObjectModelTesting::StartObjectModel(&RegisterUITestClasses);
    // Remembers whether this fixture did the initializing, so that TearDown cleans up the names
    // only when they were not already there before the test.
    m_StartedPropertyNames = !Prismel::CommonPropertyNames::IsInitialized();
    if (m_StartedPropertyNames)
        Prismel::CommonPropertyNames::StaticInitialize();
    SetGfxDevice(&device);
    screen.width = 1024;
    screen.height = 768;
    SetScreenManager(&screen);
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    tags->Reset();
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
}

void UITest::TearDown()
{
    // The objects are deleted without their destruction protocol: canvases and renderers let
    // go of each other while both still exist.
    UI::ReleaseAllCanvasesForTests();
    ObjectModelTesting::StopObjectModel();
    // The global pointers refer to members of this fixture, so they must be cleared before it is
    // destroyed, but only once the objects are gone.
    SetScreenManager(nullptr);
    SetGfxDevice(nullptr);
    ResetSharedPassContextForTests();
    if (m_StartedPropertyNames)
        Prismel::CommonPropertyNames::StaticCleanup();
    ObjectModelTesting::Journal().clear();
}

UI::Canvas& UITest::MakeCanvas(const char* name, Transform* parent, int renderMode)
{
    // The component names are a variable argument list that ends at the nullptr.
    Orvane::GameObject& go = CreateGameObject(name, "RectTransform", "Canvas", nullptr);
    auto& canvas = *static_cast<UI::Canvas*>(go.QueryComponentExactTypeImplementation(UI::Canvas::kClassID));
    canvas.SetRenderMode(renderMode);
    if (parent != nullptr)
        go.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
    return canvas;
}

UI::CanvasRenderer& UITest::MakeRenderer(const char* name, Transform* parent, Mesh* mesh, Orvane::Material* material)
{
    Orvane::GameObject& go = CreateGameObject(name, "RectTransform", "CanvasRenderer", nullptr);
    if (parent != nullptr)
        go.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
    auto& renderer =
        *static_cast<UI::CanvasRenderer*>(go.QueryComponentExactTypeImplementation(UI::CanvasRenderer::kClassID));
    if (mesh != nullptr)
        renderer.SetMesh(mesh);
    if (material != nullptr)
    {
        // The slot count comes first, because the material is then assigned to slot 0.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    }
    return renderer;
}

Camera& UITest::MakeCamera(const char* name)
{
    Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
    return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
}

Orvane::Material* UITest::MakeMaterial()
{
    // The app's own UI shader, built once per test for this device.
    if (m_UIShader == nullptr)
    {
        std::string error;
        m_UIShader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
        // A failed expectation does not stop the test: the shader stays null, the material below
        // is made without one, and the next call tries to load it again.
        EXPECT_NE(m_UIShader, nullptr) << error;
    }
    return m_UIShader != nullptr ? Orvane::Material::CreateMaterial(*m_UIShader, 0)
                                 : Orvane::Material::CreateWithoutShader(0);
}

Mesh* UITest::MakeQuadMesh(float x0, float y0, float x1, float y1, uint32_t channelMask, float z)
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which would call itself forever.
    return ::MakeQuadMesh(x0, y0, x1, y1, channelMask, z);
}

Mesh* UITest::MakeMeshWithVertices(uint32_t vertexCount)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(vertexCount, 1u);
    std::vector<Vector3f> positions(vertexCount);
    // Lays vertices in rows of 100, with odd ones raised by 1 so that triangles have area: v = 205
    // gives x = 5, y = 2 + 1 = 3.
    for (uint32_t v = 0; v < vertexCount; ++v)
        positions[v] = Vector3f(static_cast<float>(v % 100), static_cast<float>(v / 100 % 100) + (v & 1), 0);
    mesh->SetVertices(positions.data(), vertexCount);
    mesh->SetSubMeshCount(1);
    std::vector<uint16_t> indices;
    // Each triangle takes three vertices of its own and leftovers stay unused: 7 vertices give
    // 0-1-2 and 3-4-5. Writing v + 2 rather than vertexCount - 2 keeps counts below 2 from
    // wrapping around.
    for (uint32_t v = 0; v + 2 < vertexCount; v += 3)
        for (uint32_t k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(v + k));
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

void UITest::RunCanvasFrame()
{
    UI::CanvasManager& manager = UI::GetCanvasManager();
    manager.UpdateCanvasRectTransforms();
    manager.AlignCanvasRectTransformsWithCamera();
    manager.WillRenderCanvases();
    // Batch generation may still be running after the hooks, so each canvas is waited for before a
    // test reads its results.
    for (UI::Canvas* canvas : manager.GetCanvases())
        UI::WaitOnBatchGeneration(canvas->GetBatches());
}
} // namespace UITesting

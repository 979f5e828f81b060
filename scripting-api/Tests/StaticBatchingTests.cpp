// Static batching at run time over real mesh filters and renderers: two objects become one
// combined mesh relative to their root, the 64000-vertex limit and the batch names, the
// material-count warning, the stable material order, and every object that is left out.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/StaticBatchingUtility.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace staticbatchingtests
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::InternalStaticBatchingUtility;
using OrvaneEngine::StaticBatchingUtility;
using OrvaneEngine::Vector3;

// One pass that draws white, in a sub-shader that refuses batching.
const char* const kUnbatchableShader = R"(Shader "Test/Unbatchable" {
SubShader {
    Tags { "DisableBatching" = "True" }
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
})";

// Gives each test a recording graphics device, a default material and helpers that build real
// objects. The tests recognise batching by pointer: an object was combined if its filter shows
// another mesh than before, and two objects share a batch if their filters show the same one.
class StaticBatchingTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
        material = Orvane::Material::CreateWithoutShader(0);
    }
    void TearDown() override
    {
        // The script-side handles go before the native meshes they refer to are destroyed below.
        meshes.clear();
        // Uploaded meshes give their buffers back to the device that made them.
        dynamic_array<::Object*> uploaded;
        ::Object::FindObjectsOfType(::Mesh::kClassID, uploaded, false);
        for (::Object* mesh : uploaded)
            DestroySingleObject(mesh);
        // Comes after the loop, because destroying a mesh still needs the device. The device is a
        // member, so it outlives this call.
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }

    // A mesh of `vertices` points on a line and one triangle per sub-mesh.
    ::Mesh& MakeMesh(int vertices, int subMeshes = 1)
    {
        OrvaneEngine::Mesh mesh;
        std::vector<Vector3> points(static_cast<size_t>(vertices));
        // The coordinates repeat, x through 0 to 6 and y through 0 to 2, so even a mesh of 64001
        // vertices stays within a small box. Vertex 8, for example, sits at (1, 2, 0).
        for (int i = 0; i < vertices; ++i)
            points[static_cast<size_t>(i)] = Vector3(static_cast<float>(i % 7), static_cast<float>(i % 3), 0);
        mesh.set_vertices(points);
        mesh.set_subMeshCount(subMeshes);
        // The sub-meshes all use vertices 0, 1 and 2, so a mesh needs at least three vertices.
        for (int s = 0; s < subMeshes; ++s)
            mesh.SetTriangles({0, 1, 2}, s);
        // The caller gets just a reference to the native mesh, so the fixture keeps a handle to it
        // until TearDown.
        meshes.push_back(mesh);
        return mesh.Native();
    }
    // An active object with a filter showing the mesh and a renderer with the materials.
    Orvane::GameObject& MakeObject(const char* name, ::Mesh& mesh, std::vector<Orvane::Material*> materials = {},
                                   Orvane::GameObject* parent = nullptr, Vector3f localPosition = Vector3f(0, 0, 0))
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        if (parent != nullptr)
            go.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        // Set after the parent, so the position counts from the parent and not from the scene's
        // origin.
        go.QueryComponent<Transform>()->SetLocalPosition(localPosition);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        // Objects made without a material list share the fixture's material, which puts them in
        // the same group when batches are formed.
        if (materials.empty())
            materials.push_back(material);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        // The slots must exist before materials are assigned to them by index.
        renderer.SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], static_cast<int>(i));
        return go;
    }
    // Turns a native object into the reference type that the batching calls take, by way of its
    // scripting wrapper.
    static GameObjectRef Ref(Orvane::GameObject& go)
    {
        return GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    }
    static ::Mesh* Shown(Orvane::GameObject& go) { return go.QueryComponent<MeshFilter>()->GetSharedMesh(); }
    static MeshRenderer& RendererOf(Orvane::GameObject& go) { return *go.QueryComponent<MeshRenderer>(); }

    RecordingGfxDevice device;
    Orvane::Material* material = nullptr;
    std::vector<OrvaneEngine::Mesh> meshes;
};

TEST_F(StaticBatchingTest, TwoObjectsUnderARootShareOneCombinedMeshRelativeToTheRoot)
{
    Orvane::GameObject& root = CreateGameObject("level", "Transform", nullptr);
    // The offset root separates the two possible spaces. A and B stand at x 11 and 7 in the scene
    // but at 1 and -3 from the root, and the checks below expect 1 and -3.
    root.QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    ::Mesh& cube = MakeMesh(8);
    Orvane::GameObject& a = MakeObject("A", cube, {}, &root, Vector3f(1, 0, 0));
    Orvane::GameObject& b = MakeObject("B", cube, {}, &root, Vector3f(-3, 0, 0));
    MakeObject("outside", cube); // not under the root

    StaticBatchingUtility::Combine(Ref(root));

    ::Mesh* combined = Shown(a);
    ASSERT_NE(combined, &cube);
    EXPECT_EQ(Shown(b), combined);
    EXPECT_STREQ(combined->GetName(), "Combined Mesh (root: level)");
    // Two sub-meshes also show that "outside" was left out; it would have added a third.
    ASSERT_EQ(combined->GetSubMeshCount(), 2);
    EXPECT_FALSE(combined->CanAccessFromScript());
    // The cube's points do not centre on its origin, so its own centre is subtracted below to
    // leave just the shift that combining added.
    const float cubeCentre = cube.GetSubMesh(0).localAABB.GetCenter().x;
    struct Case
    {
        Orvane::GameObject* go;
        float x; // its place relative to the root
    };
    std::vector<int> subsets;
    for (const Case c : {Case{&a, 1.0f}, Case{&b, -3.0f}})
    {
        MeshRenderer& renderer = RendererOf(*c.go);
        // The order in which the scene yields A and B is not assumed: either may be first, and the
        // index found here decides which sub-mesh is checked. With 8 vertices a cube, the first
        // vertex is 0 or 8.
        const int k = renderer.GetSubsetIndex(0);
        ASSERT_TRUE(k == 0 || k == 1) << c.go->GetName();
        subsets.push_back(k);
        EXPECT_EQ(combined->GetSubMesh(k).firstVertex, 8u * static_cast<uint32_t>(k)) << "one cube after the other";
        EXPECT_FLOAT_EQ(combined->GetSubMesh(k).localAABB.GetCenter().x - cubeCentre, c.x) << c.go->GetName();
        EXPECT_NE(renderer.GetStaticBatchIndex(), 0) << c.go->GetName();
        EXPECT_EQ(static_cast<Transform*>(renderer.GetStaticBatchRoot()), root.QueryComponent<Transform>());
        EXPECT_TRUE(renderer.GetEnabled());
    }
    EXPECT_NE(subsets[0], subsets[1]);
}

// Each case spoils one object of three in a single way. Two good objects are needed beside it,
// because one left alone would not be combined and the case could not show that batching still
// works around the spoilt one.
TEST_F(StaticBatchingTest, LeftOutObjectsKeepTheirOwnMesh)
{
    // The registries must be set up before shader text can be loaded.
    ContentShadersForTests::InitializeRegistries();
    std::string error;
    ::Shader* unbatchable = ContentShadersForTests::LoadShaderText(kUnbatchableShader, &error);
    ASSERT_NE(unbatchable, nullptr) << error;
    struct Case
    {
        const char* what;
        std::function<void(Orvane::GameObject&)> spoil;
    };
    const Case cases[] = {
        {"a disabled renderer", [](Orvane::GameObject& go) { RendererOf(go).SetEnabled(false); }},
        {"an unreadable mesh", [](Orvane::GameObject& go) { Shown(go)->SetIsReadable(false); }},
        {"a material whose shader disables batching", [&](Orvane::GameObject& go)
         { RendererOf(go).SetMaterial(Orvane::Material::CreateMaterial(*unbatchable, 0), 0); }},
        {"streams of another vertex count",
         [&](Orvane::GameObject& go) { RendererOf(go).SetAdditionalVertexStreams(&MakeMesh(5)); }},
        {"no mesh", [](Orvane::GameObject& go) { go.QueryComponent<MeshFilter>()->SetSharedMesh(nullptr); }},
    };
    for (const Case& c : cases)
    {
        // A fresh root per case keeps the objects of one case out of the next one's batch.
        Orvane::GameObject& root = CreateGameObject("root", "Transform", nullptr);
        Orvane::GameObject& a = MakeObject("A", MakeMesh(4), {}, &root);
        Orvane::GameObject& b = MakeObject("B", MakeMesh(4), {}, &root);
        ::Mesh& own = MakeMesh(4);
        Orvane::GameObject& spoilt = MakeObject("spoilt", own, {}, &root);
        c.spoil(spoilt);
        ::Mesh* before = Shown(spoilt);
        StaticBatchingUtility::Combine(Ref(root));
        EXPECT_EQ(Shown(spoilt), before) << c.what;
        EXPECT_EQ(RendererOf(spoilt).GetStaticBatchIndex(), 0) << c.what;
        EXPECT_EQ(Shown(a), Shown(b)) << c.what << ": the others are still batched";
        EXPECT_EQ(Shown(a)->GetSubMeshCount(), 2) << c.what;
        DestroyObjectHighLevel(&root);
    }

    // The post-process flag takes unreadable meshes too.
    Orvane::GameObject& a = MakeObject("A2", MakeMesh(4));
    Orvane::GameObject& b = MakeObject("B2", MakeMesh(4));
    Shown(b)->SetIsReadable(false);
    std::vector<GameObjectRef> gos = {Ref(a), Ref(b)};
    InternalStaticBatchingUtility::CombineGameObjects(gos, GameObjectRef(), true);
    // The two began with separate meshes, so equal pointers mean they were combined.
    EXPECT_EQ(Shown(a), Shown(b));
}

// A batch needs two objects that are not batched yet. In the last step lone and other drop out
// because they already belong to a batch, which leaves late by itself, so nothing is built.
TEST_F(StaticBatchingTest, ASingleObjectOrOneAlreadyBatchedIsNotCombinedAgain)
{
    ::Mesh& mesh = MakeMesh(4);
    Orvane::GameObject& lone = MakeObject("lone", mesh);
    std::vector<GameObjectRef> one = {Ref(lone)};
    StaticBatchingUtility::Combine(one, GameObjectRef());
    EXPECT_EQ(Shown(lone), &mesh);
    EXPECT_EQ(RendererOf(lone).GetStaticBatchIndex(), 0);

    Orvane::GameObject& other = MakeObject("other", MakeMesh(4));
    std::vector<GameObjectRef> two = {Ref(lone), Ref(other)};
    StaticBatchingUtility::Combine(two, GameObjectRef());
    ::Mesh* first = Shown(lone);
    ASSERT_NE(first, &mesh);
    Orvane::GameObject& late = MakeObject("late", MakeMesh(4));
    std::vector<GameObjectRef> again = {Ref(lone), Ref(other), Ref(late)};
    StaticBatchingUtility::Combine(again, GameObjectRef());
    EXPECT_EQ(Shown(lone), first) << "a batched renderer is never batched twice";
    EXPECT_EQ(Shown(other), first);
    EXPECT_EQ(RendererOf(late).GetStaticBatchIndex(), 0) << "left alone, it stays as it was";
}

// A batch closes when the next object would take it past 64000 vertices. First run: 3 + 3 = 6,
// adding 64001 is too much, and adding 3 to 64001 is too much again, which makes three batches.
// The first batch's name carries no number, and a batch of one uses up its number although no mesh
// is made for it.
TEST_F(StaticBatchingTest, TheVertexLimitStartsNewBatchesNamedByTheirNumber)
{
    // In this order, one material: 3 + 3, then an object over the limit alone, then 3 + 3.
    const int sizes[] = {3, 3, 64001, 3, 3};
    std::vector<Orvane::GameObject*> objects;
    std::vector<GameObjectRef> gos;
    for (int size : sizes)
    {
        objects.push_back(&MakeObject("piece", MakeMesh(size)));
        gos.push_back(Ref(*objects.back()));
    }
    ::Mesh& big = *Shown(*objects[2]);
    StaticBatchingUtility::Combine(gos, GameObjectRef());

    EXPECT_STREQ(Shown(*objects[0])->GetName(), "Combined Mesh (root: scene)");
    EXPECT_EQ(Shown(*objects[1]), Shown(*objects[0]));
    EXPECT_EQ(Shown(*objects[2]), &big) << "alone in its batch, so unchanged";
    EXPECT_STREQ(Shown(*objects[3])->GetName(), "Combined Mesh (root: scene) 3") << "the lone batch took number 2";
    EXPECT_EQ(Shown(*objects[4]), Shown(*objects[3]));

    // 32000 + 32000 fills one batch exactly; the next two start batch 2.
    objects.clear();
    gos.clear();
    // A sum of 64000 is still allowed, so the limit is inclusive. The numbering starts afresh with
    // the call: the second batch here is 2, although the earlier call got as far as 3. The earlier
    // pieces take no part, because an explicit list is passed.
    for (int size : {32000, 32000, 3, 3})
    {
        objects.push_back(&MakeObject("piece", MakeMesh(size)));
        gos.push_back(Ref(*objects.back()));
    }
    StaticBatchingUtility::Combine(gos, GameObjectRef());
    ASSERT_EQ(Shown(*objects[1]), Shown(*objects[0]));
    ASSERT_EQ(Shown(*objects[0])->GetSubMeshCount(), 2);
    EXPECT_EQ(Shown(*objects[0])->GetSubMesh(1).firstVertex, 32000u);
    EXPECT_STREQ(Shown(*objects[2])->GetName(), "Combined Mesh (root: scene) 2");
    EXPECT_EQ(Shown(*objects[3]), Shown(*objects[2]));
}

TEST_F(StaticBatchingTest, MoreMaterialsThanSubMeshesAreTrimmedWithAWarning)
{
    Orvane::Material* extra = Orvane::Material::CreateWithoutShader(0);
    // A has three materials for two sub-meshes, so its last one is dropped and the one at index 1
    // survives. B fits exactly and must not warn, hence the count of one below.
    Orvane::GameObject& a = MakeObject("A", MakeMesh(4, 2), {material, extra, extra});
    Orvane::GameObject& b = MakeObject("B", MakeMesh(4, 2), {material, extra});
    // Has to exist before the call whose warning it captures.
    CapturedLog log;
    StaticBatchingUtility::Combine(GameObjectRef());
    EXPECT_TRUE(log.Contains("Static batching: the renderer has 3 materials but its mesh '' has only 2 sub-meshes; the "
                             "extra materials are dropped."))
        << log.Text();
    EXPECT_EQ(log.Count("Static batching"), 1u);
    EXPECT_EQ(RendererOf(a).GetMaterialCount(), 2);
    EXPECT_EQ(static_cast<Orvane::Material*>(RendererOf(a).GetMaterial(1)), extra);
    ASSERT_EQ(Shown(a), Shown(b));
    EXPECT_EQ(Shown(a)->GetSubMeshCount(), 4) << "two sub-meshes of each";
    // Each object's two sub-meshes follow each other, whichever the scene gives first.
    for (Orvane::GameObject* go : {&a, &b})
        EXPECT_EQ(RendererOf(*go).GetSubsetIndex(1), RendererOf(*go).GetSubsetIndex(0) + 1) << go->GetName();
    // Whichever object comes first starts at 0 and the other at 2, so the sum is 2 in either
    // order.
    EXPECT_EQ(RendererOf(a).GetSubsetIndex(0) + RendererOf(b).GetSubsetIndex(0), 2) << "0 and 2";
}

// Objects are sorted by their material's instance ID, and those with equal IDs keep the order they
// came in. The caller's vector is itself reordered: h1, l1, h2, l2 becomes l1, l2, h1, h2. The
// sub-mesh indices follow that new order, which gives h1 index 2, l1 0, h2 3 and l2 1.
TEST_F(StaticBatchingTest, ObjectsAreGroupedByMaterialAndKeepTheirOrderWithin)
{
    Orvane::Material* first = material;
    Orvane::Material* second = Orvane::Material::CreateWithoutShader(0);
    // Instance IDs of objects made later are further from zero: order the keys explicitly.
    Orvane::Material* low = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    Orvane::Material* high = low == first ? second : first;
    Orvane::GameObject& h1 = MakeObject("h1", MakeMesh(3), {high});
    Orvane::GameObject& l1 = MakeObject("l1", MakeMesh(3), {low});
    Orvane::GameObject& h2 = MakeObject("h2", MakeMesh(3), {high});
    Orvane::GameObject& l2 = MakeObject("l2", MakeMesh(3), {low});
    std::vector<GameObjectRef> gos = {Ref(h1), Ref(l1), Ref(h2), Ref(l2)};
    StaticBatchingUtility::Combine(gos, GameObjectRef());
    EXPECT_EQ(gos[0], Ref(l1));
    EXPECT_EQ(gos[1], Ref(l2));
    EXPECT_EQ(gos[2], Ref(h1));
    EXPECT_EQ(gos[3], Ref(h2));
    const int expected[] = {2, 0, 3, 1}; // h1, l1, h2, l2
    int i = 0;
    for (Orvane::GameObject* go : {&h1, &l1, &h2, &l2})
        EXPECT_EQ(RendererOf(*go).GetSubsetIndex(0), expected[i++]) << go->GetName();

    const InternalStaticBatchingUtility::SortGO sort;
    EXPECT_EQ(sort.Compare(Ref(h1), Ref(h1)), 0);
    // Instance IDs can be negative, so the expected sign depends on the material: 0 sorts before a
    // positive ID and after a negative one.
    EXPECT_EQ(sort.Compare(GameObjectRef(), Ref(h1)), high->GetInstanceID() > 0 ? -1 : 1)
        << "no renderer sorts as material 0";
}

TEST_F(StaticBatchingTest, ADestroyedRootBatchesTheWholeScene)
{
    Orvane::GameObject& root = CreateGameObject("gone", "Transform", nullptr);
    // Taken while the root is alive, so the reference passed later is one whose object has been
    // destroyed, not one that was empty from the start.
    const GameObjectRef rootRef = Ref(root);
    Orvane::GameObject& a = MakeObject("A", MakeMesh(4));
    Orvane::GameObject& b = MakeObject("B", MakeMesh(4));
    DestroyObjectHighLevel(&root);
    StaticBatchingUtility::Combine(rootRef);
    ASSERT_EQ(Shown(a), Shown(b));
    EXPECT_STREQ(Shown(a)->GetName(), "Combined Mesh (root: scene)");
    // The destroyed root counts as no root at all: the name says "scene" and the renderers get no
    // batch root.
    EXPECT_EQ(static_cast<Transform*>(RendererOf(a).GetStaticBatchRoot()), nullptr);
}
} // namespace staticbatchingtests

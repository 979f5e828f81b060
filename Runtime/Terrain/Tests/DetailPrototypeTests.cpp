/*
 * Checks how DetailDatabase turns detail prototypes into geometry and a shared texture atlas.
 * RefreshPrototypesStep1 fills one prototype from its mesh object or as a grass quad and names the
 * texture it needs, or gives a reason for refusing it. UpdateDetailPrototypesIfDirty does this for
 * the whole list, packs the textures and moves each uv into its rectangle. AwakeFromLoadThreaded
 * can do the packing beforehand on a loading thread; its rectangles then wait for the next update
 * on the main thread. One test also covers reading prototypes stored as version 1.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace DetailPrototypeTests
{
namespace
{
void RegisterDetailClasses()
{
    RegisterClass_Material();
}

class DetailPrototypeTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor, so it is in place before SetUp runs the base class's set-up.
    DetailPrototypeTest() { extraRegistration = &RegisterDetailClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        const std::string program = LoopTesting::ProgramText(
            "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
            "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
        // The shader needs little more than a _MainTex property, because that is the texture slot
        // RockMaterial fills and the refresh reads.
        shader = &MakeShader("Shader \"Rock\" { Properties { _MainTex (\"B\", 2D) = \"white\" {} } SubShader { Pass {\n" +
                             program + "} } }");
        texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    }
    void TearDown() override
    {
        // Both databases are cleaned through data, so this has to come before the base class's
        // tear-down.
        data->GetSplatDatabase().MainThreadCleanup();
        data->GetDetailDatabase().MainThreadCleanup();
        ShaderTest::TearDown();
    }
    // A 4 x 4 texture of one colour.
    static Texture2D& Solid(ColorRGBA32 color)
    {
        auto& t = *static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        t.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        // One entry for each of the 4 x 4 pixels.
        std::vector<ColorRGBA32> pixels(16, color);
        t.SetPixels32(0, pixels.data(), 16);
        return t;
    }
    // Only the texture is set. The quad, its colours and uvs come from the refresh.
    static DetailPrototype Grass(Texture2D* t)
    {
        DetailPrototype p;
        p.prototypeTexture = t;
        return p;
    }
    // The atlas colour under a prototype's uv.
    static ColorRGBA32 AtlasAt(Texture2D& atlas, const Vector2f& uv)
    {
        // A uv of 1 would index one past the last pixel, so it is clamped: in an atlas 8 wide, 0.5
        // reads column 4 and 1.0 reads column 7.
        const int x = std::min(int(uv.x * float(atlas.GetDataWidth())), atlas.GetDataWidth() - 1);
        const int y = std::min(int(uv.y * float(atlas.GetDataHeight())), atlas.GetDataHeight() - 1);
        ColorRGBA32 c;
        atlas.GetPixels(x, y, 1, 1, 0, &c, 0);
        return c;
    }

    // Two triangles over four vertices, one per sub-mesh, with the channels asked for.
    Mesh& RockMesh(bool colors, bool normals, bool uvs, bool triangles = true)
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        // The positions come first; the optional channels below each supply four entries to match
        // them.
        mesh.SetVertices(positions, 4);
        if (colors)
        {
            // Every channel value is different, so a swapped vertex or channel shows in a test.
            const ColorRGBA32 c[] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                     ColorRGBA32(13, 14, 15, 16)};
            mesh.SetColors(c, 4);
        }
        if (normals)
        {
            const Vector3f n[] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(-1, 0, 0)};
            mesh.SetNormals(n, 4);
        }
        if (uvs)
        {
            const Vector2f t[] = {Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(0.5f, 0.25f), Vector2f(0, 0.25f)};
            mesh.SetUv(0, t, 4);
        }
        if (triangles)
        {
            // The sub-mesh count is set first, so that sub-mesh 1 exists when its indices are
            // written. Two sub-meshes let a test see whether the refresh takes more than the
            // first.
            mesh.SetSubMeshCount(2);
            const uint16_t first[] = {0, 1, 2};
            const uint16_t second[] = {2, 3, 0};
            mesh.SetIndices(first, 3, 0, kPrimitiveTriangles);
            mesh.SetIndices(second, 3, 1, kPrimitiveTriangles);
        }
        return mesh;
    }
    // A rock detail object: mesh filter and mesh renderer with the materials (null: an empty slot).
    Orvane::GameObject& Rock(Mesh* mesh, std::vector<Orvane::Material*> materials, bool filter = true,
                             bool renderer = true)
    {
        // The list of component names ends with nullptr. With both flags false the last branch
        // would still add a mesh renderer, so a test can leave out one component but not both.
        Orvane::GameObject& go =
            filter && renderer ? CreateGameObject("rock", "Transform", "MeshFilter", "MeshRenderer", nullptr)
            : filter           ? CreateGameObject("rock", "Transform", "MeshFilter", nullptr)
                               : CreateGameObject("rock", "Transform", "MeshRenderer", nullptr);
        // The mesh may be null, which gives a filter without a mesh.
        if (filter)
            go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        if (renderer)
        {
            MeshRenderer& r = *go.QueryComponent<MeshRenderer>();
            // The slots are made before they are filled. An empty list leaves a renderer without
            // materials, and a null entry leaves an empty slot.
            r.SetMaterialCount(int(materials.size()));
            for (size_t i = 0; i < materials.size(); ++i)
                r.SetMaterial(materials[i], int(i));
        }
        return go;
    }
    Orvane::Material& RockMaterial(Texture* mainTex)
    {
        Orvane::Material& material = *Orvane::Material::CreateMaterial(*shader, 0);
        material.SetTexture(Prismel::FastPropertyName("_MainTex"), mainTex);
        return material;
    }
    // The flag is set even for a null object; one of the refused cases relies on that.
    static DetailPrototype MeshDetail(Orvane::GameObject* go)
    {
        DetailPrototype p;
        p.prototype = go;
        p.usePrototypeMesh = 1;
        return p;
    }

    TerrainData* data = nullptr;
    // Shared by every material that RockMaterial makes.
    Shader* shader = nullptr;
    // The 4 x 4 default texture. No pixels are written to it, so tests that look at atlas colours
    // use Solid instead.
    Texture2D* texture = nullptr;
};

TEST_F(DetailPrototypeTest, AMeshDetailTakesTheMeshChannelsAllSubMeshesAndItsMainTexture)
{
    Orvane::GameObject& go = Rock(&RockMesh(true, true, true), {&RockMaterial(texture)});
    DetailPrototype p = MeshDetail(&go);
    Texture2D* atlasSource = nullptr;
    std::string reason;
    ASSERT_TRUE(DetailDatabase::RefreshPrototypesStep1(p, atlasSource, reason)) << reason;
    EXPECT_EQ(atlasSource, texture);
    ASSERT_EQ(p.vertices.size(), 4u);
    EXPECT_EQ(p.vertices[2], Vector3f(1, 1, 0));
    ASSERT_EQ(p.colors.size(), 4u);
    EXPECT_EQ(p.colors[3], ColorRGBA32(13, 14, 15, 16));
    ASSERT_EQ(p.normals.size(), 4u);
    EXPECT_EQ(p.normals[1], Vector3f(0, 0, 1));
    ASSERT_EQ(p.uvs.size(), 4u);
    EXPECT_EQ(p.uvs[2], Vector2f(0.5f, 0.25f));
    // The two sub-meshes are joined in order into one list, with their indices unchanged.
    EXPECT_EQ(std::vector<uint16_t>(p.triangles.begin(), p.triangles.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(DetailPrototypeTest, MissingColoursAreWhiteMissingNormalsPointUpAndANonTextureMainTexGivesNoAtlasEntry)
{
    Orvane::GameObject& go = Rock(&RockMesh(false, false, true), {&RockMaterial(nullptr)});
    DetailPrototype p = MeshDetail(&go);
    // Starts as a real texture, so the null expected below has to come from the call itself.
    Texture2D* atlasSource = texture;
    std::string reason;
    // Missing colours, normals or texture do not make a prototype unusable, unlike missing uvs or
    // triangles.
    ASSERT_TRUE(DetailDatabase::RefreshPrototypesStep1(p, atlasSource, reason)) << reason;
    EXPECT_EQ(atlasSource, nullptr);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.colors[i], ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(p.normals[i], Vector3f(0, 1, 0));
    }
}

TEST_F(DetailPrototypeTest, AGrassDetailIsOneQuadDarkAtTheBottomAndKeepsItsNormals)
{
    DetailPrototype p;
    p.prototypeTexture = texture;
    // A single normal, not one per vertex, so it can be told apart from normals the refresh might
    // write for the quad.
    p.normals.push_back(Vector3f(0, 0, 1));
    Texture2D* atlasSource = nullptr;
    std::string reason;
    ASSERT_TRUE(DetailDatabase::RefreshPrototypesStep1(p, atlasSource, reason));
    EXPECT_EQ(atlasSource, texture);
    const Vector3f vertices[] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                 Vector3f(0.5f, 0, 0)};
    // The two bottom vertices are grey with alpha 0, the two top ones white with alpha 255. The
    // order is bottom left, top left, top right, bottom right, as in the positions.
    const ColorRGBA32 colors[] = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                  ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    ASSERT_EQ(p.vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.vertices[i], vertices[i]) << i;
        EXPECT_EQ(p.colors[i], colors[i]) << i;
        EXPECT_EQ(p.uvs[i], uvs[i]) << i;
    }
    EXPECT_EQ(std::vector<uint16_t>(p.triangles.begin(), p.triangles.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // Still the one normal put in above: for a grass quad the refresh neither clears nor adds to
    // the normals.
    ASSERT_EQ(p.normals.size(), 1u);
    EXPECT_EQ(p.normals[0], Vector3f(0, 0, 1));
}

TEST_F(DetailPrototypeTest, UnusablePrototypesGiveTheirReasonAndNoGeometry)
{
    Orvane::Material& material = RockMaterial(texture);
    // make is a function so that each case's objects are created only when the case runs.
    struct Case
    {
        const char* reason;
        std::function<DetailPrototype()> make;
    };
    // Nearly every case changes one thing in a rock that would otherwise be accepted, so the
    // reason points at that change. Two materials and none at all are refused with the same words.
    const Case cases[] = {
        {"Missing renderer rock", [&] { return MeshDetail(&Rock(&RockMesh(true, true, true), {}, true, false)); }},
        {"rock must have exactly one material.",
         [&] { return MeshDetail(&Rock(&RockMesh(true, true, true), {&material, &material})); }},
        {"rock must have exactly one material.", [&] { return MeshDetail(&Rock(&RockMesh(true, true, true), {})); }},
        {"Missing material rock", [&] { return MeshDetail(&Rock(&RockMesh(true, true, true), {nullptr})); }},
        {"Missing mesh filter rock", [&] { return MeshDetail(&Rock(nullptr, {&material}, false, true)); }},
        {"Missing mesh rock", [&] { return MeshDetail(&Rock(nullptr, {&material})); }},
        {"No vertices available rock",
         [&]
         {
             // This mesh has no uvs or triangles either, so the expected reason also fixes the
             // order: vertices are checked before both.
             Mesh& empty = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
             return MeshDetail(&Rock(&empty, {&material}));
         }},
        {"No uvs available rock", [&] { return MeshDetail(&Rock(&RockMesh(true, true, false), {&material})); }},
        {"No triangles available rock",
         [&] { return MeshDetail(&Rock(&RockMesh(true, true, true, false), {&material})); }},
        {"rock has more than 65000 vertices",
         [&]
         {
             Mesh& big = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
             // One vertex over the limit. The mesh has no uvs or triangles, so the size has to be
             // refused before those are looked at.
             std::vector<Vector3f> positions(65001, Vector3f(0, 0, 0));
             big.SetVertices(positions.data(), uint32_t(positions.size()));
             return MeshDetail(&Rock(&big, {&material}));
         }},
        // The mesh flag without an object, and an object without the flag or a texture.
        {"Missing prototype", [&] { return MeshDetail(nullptr); }},
        {"Missing prototype rock",
         [&]
         {
             // With the flag off the object is not used as a mesh, and there is no texture to make
             // grass from.
             DetailPrototype p = MeshDetail(&Rock(&RockMesh(true, true, true), {&material}));
             p.usePrototypeMesh = 0;
             return p;
         }},
    };
    for (const Case& c : cases)
    {
        DetailPrototype p = c.make();
        // What an earlier refresh left behind.
        p.vertices.push_back(Vector3f(1, 2, 3));
        p.uvs.push_back(Vector2f(1, 1));
        p.colors.push_back(ColorRGBA32(1, 1, 1, 1));
        p.triangles.push_back(0);
        p.normals.push_back(Vector3f(0, 0, 1));
        // Starts non-null, so a refused prototype has to clear it and cannot leave a texture from
        // an earlier call.
        Texture2D* atlasSource = texture;
        std::string reason;
        EXPECT_FALSE(DetailDatabase::RefreshPrototypesStep1(p, atlasSource, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(atlasSource, nullptr) << c.reason;
        // Old geometry has to go, since a prototype without vertices places nothing in the patch
        // meshes. The normals are left as they were.
        EXPECT_TRUE(p.vertices.empty() && p.uvs.empty() && p.colors.empty() && p.triangles.empty()) << c.reason;
        EXPECT_EQ(p.normals.size(), 1u) << c.reason;
    }
}

TEST_F(DetailPrototypeTest, PrototypesAreRefreshedOnlyWhileDirtyAndAFailureKeepsItsPlace)
{
    DetailDatabase& details = data->GetDetailDatabase();
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    // The unusable prototype comes first, so dropping it would move the grass from index 1 to 0
    // and break the link between layer and prototype.
    list.push_back(MeshDetail(nullptr));
    DetailPrototype grass;
    grass.prototypeTexture = texture;
    list.push_back(grass);
    details.SetDetailPrototypes(list);
    EXPECT_TRUE(details.ArePrototypesDirty());
    details.UpdateDetailPrototypesIfDirty();
    EXPECT_FALSE(details.ArePrototypesDirty());
    ASSERT_EQ(details.GetDetailPrototypes().size(), 2u);
    EXPECT_TRUE(details.GetDetailPrototypes()[0].vertices.empty());
    ASSERT_EQ(details.GetDetailPrototypes()[1].vertices.size(), 4u);
    // Clean: a second call prepares nothing again.
    details.GetDetailPrototypes()[1].vertices.clear();
    details.UpdateDetailPrototypesIfDirty();
    EXPECT_TRUE(details.GetDetailPrototypes()[1].vertices.empty());
    // Setting the list marks it dirty even when nothing in it changed. The argument is the
    // database's own list, so SetDetailPrototypes has to cope with being handed the list it is
    // about to replace.
    details.SetDetailPrototypes(details.GetDetailPrototypes());
    details.UpdateDetailPrototypesIfDirty();
    EXPECT_EQ(details.GetDetailPrototypes()[1].vertices.size(), 4u);
}

// Version 1 had no mesh flag: a prototype with an object reads as a mesh detail, one without as
// grass, whatever the flag's bytes say; the current version keeps the stored flag.
TEST_F(DetailPrototypeTest, AVersion1PrototypeIsAMeshDetailExactlyWhenItHasAnObject)
{
    Orvane::GameObject& go = Rock(&RockMesh(true, true, true), {&RockMaterial(texture)});
    DetailDatabase& details = data->GetDetailDatabase();
    DetailPrototype withObject;
    withObject.prototype = &go;
    // Both flags contradict their prototype on purpose: off with an object, on without one. A
    // reader that derives the flag and one that keeps it then give opposite results.
    withObject.usePrototypeMesh = 0;
    DetailPrototype without;
    without.usePrototypeMesh = 1;
    details.GetDetailPrototypes().push_back(withObject);
    details.GetDetailPrototypes().push_back(without);

    // Written once in the current layout; both reads below use these same bytes.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*data);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*data, tree);
    int marked = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), "DetailPrototype") == 0)
        {
            EXPECT_EQ(tree.GetNode(i).m_Version, 2);
            // Only the version number in the type tree changes. The layout still matches the
            // bytes, so any difference in the result comes from the version alone.
            tree.GetNode(i).m_Version = 1;
            ++marked;
        }
    }
    // The tree describes the array's element type once, so one node is expected although two
    // prototypes were written.
    ASSERT_EQ(marked, 1);

    auto produce = [] { return static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault)); };
    TerrainData& old = *produce();
    // This read follows the tree and so sees version 1. The ReadObject call further down gets no
    // tree and takes the bytes as the current version.
    ObjectTransferTesting::SafeReadObject(old, tree, bytes);
    ASSERT_EQ(old.GetDetailDatabase().GetDetailPrototypes().size(), 2u);
    EXPECT_EQ(old.GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh, 1);
    EXPECT_EQ(old.GetDetailDatabase().GetDetailPrototypes()[1].usePrototypeMesh, 0);

    TerrainData& current = *produce();
    ObjectTransferTesting::ReadObject<false>(current, bytes);
    ASSERT_EQ(current.GetDetailDatabase().GetDetailPrototypes().size(), 2u);
    EXPECT_EQ(current.GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh, 0);
    EXPECT_EQ(current.GetDetailDatabase().GetDetailPrototypes()[1].usePrototypeMesh, 1);
    // The fixture's TearDown reaches only data, so these two assets are cleaned here.
    for (TerrainData* read : {&old, &current})
        read->GetSplatDatabase().MainThreadCleanup();
}
// One atlas holds every prototype's texture: a texture used twice has one rectangle, a prototype
// without a texture gets (0, 0, 0, 0), and each uv lands on its own texture's pixels.
TEST_F(DetailPrototypeTest, TheAtlasSharesARectanglePerTextureAndGivesNoTextureTheZeroRectangle)
{
    Texture2D& red = Solid(ColorRGBA32(255, 0, 0, 255));
    Texture2D& blue = Solid(ColorRGBA32(0, 0, 255, 255));
    Orvane::GameObject& rock = Rock(&RockMesh(true, true, true), {&RockMaterial(nullptr)});
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    // Red is used at both ends of the list, with a prototype without a texture and another texture
    // in between. Rectangles therefore have to be matched by prototype and not by the order of
    // distinct textures.
    list.push_back(Grass(&red));
    list.push_back(MeshDetail(&rock));
    list.push_back(Grass(&blue));
    list.push_back(Grass(&red));
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailPrototypes(list);
    details.UpdateDetailPrototypesIfDirty();

    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), 61);
    EXPECT_EQ(atlas->GetWrapMode(), kTexWrapClamp);
    const dynamic_array<DetailPrototype>& p = details.GetDetailPrototypes();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p[0].uvs[i], p[3].uvs[i]) << "one texture, one rectangle";
    for (const Vector2f& uv : p[1].uvs)
        EXPECT_EQ(uv, Vector2f(0, 0)) << "no texture: the zero rectangle";
    // The quad's uv (0, 0) and (1, 1) corners span the texture's rectangle, inside the atlas.
    const Vector2f redMin = p[0].uvs[0], redMax = p[0].uvs[2], blueMin = p[2].uvs[0], blueMax = p[2].uvs[2];
    // A uv span times the atlas size gives pixels: the 4-pixel texture must keep its full size in
    // the atlas.
    EXPECT_FLOAT_EQ((redMax.x - redMin.x) * float(atlas->GetDataWidth()), 4.0f);
    EXPECT_FLOAT_EQ((blueMax.y - blueMin.y) * float(atlas->GetDataHeight()), 4.0f);
    EXPECT_FALSE(redMin == blueMin);
    // The middle of each rectangle is read, away from edges where a neighbouring texture could be
    // picked up.
    const Vector2f redMid = (redMin + redMax) * 0.5f, blueMid = (blueMin + blueMax) * 0.5f;
    EXPECT_EQ(AtlasAt(*atlas, redMid), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(AtlasAt(*atlas, blueMid), ColorRGBA32(0, 0, 255, 255));
    // Saved with the asset for the loading thread, one entry per prototype.
    ASSERT_EQ(details.GetPreloadTextureAtlasData().size(), 4u);
    // The rock has no texture but still takes an entry, with instance ID 0, so entry i stays with
    // prototype i.
    EXPECT_EQ(details.GetPreloadTextureAtlasData()[1].GetInstanceID(), 0);
    EXPECT_EQ(details.GetPreloadTextureAtlasData()[2].GetInstanceID(), blue.GetInstanceID());

    // A second refresh packs the same atlas again and moves fresh uvs, not the moved ones.
    details.RefreshPrototypes();
    EXPECT_EQ(details.GetAtlasTexture(), atlas);
    // The refresh has to rebuild the quad's 0 to 1 uvs before moving them. Moving the already
    // moved ones would scale them into the rectangle twice.
    EXPECT_EQ(details.GetDetailPrototypes()[2].uvs[0], blueMin);
}

// The loading thread packs the atlas through the thread-safe lookup beside a main thread that
// keeps looking the textures up; the instance ID, the uv move and the upload come on the main
// thread, and give what a main-thread packing gives.
TEST_F(DetailPrototypeTest, TheAtlasIsPackedOnTheLoadingThreadAndTakenOverOnTheMainThreadThreaded)
{
    Texture2D& red = Solid(ColorRGBA32(255, 0, 0, 255));
    Texture2D& green = Solid(ColorRGBA32(0, 255, 0, 255));
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    list.push_back(Grass(&green));
    list.push_back(Grass(&red));
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailPrototypes(list);
    details.UpdateDetailPrototypesIfDirty();
    // A copy of the uvs from a packing done wholly on the main thread, kept to compare with the
    // threaded result.
    const std::vector<Vector2f> mainThreadUVs(details.GetDetailPrototypes()[1].uvs.begin(),
                                              details.GetDetailPrototypes()[1].uvs.end());
    // Drops the atlas but leaves the loading thread its input: the preload list that the first
    // packing filled.
    details.MainThreadCleanup();
    ASSERT_EQ(details.GetAtlasTexture(), nullptr);

    // Looked up before the thread starts, so the loop below needs only the number.
    const int redID = red.GetInstanceID();
    std::thread loading([&details] { details.AwakeFromLoadThreaded(); });
    int seen = 0;
    // Many lookups in a row make it likely that some overlap the packing. Each one must still find
    // the texture.
    for (int i = 0; i < 2000; ++i)
        seen += Object::IDToPointer(redID) == &red ? 1 : 0;
    // Nothing in details is read before the thread has ended.
    loading.join();
    EXPECT_EQ(seen, 2000);
    // The loading thread only prepares the rectangles. The list stays dirty, so the next update
    // still builds the geometry and moves the uvs.
    EXPECT_TRUE(details.ArePrototypesDirty());
    EXPECT_TRUE(details.HasPreloadAtlasRects());
    EXPECT_EQ(details.GetAtlasTexture(), nullptr) << "no instance ID before the main thread's step";

    details.UpdateDetailPrototypesIfDirty();
    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), 61);
    EXPECT_FALSE(details.HasPreloadAtlasRects()) << "the rectangles are taken once";
    const dynamic_array<Vector2f>& uvs = details.GetDetailPrototypes()[1].uvs;
    ASSERT_EQ(uvs.size(), mainThreadUVs.size());
    for (size_t i = 0; i < uvs.size(); ++i)
        EXPECT_EQ(uvs[i], mainThreadUVs[i]) << i;
    // Equal uvs alone do not show that the pixels arrived, so the middle of red's rectangle is
    // read as well.
    EXPECT_EQ(AtlasAt(*atlas, (uvs[0] + uvs[2]) * 0.5f), ColorRGBA32(255, 0, 0, 255));
}

// Rectangle i belongs to prototype i: a preload list of another length, or one naming a missing
// texture, leaves the loading thread nothing to do and the main thread packs.
TEST_F(DetailPrototypeTest, APreloadListThatDoesNotMatchThePrototypesIsPackedOnTheMainThread)
{
    Texture2D& red = Solid(ColorRGBA32(255, 0, 0, 255));
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    list.push_back(Grass(&red));
    list.push_back(Grass(&red));
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailPrototypes(list);
    // Variant 0 has one entry for two prototypes; variant 1 has two entries, the second of them
    // null.
    for (int variant = 0; variant < 2; ++variant)
    {
        // Each pass starts without an atlas, so the one found below was made in that pass.
        details.MainThreadCleanup();
        dynamic_array<PPtr<Texture2D>>& preload = details.GetPreloadTextureAtlasData();
        preload.clear();
        preload.push_back(PPtr<Texture2D>(&red));
        if (variant == 1)
            preload.push_back(PPtr<Texture2D>()); // the right length, one entry missing
        details.AwakeFromLoadThreaded();
        EXPECT_FALSE(details.HasPreloadAtlasRects()) << variant;
        // With no rectangles waiting, this call has to do the packing itself.
        details.UpdateDetailPrototypesIfDirty();
        ASSERT_NE(details.GetAtlasTexture(), nullptr) << variant;
        const Vector2f& top = details.GetDetailPrototypes()[1].uvs[2];
        // The zero rectangle would put every uv at (0, 0), so a positive x shows that the second
        // prototype got a real one.
        EXPECT_GT(top.x, 0.0f) << variant;
        // Red is the only texture packed, so the point half way to its top-right corner is
        // expected to be red.
        EXPECT_EQ(AtlasAt(*details.GetAtlasTexture(), top * 0.5f), ColorRGBA32(255, 0, 0, 255)) << variant;
    }
}
} // namespace
} // namespace DetailPrototypeTests

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ObjectModelTesting;

namespace
{
int s_WatchedScript = 0;

// Class 50: an asset that, when it is loaded, notes whether the watched script already was.
class ScriptCheckingAsset : public NamedObject
{
    ORVANE_DECLARE_OBJECT(ScriptCheckingAsset, NamedObject, 50, "ScriptCheckingAsset")
public:
    ScriptCheckingAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Journal().push_back(std::string("loaded ") + GetName() + " script " +
                            (Object::IDToPointer(s_WatchedScript) != nullptr ? "loaded" : "absent"));
    }
};
ORVANE_IMPLEMENT_OBJECT(ScriptCheckingAsset, false)

void RegisterResourceTestClasses()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(ScriptCheckingAsset::kClassID, &ScriptCheckingAsset::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

class ResourcesTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        Journal().clear();
        StartObjectModel(&RegisterResourceTestClasses);
        InitPathNamePersistentManager();
        BuiltinResourceManager::StaticDestroy();
        BuiltinResourceManager::StaticInitialize();
    }
    void TearDown() override
    {
        BuiltinResourceManager::StaticDestroy();
        ObjectModelTest::TearDown();
        CleanupPersistentManager();
    }
    static PPtr<Object> Ref(int id)
    {
        PPtr<Object> ref;
        ref.SetInstanceID(id);
        return ref;
    }
    static std::vector<int> Ids(ResourceManager::range range)
    {
        std::vector<int> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    static ResourceManager::Dependency Depends(int asset, std::vector<int> on)
    {
        ResourceManager::Dependency dependency;
        dependency.m_Object = Ref(asset);
        for (int id : on)
            dependency.m_Dependencies.push_back(Ref(id));
        return dependency;
    }
    ResourceManager m_Resources{kMemBaseObject, kCreateObjectDefault};
};

constexpr ClassIDType kShader = 48, kFont = 128, kTexture2D = kClassTexture2D;
} // namespace

TEST_F(ResourcesTest, PathRangesIgnoreCaseKeepContainerOrderAndNeedThePathWithoutExtension)
{
    m_Resources.AddResource("prefabs/enemy", Ref(7));
    m_Resources.AddResource("prefabs/enemy", Ref(3));
    m_Resources.AddResource("ui/button", Ref(5));

    EXPECT_EQ(Ids(m_Resources.GetPathRange("Prefabs/Enemy")), (std::vector<int>{7, 3}));
    EXPECT_EQ(Ids(m_Resources.GetPathRange("prefabs/enemy")), (std::vector<int>{7, 3}));
    EXPECT_TRUE(Ids(m_Resources.GetPathRange("Prefabs/Enemy.prefab")).empty());
    EXPECT_TRUE(Ids(m_Resources.GetPathRange("prefabs")).empty());
    EXPECT_EQ(Ids(m_Resources.GetAll()), (std::vector<int>{7, 3, 5}));
}

TEST_F(ResourcesTest, DependenciesAreListedOnceDepthFirstStartingWithTheAsset)
{
    // Stored out of instance-ID order, with a cycle back to the asset.
    m_Resources.SetDependentAssets({Depends(30, {10}), Depends(10, {20, 30}), Depends(20, {30})});

    const struct
    {
        int asset;
        std::vector<int> expected;
    } cases[] = {{10, {10, 20, 30}}, {20, {20, 30, 10}}, {99, {99}}};
    for (const auto& c : cases)
    {
        dynamic_array<int> out(kMemTempAlloc);
        m_Resources.FindDependencies(c.asset, out);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.expected) << c.asset;
    }
}

TEST_F(ResourcesTest, BuiltinTableNamesEveryResourceSortedWithInstanceIDsOfItsFile)
{
    BuiltinResourceManager::InitializeAllResources();
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    PersistentManager& persistent = GetPersistentManager();

    const auto& resources = builtins.GetResources();
    EXPECT_EQ(resources.size(), 66u);
    EXPECT_TRUE(std::is_sorted(resources.begin(), resources.end(),
                               [](const auto& a, const auto& b)
                               {
                                   const int order = std::strcmp(a.name, b.name);
                                   return order < 0 || (order == 0 && a.classID < b.classID);
                               }));
    const struct
    {
        ClassIDType classID;
        const char* name;
        int64_t fileID;
    } cases[] = {{kTexture2D, "Arial.ttf", 10103},
                 {kFont, "Arial.ttf", 10102},
                 {21, "Arial.ttf", 10100},
                 {kShader, "Internal-ErrorShader.shader", 17},
                 {kTexture2D, "GameSkin/box.png", 11001},
                 {kTexture2D, "GameSkin/textfield hover.png", 11026},
                 {115, "GUISkin", 12001}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(builtins.GetResourceInstanceID(c.classID, c.name),
                  persistent.GetInstanceIDFromPathAndFileID("Library/orvane default resources", c.fileID))
            << c.name;
    }
    EXPECT_EQ(builtins.GetResourceInstanceID(kShader, "Arial.ttf"), 0);
    EXPECT_EQ(builtins.GetResourceInstanceID(kFont, "Missing.ttf"), 0);
}

TEST_F(ResourcesTest, BeforeInitialisationOnlyTheEarlyNamesAreTriedAndLogged)
{
    CapturedLog log;
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(kShader, "Internal-Halo.shader"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Internal-Halo.shader could not be loaded from the resource file!"));
    log.Clear();
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(kShader, "Font.shader"), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ResourcesTest, FetchesCheckTheClassAndDestroyingEmptiesTheTable)
{
    BuiltinResourceManager::InitializeAllResources();
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    // Live objects standing in for what the resource file would load.
    Object* soft = Object::Produce(kTexture2D, builtins.GetResourceInstanceID(kTexture2D, "Soft.psd"), kMemBaseObject,
                                   kCreateObjectDefault);
    const int fontShader = builtins.GetResourceInstanceID(kShader, "Font.shader");
    Object::Produce(kTexture2D, fontShader, kMemBaseObject, kCreateObjectDefault);

    CapturedLog log;
    EXPECT_EQ(builtins.GetResource(kTexture2D, "Soft.psd"), soft);
    EXPECT_EQ(builtins.GetResource(kShader, "Font.shader"), nullptr) << "a texture is no shader";
    EXPECT_TRUE(log.Contains("The resource Font.shader could not be loaded from the resource file!"));

    const int softID = soft->GetInstanceID();
    BuiltinResourceManager::DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(softID), nullptr);
    EXPECT_EQ(Object::IDToPointer(fontShader), nullptr);
    EXPECT_TRUE(builtins.GetResources().empty());
    log.Clear();
    EXPECT_EQ(builtins.GetResource(kTexture2D, "Soft.psd"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
}

TEST_F(ResourcesTest, PreloadingLoadsTheScriptsBeforeAnyOtherDependencyButNotTheAssetItself)
{
    ScopedFileSystem fileSystem;
    InitializeAsyncReadManager();
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/resources.assets";
    ContentFile file;
    std::string error;
    ASSERT_TRUE(BuildContentFile("{\"file\": \"" + path +
                                     "\", \"objects\": ["
                                     "{\"id\": 1, \"class\": \"ScriptCheckingAsset\", \"name\": \"prefab\"},"
                                     "{\"id\": 2, \"class\": \"ScriptCheckingAsset\", \"name\": \"material\"},"
                                     "{\"id\": 3, \"class\": \"MonoScript\", \"name\": \"Main\"},"
                                     "{\"id\": 4, \"class\": \"ScriptCheckingAsset\", \"name\": \"texture\"}]}",
                                 file, error))
        << error;
    folder.Write("resources.assets", std::string(file.bytes.begin(), file.bytes.end()));
    PersistentManager& persistent = GetPersistentManager();
    auto id = [&](int64_t local) { return persistent.GetInstanceIDFromPathAndFileID(path, local); };
    s_WatchedScript = id(3);
    // prefab → material, script; material → texture. The script comes second in the list.
    m_Resources.SetDependentAssets({Depends(id(1), {id(2), id(3)}), Depends(id(2), {id(4)})});
    Journal().clear();

    m_Resources.PreloadDependencies(id(1));

    EXPECT_EQ(Journal(), (std::vector<std::string>{"loaded material script loaded", "loaded texture script loaded"}));
    EXPECT_EQ(Object::IDToPointer(id(1)), nullptr) << "the asset itself is left to its caller";
    EXPECT_NE(Object::IDToPointer(id(3)), nullptr);
    s_WatchedScript = 0;
    CleanupAsyncReadManager();
}

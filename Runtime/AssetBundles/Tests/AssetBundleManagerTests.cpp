#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace PersistentManagerTesting;

namespace
{
AssetBundle& MakeBundle(const char* name, std::initializer_list<const char*> scenes = {})
{
    auto* bundle =
        static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    bundle->m_AssetBundleName.assign(name, kMemString);
    bundle->m_IsStreamedSceneAssetBundle = scenes.size() != 0;
    for (const char* scene : scenes)
        bundle->m_Container.emplace(scene, AssetBundle::AssetInfo());
    bundle->BuildLookupAndNameContainerFromPathContainer();
    return *bundle;
}

// The asset is offered by the bundle with the given objects as its preload range.
void Offer(AssetBundle& bundle, int assetID, std::initializer_list<int> preload)
{
    AssetBundle::AssetInfo info;
    info.asset = PPtr<Object>::FromInstanceID(assetID);
    info.preloadIndex = int(bundle.m_PreloadTable.size());
    info.preloadSize = int(preload.size());
    for (int id : preload)
        bundle.m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    bundle.m_Container.emplace("assets/" + std::to_string(assetID), info);
    bundle.BuildLookupAndNameContainerFromPathContainer();
}

class AssetBundleManagerTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        GetAssetBundleManager().ResetForTests();
    }
    void TearDown() override
    {
        GetAssetBundleManager().ResetForTests();
        PersistentManagerTest::TearDown();
    }
    // Objects of the given classes, without type trees (only their classes and places matter).
    void WriteClassFile(const std::string& name, std::initializer_list<std::pair<int64_t, int>> objects)
    {
        SerializedFileDescription description;
        description.typeTrees = false;
        for (int classID : {316, 115})
        {
            SerializedFileWriterType type;
            type.classID = classID;
            description.types.push_back(type);
        }
        for (const auto& [localID, classID] : objects)
        {
            SerializedFileWriterObject object;
            object.localID = localID;
            object.typeID = classID;
            object.classID = int16_t(classID);
            object.bytes.assign(4, 0);
            description.objects.push_back(object);
        }
        WriteBytes(name, WriteSerializedFile(description));
    }
    int ID(const char* file, int64_t localID) { return Manager().GetInstanceIDFromPathAndFileID(file, localID); }
    std::vector<int> Collect(const AssetBundle* bundle, std::vector<ConstantString> dependencies,
                             std::initializer_list<int> ids, bool scriptsOnly = false)
    {
        dynamic_array<int> list;
        for (int id : ids)
            list.push_back(id);
        GetAssetBundleManager().CollectPreloadDataDependencies(bundle, dependencies, scriptsOnly, list);
        return std::vector<int>(list.begin(), list.end());
    }
};

TEST(AssetBundlePrefix, NamesGiveTheirVirtualFolder)
{
    struct Case
    {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"CAB-8f3a", "CAB-8f3a/"},
        {"CustomAssetBundle-12", "CustomAssetBundle-12/"},
        {"BuildPlayer-Main.sharedAssets", "BuildPlayer-Main/"},
        {"BuildPlayer-Scenes/Main.level", "Main/"},
        {"level0", ""},
        {"cab-lower", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetAssetBundlePrefix(c.name), c.prefix) << c.name;
        EXPECT_EQ(GetAbsoluteAssetBundlePrefix(c.name), std::string("archive:/") + c.prefix) << c.name;
    }
    EXPECT_TRUE(IsSerializedFileAssetFilePath("archive:/CAB-1/CAB-1"));
    EXPECT_TRUE(IsSerializedFileAssetFilePath("a/b.sharedAssets"));
    EXPECT_FALSE(IsSerializedFileAssetFilePath("a/b.resS"));
    EXPECT_FALSE(IsSerializedFileAssetFilePath("a/b.ASSETS"));
}

TEST_F(AssetBundleManagerTest, SceneNameClashWarnsAndEachUnloadRemovesOnlyItsOwnEntries)
{
    AssetBundle& first = MakeBundle("first", {"assets/scenes/level.level", "assets/scenes/menu.level"});
    AssetBundle& second = MakeBundle("second", {"assets/other/level.level"});
    AssetBundleManager& manager = GetAssetBundleManager();
    CapturedLog log;
    manager.RegisterAssetBundle(&first);
    EXPECT_EQ(log.Text(), "");
    manager.RegisterAssetBundle(&second);
    EXPECT_TRUE(log.Contains("Level 'level' is already registered with another AssetBundle"));
    EXPECT_EQ(manager.FindAssetBundleByScene("level"), &first);

    manager.UnloadAssetBundle(&second);
    EXPECT_EQ(manager.FindAssetBundleByScene("level"), &first);
    EXPECT_EQ(manager.FindAssetBundleByName("second"), nullptr);
    manager.UnloadAssetBundle(&first);
    EXPECT_EQ(manager.FindAssetBundleByScene("level"), nullptr);
    EXPECT_EQ(manager.FindAssetBundleByScene("menu"), nullptr);
}

TEST_F(AssetBundleManagerTest, NameRegisteredTwicePointsToTheLastAndEitherUnloadRemovesIt)
{
    AssetBundle& a = MakeBundle("same");
    AssetBundle& b = MakeBundle("same");
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.RegisterAssetBundle(&a);
    manager.RegisterAssetBundle(&b);
    EXPECT_EQ(manager.FindAssetBundleByName("same"), &b);
    manager.UnloadAssetBundle(&a);
    EXPECT_EQ(manager.FindAssetBundleByName("same"), nullptr);
    // A bundle without a name never enters the name map.
    AssetBundle& unnamed = MakeBundle("");
    manager.RegisterAssetBundle(&unnamed);
    EXPECT_EQ(manager.FindAssetBundleByName(""), nullptr);
}

TEST_F(AssetBundleManagerTest, PreloadListsPutScriptsFirstThenFileAndLocalIDOrder)
{
    WriteClassFile("first.assets", {{9, 316}, {2, 316}, {4, 115}});
    WriteClassFile("second.assets", {{-5, 316}, {1, 316}, {3, 115}});
    const int f9 = ID("first.assets", 9), f2 = ID("first.assets", 2), script1 = ID("first.assets", 4);
    const int s1 = ID("second.assets", 1), sNeg = ID("second.assets", -5), script2 = ID("second.assets", 3);
    Manager().Lock();
    for (const char* file : {"first.assets", "second.assets"})
        ASSERT_NE(Manager().GetSerializedFileInternal(file), nullptr);
    Manager().Unlock();
    EXPECT_EQ(Collect(nullptr, {}, {s1, f9, script2, sNeg, f2, script1}),
              (std::vector<int>{script1, script2, f2, f9, sNeg, s1}));
    EXPECT_EQ(Collect(nullptr, {}, {s1, f9, script2, sNeg, f2, script1}, true), (std::vector<int>{script1, script2}));
    EXPECT_TRUE(Collect(nullptr, {}, {}).empty());
}

TEST_F(AssetBundleManagerTest, DependenciesAreFollowedAcrossBundlesUnlessTheObjectIsLoaded)
{
    WriteStoredFile("objects.assets", {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    const int asset = ID("objects.assets", 1), middle = ID("objects.assets", 2), deep = ID("objects.assets", 3),
              cycle = ID("objects.assets", 4);
    AssetBundle& top = MakeBundle("top");
    AssetBundle& shared = MakeBundle("shared");
    top.m_Dependencies.emplace_back("shared", kMemString);
    shared.m_Dependencies.emplace_back("top", kMemString);
    Offer(top, asset, {middle});
    Offer(shared, middle, {deep, cycle});
    Offer(top, cycle, {asset}); // back to the start: each object is taken once
    GetAssetBundleManager().RegisterAssetBundle(&top);
    GetAssetBundleManager().RegisterAssetBundle(&shared);
    const std::vector<ConstantString>& dependencies = top.m_Dependencies;

    EXPECT_EQ(Collect(&top, dependencies, {asset}), (std::vector<int>{asset, middle, deep, cycle}));
    // Without dependencies only the given objects count.
    EXPECT_EQ(Collect(&top, {}, {asset}), std::vector<int>{asset});

    // A loaded object is preloaded itself, but the bundles behind it are not searched.
    ASSERT_NE(LoadedThing(middle), nullptr);
    EXPECT_EQ(Collect(&top, dependencies, {asset}), (std::vector<int>{asset, middle}));
}
// Another thread may unload a bundle while the walk is inside it (a scene load's walk runs on
// the loading thread). The walk keeps no pointer to a registry bundle past the lock: the
// unloaded bundle is no longer searched, and what it already gave still counts.
TEST_F(AssetBundleManagerTest, ABundleUnloadedWhileTheWalkIsInsideItIsNoLongerSearched)
{
    WriteStoredFile("objects.assets", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    const int asset = ID("objects.assets", 1), middle = ID("objects.assets", 2), deep = ID("objects.assets", 3),
              cycle = ID("objects.assets", 4), onlyShared = ID("objects.assets", 5);
    AssetBundle& top = MakeBundle("top");
    AssetBundle* shared = &MakeBundle("shared");
    top.m_Dependencies.emplace_back("shared", kMemString);
    shared->m_Dependencies.emplace_back("top", kMemString);
    Offer(top, asset, {middle});
    Offer(*shared, middle, {deep, cycle});
    Offer(top, cycle, {asset});
    Offer(*shared, deep, {onlyShared}); // reached only through the shared bundle
    GetAssetBundleManager().RegisterAssetBundle(&top);
    GetAssetBundleManager().RegisterAssetBundle(shared);

    struct Walk
    {
        AssetBundle* shared;
        std::vector<std::string> entered;
    } walk{shared, {}};
    GetAssetBundleManager().SetPreloadWalkObserverForTests(
        [](const char* name, void* data)
        {
            Walk& w = *static_cast<Walk*>(data);
            w.entered.push_back(name);
            if (w.shared == nullptr || w.entered.back() != "shared")
                return;
            // The unload, as the main thread runs it: unregister, then destroy.
            GetAssetBundleManager().UnloadAssetBundle(w.shared);
            LockObjectCreation();
            delete_object_internal(w.shared);
            UnlockObjectCreation();
            w.shared = nullptr;
        },
        &walk);
    const std::vector<int> collected = Collect(&top, top.m_Dependencies, {asset});
    GetAssetBundleManager().SetPreloadWalkObserverForTests(nullptr, nullptr);

    // The shared bundle gave middle's range before it went; deep's range was its alone.
    std::vector<int> expected{asset, middle, deep, cycle};
    std::sort(expected.begin(), expected.end());
    std::vector<int> sorted = collected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(walk.entered, (std::vector<std::string>{"top", "shared", "top"}));
    EXPECT_EQ(walk.shared, nullptr);
}
} // namespace

// Loading assets from a loaded bundle (with the scripting runtime, whose classes decide which
// objects match a requested type), closing bundles, and a scene bundle end to end.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleScripting.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManagerScripting.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

using namespace BundleTesting;
using PersistentManagerTesting::StoredThing;

namespace
{
// The path "assets/pair.asset" holds a thing (preloading 3 and 4) and a texture sub-asset
// (preloading 4 and 5); "assets/alone.asset" preloads nothing.
const std::vector<std::string> kPairBundle = {R"({"file": "CAB-pair", "objects": [
    {"id": 1, "class": "AssetBundle", "fields": {
        "m_PreloadTable": [{"id": 3}, {"id": 4}, {"id": 4}, {"id": 5}],
        "m_Container": [
            {"first": "assets/pair.asset", "second": {"preloadIndex": 0, "preloadSize": 2, "asset": {"id": 2}}},
            {"first": "assets/pair.asset", "second": {"preloadIndex": 2, "preloadSize": 2, "asset": {"id": 6}}},
            {"first": "assets/alone.asset", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 7}}}],
        "m_MainAsset": {"preloadIndex": 0, "preloadSize": 2, "asset": {"id": 2}}}},
    {"id": 2, "class": "StoredThing", "fields": {"value": 2}},
    {"id": 3, "class": "StoredThing", "fields": {"value": 3}},
    {"id": 4, "class": "StoredThing", "fields": {"value": 4}},
    {"id": 5, "class": "StoredThing", "fields": {"value": 5}},
    {"id": 6, "class": "StoredTexture", "fields": {"value": 6}},
    {"id": 7, "class": "StoredThing", "fields": {"value": 7}}]})"};

// The scripting runtime's own set-up, reached from another fixture.
struct ScriptingRuntime : ScriptingTesting::ScriptingTest
{
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
};

class AssetBundleUseTest : public BundleLoadTest
{
protected:
    void SetUp() override
    {
        m_Runtime.Up();
        BundleLoadTest::SetUp();
        ScriptingTesting::InstallTestScriptingManager();
        SceneLoadTesting::LogLines().clear(); // the test engine library lacks most core classes
        m_Object = ClassNamed("Object");
        m_Texture = ClassNamed("Texture");
    }
    void TearDown() override
    {
        BundleLoadTest::TearDown();
        m_Runtime.Down();
    }
    static MonoClass* ClassNamed(const char* name)
    {
        return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", name);
    }
    AssetBundle* LoadPair()
    {
        const Bytes bytes = BuildBundle("pair", kPairBundle, ArchiveForm::kLz4Chunks);
        return LoadAssetBundleFromMemory(bytes.data(), (unsigned long)bytes.size(), 0);
    }
    int ID(int64_t localID)
    {
        return GetPersistentManager().GetInstanceIDFromPathAndFileID("archive:/CAB-pair/CAB-pair", localID);
    }
    static int ValueOf(Object* object)
    {
        if (auto* thing = dynamic_object_cast<StoredThing>(object))
            return thing->fields.value;
        if (auto* texture = dynamic_object_cast<SceneLoadTesting::StoredTexture>(object))
            return texture->value;
        return -1;
    }
    static std::vector<int> Values(const dynamic_array<Object*>& objects)
    {
        std::vector<int> values;
        for (Object* object : objects)
            values.push_back(ValueOf(object));
        return values;
    }

    ScriptingRuntime m_Runtime;
    MonoClass* m_Object = nullptr;
    MonoClass* m_Texture = nullptr;
};

TEST_F(AssetBundleUseTest, FirstEntryPreloadsButResultsWalkTheWholeRangeForTheType)
{
    AssetBundle* bundle = LoadPair();
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(m_Texture, nullptr);
    AssetBundleLoadAssetOperation* operation =
        AssetBundleLoadAssetOperation::LoadAsset(*bundle, "Pair", m_Texture, false);
    EXPECT_EQ(operation->GetPreloadList(), (std::vector<int>{std::min(ID(3), ID(4)), std::max(ID(3), ID(4))}));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(ValueOf(operation->GetLoadedAsset()), 6);
    EXPECT_EQ(Object::IDToPointer(ID(5)), nullptr); // the sub-asset's own preload was not read
    operation->Release();
}

TEST_F(AssetBundleUseTest, OverlappingPreloadRangesLoadEachObjectOnce)
{
    AssetBundle* bundle = LoadPair();
    ASSERT_NE(bundle, nullptr);
    AssetBundleLoadAssetOperation* operation =
        AssetBundleLoadAssetOperation::LoadAsset(*bundle, "assets/pair.asset", m_Object, true);
    std::vector<int> expected{ID(3), ID(4), ID(5)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(operation->GetPreloadList(), expected);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    dynamic_array<Object*> all;
    operation->GetAllLoadedAssets(all);
    EXPECT_EQ(Values(all), (std::vector<int>{2, 6}));
    operation->Release();
}

TEST_F(AssetBundleUseTest, AssetsAlreadyInMemoryAndUnknownNamesAreDoneAtOnce)
{
    AssetBundle* bundle = LoadPair();
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(ValueOf(ForceLoadPtr(PPtr<Object>::FromInstanceID(ID(2)))), 2);
    AssetBundleLoadAssetOperation* loaded = AssetBundleLoadAssetOperation::LoadAsset(*bundle, "pair", m_Object, false);
    EXPECT_TRUE(loaded->IsDone());
    EXPECT_EQ(ValueOf(loaded->GetLoadedAsset()), 2);
    loaded->Release();
    // The main asset is the same thing: done at once, and the synchronous load returns it too.
    AssetBundleLoadAssetOperation* main = AssetBundleLoadAssetOperation::LoadAsset(*bundle, "", m_Object, false);
    EXPECT_TRUE(main->IsDone());
    EXPECT_EQ(ValueOf(main->GetLoadedAsset()), 2);
    main->Release();
    EXPECT_EQ(ValueOf(LoadMainObjectFromAssetBundle(*bundle)), 2);

    AssetBundleLoadAssetOperation* none = AssetBundleLoadAssetOperation::LoadAsset(*bundle, "missing", m_Object, true);
    EXPECT_TRUE(none->IsDone());
    EXPECT_EQ(none->GetLoadedAsset(), nullptr);
    none->Release();
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleUseTest, BundleWithoutMainAssetLogsAndGivesNothing)
{
    const Bytes bytes = BuildBundle("bare", {R"({"file": "CAB-bare", "objects": [{"id": 1, "class": "AssetBundle"}]})"},
                                    ArchiveForm::kUncompressed);
    AssetBundle* bundle = LoadAssetBundleFromMemory(bytes.data(), (unsigned long)bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);
    AssetBundleLoadAssetOperation* main = AssetBundleLoadAssetOperation::LoadAsset(*bundle, "", m_Object, false);
    EXPECT_TRUE(main->IsDone());
    EXPECT_EQ(main->GetLoadedAsset(), nullptr);
    main->Release();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"AssetBundle bare doesn't have main asset!"});
}

TEST_F(AssetBundleUseTest, SynchronousLoadsByNameAndTypeAndTheNameList)
{
    AssetBundle* bundle = LoadPair();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(ValueOf(LoadNamedObjectFromAssetBundle(*bundle, "PAIR.ASSET", m_Texture)), 6);
    EXPECT_EQ(Object::IDToPointer(ID(5)) != nullptr, true); // the texture's preload came first
    std::vector<Object*> out;
    LoadAssetWithSubAssetFromAssetBundle(*bundle, "", m_Object, out);
    std::vector<int> values;
    for (Object* object : out)
        values.push_back(ValueOf(object));
    EXPECT_EQ(values, (std::vector<int>{7, 2, 6}));
    std::vector<OrvaneStr> names;
    GetAllAssetNamesFromAssetBundle(*bundle, names);
    EXPECT_EQ(names, (std::vector<OrvaneStr>{"assets/alone.asset", "assets/pair.asset"}));
}

TEST_F(AssetBundleUseTest, ScriptingEntriesMatchNamesInAnyCaseAndAskForSubAssetsOnlyWhenTold)
{
    AssetBundle* bundle = LoadPair();
    ASSERT_NE(bundle, nullptr);
    const std::pair<const char*, bool> contains[] = {
        {"Pair", true}, {"ASSETS/PAIR.ASSET", true}, {"Alone.Asset", true}, {"missing", false}, {"", false}};
    for (const auto& [name, expected] : contains)
        EXPECT_EQ(AssetBundleScripting::Contains(*bundle, name), expected) << name;

    // Without sub-assets only the first entry's preload range is read ahead.
    AssetBundleLoadAssetOperation* one = AssetBundleScripting::LoadAssetAsync(*bundle, "pair", m_Object);
    AssetBundleLoadAssetOperation* all = AssetBundleScripting::LoadAssetWithSubAssetsAsync(*bundle, "pair", m_Object);
    std::vector<int> first{ID(3), ID(4)}, both{ID(3), ID(4), ID(5)};
    std::sort(first.begin(), first.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(one->GetPreloadList(), first);
    EXPECT_EQ(all->GetPreloadList(), both);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(ValueOf(one->GetLoadedAsset()), 2);
    one->Release();
    all->Release();

    const int bundleID = bundle->GetInstanceID();
    AssetBundleScripting::Unload(*bundle, true);
    EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("pair"), nullptr);
}

TEST_F(AssetBundleUseTest, UnloadingWithObjectsDeletesThemWithoutKeepsThemDetached)
{
    for (bool unloadObjects : {true, false})
    {
        AssetBundle* bundle = LoadPair();
        ASSERT_NE(bundle, nullptr);
        const int bundleID = bundle->GetInstanceID();
        const std::string folder = bundle->GetDataFolder();
        ASSERT_EQ(folder.rfind("mem:/", 0), 0u);
        Object* thing = ForceLoadPtr(PPtr<Object>::FromInstanceID(ID(2)));
        ASSERT_NE(thing, nullptr);
        const int thingID = thing->GetInstanceID();
        UnloadAssetBundle(*bundle, unloadObjects);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_EQ(Object::IDToPointer(thingID) == nullptr, unloadObjects) << unloadObjects;
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("archive:/CAB-pair/CAB-pair"));
        EXPECT_FALSE(IsDirectoryCreated(folder)); // a temporary folder goes
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("pair"), nullptr);
        if (!unloadObjects)
        {
            SerializedObjectIdentifier identifier;
            EXPECT_FALSE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(thingID, identifier));
            LockObjectCreation();
            delete_object_internal(Object::IDToPointer(thingID));
            UnlockObjectCreation();
        }
    }
    // The same bundle loads again once closed.
    EXPECT_NE(LoadPair(), nullptr);
}

TEST_F(AssetBundleUseTest, UnloadingABundleWithoutStorageLogsAndChangesNothingElse)
{
    auto* bare =
        static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    UnloadAssetBundle(*bare, true);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Resource file has already been unloaded."});
    EXPECT_EQ(Object::IDToPointer(bare->GetInstanceID()), bare);
}

TEST_F(AssetBundleUseTest, UnloadingACachedBundleOnlyTellsTheCache)
{
    const Bytes bytes = BuildBundle("pair", kPairBundle, ArchiveForm::kStreamedLzma);
    auto* stream = new AssetBundleLoadFromStreamAsyncOperation("pair.bundle", 0, false);
    const std::string key = GetCachingManager().GetCurrentCache().URLToPath("pair.bundle", Hash128(1, 2));
    stream->SetCacheKey(key);
    ASSERT_TRUE(stream->FeedStream(bytes.data(), (unsigned long)bytes.size()) && stream->FinalizeStream());
    stream->IntegrateImmediately();
    AssetBundle* bundle = stream->GetAssetBundle();
    stream->Release();
    ASSERT_NE(bundle, nullptr);
    const std::string folder = bundle->GetDataFolder();
    Cache& cache = GetCachingManager().GetCurrentCache();
    EXPECT_TRUE(cache.IsInUse(folder));
    UnloadAssetBundle(*bundle, false);
    EXPECT_FALSE(cache.IsInUse(folder));
    EXPECT_TRUE(IsFileCreated(folder + "/__data"));
    EXPECT_TRUE(GetCachingManager().IsCached("pair.bundle", Hash128(1, 2)));
}

// A script may unload a bundle while an asynchronous load from it is queued, and may read the
// request after the bundle is gone. The queued load completes before the unload: its preloads
// are read (and deleted with the bundle's objects, or kept). Afterwards the request gives the
// asset while it lives, and nothing once the unload deleted it or when it was never read.
TEST_F(AssetBundleUseTest, RequestsOutliveTheirUnloadedBundle)
{
    struct Case
    {
        bool unloadObjects;
        bool readBeforeUnload;
        bool mainAsset;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                          {true, true, false},   {false, false, true}, {false, true, true}};
    for (const Case& c : cases)
    {
        const std::string label = "unloadObjects " + std::to_string(c.unloadObjects) + " readFirst " +
                                  std::to_string(c.readBeforeUnload) + " main " + std::to_string(c.mainAsset);
        AssetBundle* bundle = LoadPair();
        ASSERT_NE(bundle, nullptr) << label;
        AssetBundleLoadAssetOperation* operation =
            AssetBundleLoadAssetOperation::LoadAsset(*bundle, c.mainAsset ? "" : "pair", m_Object, false);
        ASSERT_FALSE(operation->IsDone()) << label;
        const int read[] = {ID(2), ID(3), ID(4)};
        if (c.readBeforeUnload)
        {
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            EXPECT_EQ(ValueOf(operation->GetLoadedAsset()), 2) << label;
        }
        UnloadAssetBundle(*bundle, c.unloadObjects);
        EXPECT_TRUE(operation->IsDone()) << label;
        EXPECT_FALSE(AssetBundleLoadAssetOperation::AnyPending()) << label;
        EXPECT_EQ(Object::IDToPointer(read[1]) != nullptr, !c.unloadObjects) << label;
        const bool kept = c.readBeforeUnload && !c.unloadObjects;
        EXPECT_EQ(ValueOf(operation->GetLoadedAsset()), kept ? 2 : -1) << label;
        dynamic_array<Object*> all;
        operation->GetAllLoadedAssets(all);
        EXPECT_EQ(Values(all), kept          ? std::vector<int>{2}
                               : c.mainAsset ? std::vector<int>{-1}
                                             : std::vector<int>{})
            << label;
        operation->Release();
        // Detached objects stay until deleted; the next round loads the bundle afresh.
        LockObjectCreation();
        for (int id : read)
            if (Object* object = Object::IDToPointer(id))
                delete_object_internal(object);
        UnlockObjectCreation();
    }
}

// A scene bundle built from content: its scene file and shared assets, the bundle object in
// the shared assets; loaded from a file, the scene loads by name and its objects come alive.
TEST_F(AssetBundleUseTest, SceneBundleLoadsFromFileAndItsSceneLoadsByName)
{
    const std::vector<std::string> sources = {
        R"({"file": "BuildPlayer-forest.sharedAssets", "objects": [
            {"id": 1, "class": "AssetBundle", "fields": {"m_IsStreamedSceneAssetBundle": true,
             "m_Container": [{"first": "assets/scenes/forest.level", "second": {"asset": {"id": 0}}}]}},
            {"id": 2, "class": "StoredThing", "fields": {"value": 11}}]})",
        R"({"file": "BuildPlayer-forest", "objects": [
            {"id": 1, "class": "GameObject", "name": "Tree", "fields": {"m_IsActive": true}},
            {"id": 2, "class": "Transform", "gameObject": 1},
            {"id": 3, "class": "CatchAllComponent", "gameObject": 1},
            {"id": 4, "class": "GameObject", "name": "Leaf", "fields": {"m_IsActive": true}},
            {"id": 5, "class": "Transform", "gameObject": 4, "parent": 2},
            {"id": 6, "class": "RecordingComponent", "gameObject": 4}]})"};
    const std::string path = WriteBundle("forest.bundle", BuildBundle("scenes", sources, ArchiveForm::kLz4Chunks));
    AssetBundle* bundle = LoadAssetBundleFromFile(path, 0, 0);
    ASSERT_NE(bundle, nullptr) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_EQ(GetAssetBundleManager().GetAssetBundleScenePath("forest"),
              "archive:/BuildPlayer-forest/BuildPlayer-forest");

    PreloadManagerOperation* operation = SceneManagerScripting::LoadSceneAsyncNameIndex("forest", -1, false, true);
    ASSERT_NE(operation, nullptr) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    Orvane::GameObject* tree = FindGameObject("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->IsActive());
    Orvane::GameObject* leaf = FindGameObject("Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetComponentTransform().GetParent(), &tree->GetComponentTransform());
    int awoken = 0, told = 0;
    for (const std::string& line : ObjectModelTesting::Journal())
    {
        awoken += line.rfind("awake Leaf", 0) == 0 ? 1 : 0;
        told += line == "catchall Tree OnLevelWasLoaded" ? 1 : 0;
    }
    EXPECT_EQ(awoken, 1);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines()[0];
}
} // namespace

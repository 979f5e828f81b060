#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/Tests/ObjectTransferHelpers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"

#include <gtest/gtest.h>

namespace
{
AssetBundle* NewBundle()
{
    return static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

void Add(AssetBundle& bundle, const char* path, int assetID, int preloadIndex = 0, int preloadSize = 0)
{
    AssetBundle::AssetInfo info;
    info.asset = PPtr<Object>::FromInstanceID(assetID);
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    bundle.m_Container.emplace(path, info);
}

std::vector<int> AssetsOf(AssetBundle::range range)
{
    std::vector<int> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.asset.GetInstanceID());
    return ids;
}

// Older stored shapes of the bundle: version 1 maps paths straight to assets; version 2 has
// preload ranges but no compatibility stamp.
struct BundleVersion1
{
    static const char* GetTypeString() { return "AssetBundle"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
    std::string name;
    std::multimap<std::string, PPtr<Object>> container;
    PPtr<Object> mainAsset;
};

struct BundleVersion2
{
    static const char* GetTypeString() { return "AssetBundle"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(bundleName, "m_AssetBundleName");
    }
    std::string name;
    std::vector<PPtr<Object>> preloadTable;
    std::multimap<std::string, AssetBundle::AssetInfo> container;
    AssetBundle::AssetInfo mainAsset;
    std::string bundleName;
};

template<class Shape>
void SafeReadShape(Shape& shape, AssetBundle& bundle)
{
    TypeTree tree;
    serialize_test::GenerateTree(shape, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(shape);
    BundleTesting::SafeReadObject(tree, bytes, bundle);
}

class AssetBundleTest : public ObjectModelTesting::ObjectModelTest
{
};

TEST_F(AssetBundleTest, PathLookupByFullPathLastComponentOrName)
{
    AssetBundle& bundle = *NewBundle();
    Add(bundle, "assets/ui/icon.png", 100);
    Add(bundle, "assets/fx/icon.prefab", 102);
    Add(bundle, "assets/fx/other.prefab", 104);
    bundle.BuildLookupAndNameContainerFromPathContainer();
    struct Case
    {
        const char* query;
        std::vector<int> assets;
    } cases[] = {
        {"icon", {102, 100}}, // the name container, in path order
        {"ICON.PNG", {100}},  {"Assets\\UI\\Icon.png", {100}}, {"ui/icon.png", {}}, {"icon.jpg", {}}, {"other", {104}},
        {"missing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetsOf(bundle.GetPathRange(c.query)), c.assets) << c.query;
    EXPECT_EQ(AssetsOf(bundle.GetAll()), (std::vector<int>{102, 104, 100}));
}

TEST_F(AssetBundleTest, PreloadDataUsesTheFirstEntryInPathOrderAndCutsAtTheTableEnd)
{
    AssetBundle& bundle = *NewBundle();
    for (int id : {10, 12, 14, 16})
        bundle.m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    Add(bundle, "b/second.asset", 100, 0, 1);
    Add(bundle, "a/first.asset", 100, 1, 2);
    Add(bundle, "c/beyond.asset", 200, 2, 9);
    Add(bundle, "d/negative.asset", 300, 1, -3);
    Add(bundle, "e/empty.asset", 0, 0, 4);
    bundle.BuildLookupAndNameContainerFromPathContainer();
    struct Case
    {
        int asset;
        bool found;
        std::vector<int> preload;
    } cases[] = {
        {100, true, {12, 14}}, {200, true, {14, 16}}, {300, true, {}}, {0, false, {}}, {999, false, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> out;
        out.push_back(-7);
        EXPECT_EQ(bundle.GetPreloadData(c.asset, out), c.found) << c.asset;
        std::vector<int> expected{-7};
        expected.insert(expected.end(), c.preload.begin(), c.preload.end());
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), expected) << c.asset;
    }
}

TEST_F(AssetBundleTest, StreamedRoundTripRebuildsTheDerivedTables)
{
    AssetBundle& source = *NewBundle();
    source.m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(10));
    Add(source, "assets/ui/icon.png", 100, 0, 1);
    source.m_MainAsset.asset = PPtr<Object>::FromInstanceID(100);
    source.m_AssetBundleName.assign("ui", kMemString);
    source.m_Dependencies.emplace_back("shared", kMemString);
    source.m_IsStreamedSceneAssetBundle = true;
    source.m_RuntimeCompatibility = 7;
    const dynamic_array<uint8_t> bytes = BundleTesting::WriteObject(source);
    AssetBundle& copy = *NewBundle();
    EXPECT_EQ(BundleTesting::ReadObject(bytes, copy), bytes.size());
    EXPECT_EQ(copy.m_RuntimeCompatibility, 7u);
    EXPECT_STREQ(copy.m_AssetBundleName.c_str(), "ui");
    ASSERT_EQ(copy.m_Dependencies.size(), 1u);
    EXPECT_STREQ(copy.m_Dependencies[0].c_str(), "shared");
    EXPECT_TRUE(copy.m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(AssetsOf(copy.GetPathRange("icon")), std::vector<int>{100});
    dynamic_array<int> out;
    EXPECT_TRUE(copy.GetPreloadData(100, out));
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{10});

    // Reading replaces what the object held, derived tables included.
    AssetBundle& empty = *NewBundle();
    EXPECT_EQ(BundleTesting::ReadObject(BundleTesting::WriteObject(empty), copy),
              BundleTesting::WriteObject(empty).size());
    EXPECT_TRUE(AssetsOf(copy.GetPathRange("icon")).empty());
    EXPECT_FALSE(copy.GetPreloadData(100, out));
}

TEST_F(AssetBundleTest, Version1DataReadsWithEmptyPreloadRanges)
{
    BundleVersion1 old;
    old.name = "legacy";
    old.container.emplace("assets/a.png", PPtr<Object>::FromInstanceID(100));
    old.container.emplace("assets/b.png", PPtr<Object>::FromInstanceID(102));
    old.mainAsset = PPtr<Object>::FromInstanceID(102);
    AssetBundle& bundle = *NewBundle();
    SafeReadShape(old, bundle);
    EXPECT_STREQ(bundle.GetName(), "legacy");
    EXPECT_EQ(bundle.m_RuntimeCompatibility, 0u);
    EXPECT_TRUE(bundle.m_Dependencies.empty());
    EXPECT_EQ(bundle.m_MainAsset.asset.GetInstanceID(), 102);
    EXPECT_EQ(bundle.m_MainAsset.preloadSize, 0);
    ASSERT_EQ(AssetsOf(bundle.GetAll()), (std::vector<int>{100, 102}));
    for (const auto& entry : bundle.m_Container)
        EXPECT_EQ(entry.second.preloadIndex + entry.second.preloadSize, 0);
    EXPECT_EQ(AssetsOf(bundle.GetPathRange("b")), std::vector<int>{102});
}

TEST_F(AssetBundleTest, Version2DataHasNoCompatibilityStamp)
{
    BundleVersion2 old;
    old.preloadTable.push_back(PPtr<Object>::FromInstanceID(10));
    AssetBundle::AssetInfo info;
    info.preloadSize = 1;
    info.asset = PPtr<Object>::FromInstanceID(100);
    old.container.emplace("assets/a.png", info);
    old.bundleName = "pair"; // four characters: the stream ends without padding
    AssetBundle& bundle = *NewBundle();
    SafeReadShape(old, bundle);
    EXPECT_EQ(bundle.m_RuntimeCompatibility, 0u);
    EXPECT_STREQ(bundle.m_AssetBundleName.c_str(), "pair");
    dynamic_array<int> out;
    EXPECT_TRUE(bundle.GetPreloadData(100, out));
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{10});
}
} // namespace

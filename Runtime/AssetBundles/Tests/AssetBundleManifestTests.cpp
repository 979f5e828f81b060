#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/Tests/ObjectTransferHelpers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

namespace AssetBundleManifestTests
{
namespace
{
using Names = std::vector<OrvaneStr>;

class AssetBundleManifestTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Manifest = static_cast<AssetBundleManifest*>(
            Object::Produce(AssetBundleManifest::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Indices deliberately run against name order: results must come back by name.
    void AddCycle()
    {
        m_Manifest->AddAssetBundle(0, "c/three", Hash128(3, 0), {2}, false);
        m_Manifest->AddAssetBundle(1, "b/two", Hash128(2, 0), {0}, true);
        m_Manifest->AddAssetBundle(2, "a/one", Hash128(1, 0), {1}, true);
        m_Manifest->AddAssetBundle(3, "d/alone", Hash128(4, 0), {}, false);
    }
    AssetBundleManifest* m_Manifest = nullptr;
};

Names Of(std::initializer_list<const char*> names)
{
    Names out;
    for (const char* name : names)
        out.emplace_back(name);
    return out;
}

TEST_F(AssetBundleManifestTest, DependencyCycleReachesEveryBundleOnItIncludingTheStart)
{
    AddCycle(); // a/one -> b/two -> c/three -> a/one
    Names out;
    m_Manifest->CollectAllDependencies("a/one", out);
    EXPECT_EQ(out, Of({"a/one", "b/two", "c/three"}));
    m_Manifest->CollectAllDependencies("b/two", out);
    EXPECT_EQ(out, Of({"a/one", "b/two", "c/three"}));
    m_Manifest->CollectAllDependencies("d/alone", out);
    EXPECT_TRUE(out.empty());
    m_Manifest->CollectDirectDependencies("c/three", out);
    EXPECT_EQ(out, Of({"a/one"}));
}

// A crafted chain of 30,000 links, collected on a thread whose stack is far smaller than the
// chain would need as nested calls.
TEST_F(AssetBundleManifestTest, ALongDependencyChainIsCollectedWithoutDeepCalls)
{
    constexpr int kLinks = 30000;
    for (int i = 0; i < kLinks; ++i)
        m_Manifest->AddAssetBundle(i, ("chain" + std::to_string(i)).c_str(), Hash128(uint64_t(i), 0),
                                   {i + 1 < kLinks ? i + 1 : 0}, false);
    struct Job
    {
        AssetBundleManifest* manifest;
        Names out;
    } job{m_Manifest, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void*
                  {
                      Job& job = *static_cast<Job*>(argument);
                      job.manifest->CollectAllDependencies("chain0", job.out);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(job.out.size(), size_t(kLinks)); // the last link leads back to the first
}

TEST_F(AssetBundleManifestTest, ListsComeBackSortedByNameNotByIndex)
{
    AddCycle();
    Names out{"left over"};
    m_Manifest->GetAllAssetBundles(out);
    EXPECT_EQ(out, Of({"a/one", "b/two", "c/three", "d/alone"}));
    m_Manifest->GetAllAssetBundlesWithVariant(out);
    EXPECT_EQ(out, Of({"a/one", "b/two"}));
}

TEST_F(AssetBundleManifestTest, NameQueriesAreLoweredWithForwardSlashes)
{
    AddCycle();
    m_Manifest->AddAssetBundle(4, "UI/Upper", Hash128(5, 0), {}, false);
    struct Case
    {
        const char* query;
        int index;
    } cases[] = {{"b/two", 1}, {"B\\Two", 1}, {"A/ONE", 2}, {"UI/Upper", -1}, {"ui/upper", -1}, {"b/two/", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Manifest->GetAssetBundleIndex(c.query), c.index) << c.query;
}

TEST_F(AssetBundleManifestTest, HashOfUnknownNameWarnsAndIsZero)
{
    AddCycle();
    CapturedLog log;
    EXPECT_EQ(m_Manifest->GetAssetBundleHash("C\\Three"), Hash128(3, 0));
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(m_Manifest->GetAssetBundleHash("Missing").IsValid());
    EXPECT_TRUE(log.Contains("AssetBundle with name \"Missing\" doesn't exist in the AssetBundleManifest."));
    Names out{"x"};
    m_Manifest->CollectDirectDependencies("Missing", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetBundleManifestTest, StoredFormRoundTripsThroughBothReaders)
{
    AddCycle();
    const dynamic_array<uint8_t> bytes = BundleTesting::WriteObject(*m_Manifest);
    TypeTree tree;
    BundleTesting::ObjectTree(*m_Manifest, tree);
    for (bool safe : {false, true})
    {
        auto* copy = static_cast<AssetBundleManifest*>(
            Object::Produce(AssetBundleManifest::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const size_t end =
            safe ? BundleTesting::SafeReadObject(tree, bytes, *copy) : BundleTesting::ReadObject(bytes, *copy);
        EXPECT_EQ(end, bytes.size());
        Names out;
        copy->CollectAllDependencies("a/one", out);
        EXPECT_EQ(out, Of({"a/one", "b/two", "c/three"})) << safe;
        copy->GetAllAssetBundlesWithVariant(out);
        EXPECT_EQ(out, Of({"a/one", "b/two"})) << safe;
        EXPECT_EQ(copy->GetAssetBundleHash("d/alone"), Hash128(4, 0)) << safe;
    }
}
} // namespace
} // namespace AssetBundleManifestTests

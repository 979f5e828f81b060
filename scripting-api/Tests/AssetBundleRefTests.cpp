// Asset bundles as scripts use them: bundles built by the content builder's bundle mode,
// loaded from a file or from memory, at once or through a request, their assets found by path
// or file name, their manifest, unloading, and each failed load as a null with one entry.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TextAssetRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ContentScriptTesting
{
namespace
{
using OrvaneEngine::AssetBundleRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::TextAssetRef;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// "foo.png" (the main asset), and "bar.txt" stored twice: the asset and a sub-asset.
std::vector<std::string> UiSources(int runtimeCompatibility = 1, const std::string& file = "CAB-ui")
{
    return {R"({"file": ")" + file + R"(", "objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_RuntimeCompatibility": )" +
            std::to_string(runtimeCompatibility) + R"(,
            "m_Container": [
                {"first": "assets/ui/foo.png", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 2}}},
                {"first": "assets/ui/bar.txt", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 3}}},
                {"first": "assets/ui/bar.txt", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 4}}}],
            "m_MainAsset": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 2}}}},
        {"id": 2, "class": "TextAsset", "name": "foo", "fields": {"m_Script": "foo text"}},
        {"id": 3, "class": "TextAsset", "name": "bar", "fields": {"m_Script": "bar text"}},
        {"id": 4, "class": "TextAsset", "name": "barsub", "fields": {"m_Script": "sub text"}}]})"};
}

// "ui" depends on "icons", which depends on "base".
const std::vector<std::string> kManifestSources = {R"({"file": "CAB-main", "objects": [
    {"id": 1, "class": "AssetBundle", "fields": {"m_Container": [
        {"first": "assetbundlemanifest", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 2}}}]}},
    {"id": 2, "class": "AssetBundleManifest", "name": "AssetBundleManifest", "fields": {
        "AssetBundleNames": [{"first": 0, "second": "base"}, {"first": 1, "second": "ui"},
                             {"first": 2, "second": "icons"}],
        "AssetBundleInfos": [
            {"first": 0, "second": {"AssetBundleDependencies": []}},
            {"first": 1, "second": {"AssetBundleHash": {"bytes[12]": 3}, "AssetBundleDependencies": [2]}},
            {"first": 2, "second": {"AssetBundleDependencies": [0]}}]}}]})"};

std::string NameOf(const ObjectRef<>& object)
{
    return object ? object.get_name() : "null";
}

std::vector<std::string> NamesIn(MonoArray* array)
{
    std::vector<std::string> names;
    for (intptr_t i = 0; i < mono_array_length_safe(array); ++i)
        names.push_back(NameOf(ObjectRef<>(
            static_cast<OrvaneEngine::Object*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i)))));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TextsIn(MonoArray* array)
{
    std::vector<std::string> texts;
    for (intptr_t i = 0; i < mono_array_length_safe(array); ++i)
        texts.push_back(Scripting::GetScriptingArrayStringElementNoRefImpl(array, i)->text);
    return texts;
}

MonoObject* TextAssetType()
{
    return scripting_class_get_object(OrvaneEngine::EngineClass("TextAsset"));
}

ScriptRef<MonoArray> ByteArrayOf(const Bytes& bytes)
{
    ScriptRef<MonoArray> array(
        scripting_array_new(mono_orvane_class_for_cpp_type(typeid(uint8_t)), 1, static_cast<intptr_t>(bytes.size())));
    std::memcpy(array->data.get(), bytes.data(), bytes.size());
    return array;
}

class AssetBundleRefTest : public ContentScriptTest
{
protected:
    std::string WriteUi() { return WriteFile("ui.bundle", BuildBundle("ui", UiSources())); }
};

TEST_F(AssetBundleRefTest, AssetsAreFoundByFullPathAndByFileNameWithOrWithoutExtension)
{
    AssetBundleRef bundle = AssetBundleRef::LoadFromFile(WriteUi());
    ASSERT_TRUE(bundle) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    const struct
    {
        const char* name;
        const char* found;
    } cases[] = {
        {"assets/ui/foo.png", "foo"}, {"Assets\\UI\\Foo.png", "foo"},
        {"Foo.PNG", "foo"},           {"foo", "foo"},
        {"bar.txt", "bar"},           {"bar", "bar"},
        {"ui/foo.png", "null"},       {"nope", "null"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(NameOf(bundle.LoadAsset(c.name)), c.found) << c.name;
        EXPECT_EQ(bundle.Contains(c.name), std::string(c.found) != "null") << c.name;
    }
    EXPECT_EQ(TextAssetRef(bundle.LoadAsset<OrvaneEngine::TextAsset>("foo")).get_text(), "foo text");
    EXPECT_EQ(NameOf(bundle.get_mainAsset()), "foo");
    EXPECT_EQ(NamesIn(bundle.LoadAssetWithSubAssets("bar.txt", TextAssetType()).Get()),
              (std::vector<std::string>{"bar", "barsub"}));
    EXPECT_EQ(NamesIn(bundle.LoadAllAssets().Get()), (std::vector<std::string>{"bar", "barsub", "foo"}));
    EXPECT_EQ(TextsIn(bundle.GetAllAssetNames().Get()),
              (std::vector<std::string>{"assets/ui/bar.txt", "assets/ui/foo.png"}));
    EXPECT_EQ(mono_array_length_safe(bundle.GetAllScenePaths().Get()), 0);
    // The older API answers nothing, even for a name the bundle holds.
    EXPECT_FALSE(bundle.Load("foo"));
    EXPECT_EQ(bundle.LoadAll(), nullptr);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, BadArgumentsRaiseAndADeadBundleFollowsTheInternalCallRule)
{
    AssetBundleRef bundle = AssetBundleRef::LoadFromFile(WriteUi());
    ASSERT_TRUE(bundle);
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {[&] { bundle.LoadAsset(nullptr); }, "NullReferenceException: The input asset name cannot be null."},
        {[&] { bundle.LoadAsset(""); }, "ArgumentException: The input asset name cannot be empty."},
        {[&] { bundle.LoadAsset("foo", nullptr); }, "NullReferenceException: The input type cannot be null."},
        {[&] { bundle.LoadAssetAsync(""); }, "ArgumentException: The input asset name cannot be empty."},
        {[&] { bundle.LoadAssetWithSubAssets(nullptr); },
         "NullReferenceException: The input asset name cannot be null."},
        {[&] { bundle.LoadAllAssets(nullptr); }, "NullReferenceException: The input type cannot be null."},
        {[&] { bundle.LoadAllAssetsAsync(nullptr); }, "NullReferenceException: The input type cannot be null."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);

    bundle.Unload(true);
    EXPECT_FALSE(bundle);
    // The bundle object went with its data: a second Unload meets a dead handle.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { bundle.Unload(true); }), "NullReferenceException: ");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { bundle.LoadAsset("foo"); }), "NullReferenceException: ");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, UnloadWithObjectsDestroysThemWithoutKeepsThem)
{
    const std::string path = WriteUi();
    for (bool unloadAll : {true, false})
    {
        AssetBundleRef bundle = AssetBundleRef::LoadFromFile(path);
        ASSERT_TRUE(bundle) << unloadAll;
        ObjectRef<> foo = bundle.LoadAsset("foo");
        ASSERT_TRUE(foo);
        bundle.Unload(unloadAll);
        EXPECT_EQ(static_cast<bool>(foo), !unloadAll);
        EXPECT_FALSE(bundle);
    }
    // A bundle whose data is gone already says so.
    auto* bare =
        static_cast<::AssetBundle*>(Object::Produce(::AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    AssetBundleRef(static_cast<OrvaneEngine::AssetBundle*>(Scripting::ScriptingWrapperFor(bare))).Unload(false);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Resource file has already been unloaded."});
}

TEST_F(AssetBundleRefTest, RequestsReadNullUntilDoneThenTheirResults)
{
    ScriptRef<OrvaneEngine::AssetBundleCreateRequest> create = AssetBundleRef::LoadFromFileAsync(WriteUi());
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->get_assetBundle());
    ASSERT_TRUE(FramesUntil([&] { return create->get_isDone(); }));
    AssetBundleRef bundle = create->get_assetBundle();
    ASSERT_TRUE(bundle) << (ErrorLines().empty() ? "" : ErrorLines()[0]);

    ScriptRef<OrvaneEngine::AssetBundleRequest> one = bundle.LoadAssetAsync("Foo.png", TextAssetType());
    ScriptRef<OrvaneEngine::AssetBundleRequest> all = bundle.LoadAllAssetsAsync();
    if (!one->get_isDone())
        EXPECT_FALSE(one->get_asset());
    if (!all->get_isDone())
        EXPECT_EQ(mono_array_length_safe(all->get_allAssets().Get()), 0);
    ASSERT_TRUE(FramesUntil([&] { return one->get_isDone() && all->get_isDone(); }));
    EXPECT_EQ(NameOf(one->get_asset()), "foo");
    EXPECT_EQ(NamesIn(all->get_allAssets().Get()), (std::vector<std::string>{"bar", "barsub", "foo"}));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, BundlesLoadFromMemoryAtOnceOrThroughARequest)
{
    const Bytes bytes = BuildBundle("ui", UiSources());
    EXPECT_FALSE(AssetBundleRef::LoadFromMemory(nullptr));
    EXPECT_EQ(AssetBundleRef::LoadFromMemoryAsync(nullptr), nullptr);

    AssetBundleRef bundle = AssetBundleRef::LoadFromMemory(ByteArrayOf(bytes).Get());
    ASSERT_TRUE(bundle) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_EQ(NameOf(bundle.LoadAsset("foo")), "foo");
    bundle.Unload(true);

    ScriptRef<OrvaneEngine::AssetBundleCreateRequest> create;
    {
        ScriptRef<MonoArray> array = ByteArrayOf(bytes);
        create = AssetBundleRef::LoadFromMemoryAsync(array.Get());
        std::memset(array->data.get(), 0, bytes.size()); // taken at the call
    }
    ASSERT_TRUE(FramesUntil([&] { return create->get_isDone(); }));
    ASSERT_TRUE(create->get_assetBundle()) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_EQ(NameOf(create->get_assetBundle().LoadAsset("bar")), "bar");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, ABundleLoadsFromAnOffsetInsideALargerFile)
{
    Bytes bytes(64, 'x');
    const Bytes bundle = BuildBundle("ui", UiSources());
    bytes.insert(bytes.end(), bundle.begin(), bundle.end());
    const std::string path = WriteFile("packed.bin", bytes);
    ScriptRef<OrvaneEngine::AssetBundleCreateRequest> create = AssetBundleRef::LoadFromFileAsync(path, 0, 64);
    ASSERT_TRUE(FramesUntil([&] { return create->get_isDone(); }));
    AssetBundleRef loaded = create->get_assetBundle();
    ASSERT_TRUE(loaded) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_EQ(NameOf(loaded.LoadAsset("foo")), "foo");
    loaded.Unload(true);
    EXPECT_TRUE(AssetBundleRef::LoadFromFile(path, 0, 64));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, EachFailedLoadIsANullWithOneErrorEntry)
{
    const std::string ui = WriteUi();
    ASSERT_TRUE(AssetBundleRef::LoadFromFile(ui));
    Bytes raw = BuildBundle("raw", {R"({"file": "CAB-raw", "objects": [{"id": 1, "class": "TextAsset"}]})"}, false);
    // The node flags are the four bytes in front of the node's name in an uncompressed
    // directory: without the serialized-file flag the archive holds no serialized file.
    const std::string node = "CAB-raw";
    auto at = std::search(raw.begin(), raw.end(), node.begin(), node.end());
    ASSERT_NE(at, raw.end());
    at[-1] = 0;
    const std::string rawPath = WriteFile("raw.bundle", raw);
    const std::string oldPath = WriteFile("old.bundle", BuildBundle("old", UiSources(0, "CAB-old")));
    const std::string missing = m_Folder.Path("missing.bundle");

    const struct
    {
        std::string path;
        std::string entry;
    } cases[] = {
        {rawPath, "The AssetBundle '" + rawPath + "' can't be loaded because it doesn't have serialized data."},
        {oldPath, "The AssetBundle '" + oldPath +
                      "' could not be loaded because it is not compatible with this newer version of the Orvane "
                      "runtime. Rebuild the AssetBundle to fix this error."},
        {ui, "The AssetBundle '" + ui +
                 "' can't be loaded because another AssetBundle with the same files is already loaded."},
        {missing, "Unable to open archive file: " + missing},
    };
    for (const auto& c : cases)
    {
        LogLines().clear();
        EXPECT_FALSE(AssetBundleRef::LoadFromFile(c.path)) << c.path;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{c.entry});

        LogLines().clear();
        ScriptRef<OrvaneEngine::AssetBundleCreateRequest> create = AssetBundleRef::LoadFromFileAsync(c.path);
        ASSERT_TRUE(FramesUntil([&] { return create->get_isDone(); })) << c.path;
        EXPECT_FALSE(create->get_assetBundle()) << c.path;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{c.entry});
    }

    // A CRC that does not fit the data.
    LogLines().clear();
    EXPECT_FALSE(AssetBundleRef::LoadFromFile(oldPath, 1));
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0].rfind("CRC Mismatch. Provided 1, calculated ", 0), 0u) << ErrorLines()[0];

    // With the compatibility test turned off, the old bundle loads.
    LogLines().clear();
    ScriptRef<OrvaneEngine::AssetBundleCreateRequest> create = AssetBundleRef::LoadFromFileAsync(oldPath);
    create->DisableCompatibilityChecks();
    ASSERT_TRUE(FramesUntil([&] { return create->get_isDone(); }));
    EXPECT_TRUE(create->get_assetBundle());
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleRefTest, TheManifestListsBundlesHashesAndDependencies)
{
    AssetBundleRef main = AssetBundleRef::LoadFromFile(WriteFile("main.bundle", BuildBundle("main", kManifestSources)));
    ASSERT_TRUE(main) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    OrvaneEngine::AssetBundleManifestRef manifest =
        main.LoadAsset<OrvaneEngine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    std::vector<std::string> bundles = TextsIn(manifest.GetAllAssetBundles().Get());
    std::sort(bundles.begin(), bundles.end());
    EXPECT_EQ(bundles, (std::vector<std::string>{"base", "icons", "ui"}));
    EXPECT_EQ(TextsIn(manifest.GetDirectDependencies("ui").Get()), std::vector<std::string>{"icons"});
    std::vector<std::string> all = TextsIn(manifest.GetAllDependencies("UI").Get());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"base", "icons"}));
    EXPECT_EQ(manifest.GetAssetBundleHash("ui"), OrvaneEngine::Hash128(0, 0, 0, 3));
    EXPECT_FALSE(manifest.GetAssetBundleHash("unknown").get_isValid());
}
} // namespace
} // namespace ContentScriptTesting

/*
 * Tests the path container and dependency lists of ResourceManager, and the table of built-in
 * resources. The container and dependency tests work on bare instance IDs and need no live
 * objects, while the stream tests compare with bytes assembled by hand. The built-in tests fill
 * the table through InitializeAllResources, or leave it unfilled on purpose. The preload test
 * builds a real content file and follows the load order through the journal that the test asset
 * writes to when it is loaded.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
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

namespace ResourceManagerTests
{
using namespace ObjectModelTesting;

namespace
{
// Holds an instance ID and not a pointer, because the script is not loaded yet when the preload
// test sets it. Zero means that no script is watched.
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
        // IDToPointer finds only objects that are already in memory and loads nothing, so the
        // question does not disturb the order being recorded.
        Journal().push_back(std::string("loaded ") + GetName() + " script " +
                            (Object::IDToPointer(s_WatchedScript) != nullptr ? "loaded" : "absent"));
    }
};
ORVANE_IMPLEMENT_OBJECT(ScriptCheckingAsset, false)

void RegisterResourceTestClasses()
{
    RegisterTestClasses();
    // Without this registration the content file of the preload test could not name
    // ScriptCheckingAsset as a class.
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
        // Destroying first discards whatever table an earlier test left, so each test begins with
        // a manager whose InitializeAllResources has not run.
        BuiltinResourceManager::StaticDestroy();
        BuiltinResourceManager::StaticInitialize();
    }
    void TearDown() override
    {
        // The built-in manager goes while the object model is still up, and the persistent manager
        // goes last.
        BuiltinResourceManager::StaticDestroy();
        ObjectModelTest::TearDown();
        CleanupPersistentManager();
    }
    // Makes a reference from a bare number. No object with that ID has to exist, which lets the
    // tests use small invented IDs.
    static PPtr<Object> Ref(int id)
    {
        PPtr<Object> ref;
        ref.SetInstanceID(id);
        return ref;
    }
    // Flattens a half-open iterator range into instance IDs in iteration order. An empty range
    // gives an empty vector, which is how the tests recognise a path that was not found.
    static std::vector<int> Ids(ResourceManager::range range)
    {
        std::vector<int> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    // Builds one entry from an asset to its direct dependencies. The order of the list is kept,
    // since both the stored form and the search depend on it.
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

// The little-endian stream form, field by field.
struct StreamBytes
{
    std::vector<uint8_t> bytes;
    // The value is copied as it lies in memory, so the bytes come out little-endian on a
    // little-endian host.
    StreamBytes& Int(int32_t value) { return Raw(&value, sizeof(value)); }
    StreamBytes& Long(int64_t value) { return Raw(&value, sizeof(value)); }
    // A reference takes twelve bytes: four for the instance ID, then eight for a path ID that
    // stays zero.
    StreamBytes& Ref(int32_t instanceID) { return Int(instanceID).Long(0); }
    // Writes the length, then the characters without a terminator, then zero bytes up to a
    // multiple of four. The length counts the characters only, not the padding.
    StreamBytes& Text(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size())).Raw(text.data(), text.size());
        // The rounding is measured from the start of the stream. After Int(3), the text "ab" ends
        // at 4 + 4 + 2 = 10 bytes, and (10 + 3) & ~3 gives 12, so two zero bytes follow.
        bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
        return *this;
    }
    StreamBytes& Raw(const void* data, size_t size)
    {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
        return *this;
    }
    dynamic_array<uint8_t> Array() const
    {
        dynamic_array<uint8_t> out;
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
};
} // namespace

TEST_F(ResourcesTest, TheStoredFormIsTheContainerThenTheDependenciesWithPaddedPathsAndTwelveByteReferences)
{
    auto* stored = ObjectTransferTesting::Produce<ResourceManager>();
    stored->AddResource("ui/button", Ref(5));
    stored->AddResource("ab", Ref(7));
    stored->AddResource("ab", Ref(3));
    // The entries are handed over as 7 then 3 but expected in the stream as 3 then 7. Inside entry
    // 7 the list stays 5 then 3, so only the entries are sorted and not what they contain.
    stored->SetDependentAssets({Depends(7, {5, 3}), Depends(3, {})});

    // Paths in key order (equal keys in container order); dependencies by instance ID.
    const StreamBytes expected = StreamBytes()
                                     .Int(3)
                                     .Text("ab")
                                     .Ref(7)
                                     .Text("ab")
                                     .Ref(3)
                                     .Text("ui/button")
                                     .Ref(5)
                                     .Int(2)
                                     .Ref(3)
                                     .Int(0)
                                     .Ref(7)
                                     .Int(2)
                                     .Ref(5)
                                     .Ref(3);
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(*stored);
    // Comparing whole vectors also catches surplus bytes at the end, which a field-by-field check
    // would let through.
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected.bytes);

    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*stored, tree);
    EXPECT_STREQ(tree.Root().Type(), "ResourceManager");
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Container:map", "m_DependentAssets:vector"}));
    const struct
    {
        const char* name;
        const char* type;
    } nodes[] = {{"data", "pair"},       {"first", "string"},          {"second", "PPtr<Object>"},  {"m_FileID", "int"},
                 {"m_PathID", "SInt64"}, {"m_Object", "PPtr<Object>"}, {"m_Dependencies", "vector"}};
    for (const auto& node : nodes)
        EXPECT_STREQ(ObjectTransferTesting::FindNode(tree.Root(), node.name).Type(), node.type) << node.name;
    TypeTreeIterator dependencies = ObjectTransferTesting::FindNode(tree.Root(), "m_DependentAssets");
    EXPECT_STREQ(dependencies.Children().Name(), "Array");
    // The element type is the second child of the Array node, hence the step to Next after
    // Children.
    EXPECT_STREQ(dependencies.Children().Children().Next().Type(), "ResourceManager_Dependency");
}

TEST_F(ResourcesTest, AReadStreamIsSearchableWhateverOrderItsDependenciesWereStoredIn)
{
    // Dependencies stored against instance-ID order: a read must still find each entry.
    const StreamBytes stream = StreamBytes()
                                   .Int(1)
                                   .Text("prefabs/enemy")
                                   .Ref(30)
                                   .Int(3)
                                   .Ref(30)
                                   .Int(1)
                                   .Ref(20)
                                   .Ref(20)
                                   .Int(1)
                                   .Ref(10)
                                   .Ref(10)
                                   .Int(0);
    auto* read = ObjectTransferTesting::Produce<ResourceManager>();
    // The returned size must equal the length of the stream, which shows that the read consumed
    // every byte and stopped exactly at its end.
    EXPECT_EQ(ObjectTransferTesting::ReadObject<false>(*read, stream.Array()), stream.bytes.size());

    EXPECT_EQ(Ids(read->GetPathRange("Prefabs/Enemy")), (std::vector<int>{30}));
    dynamic_array<int> out(kMemTempAlloc);
    // The result needs three successful lookups: 30 leads to 20, 20 leads to 10, and 10 has an
    // empty list. If an entry could not be found, the list would end early.
    read->FindDependencies(30, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{30, 20, 10}));
}

TEST_F(ResourcesTest, PathRangesIgnoreCaseKeepContainerOrderAndNeedThePathWithoutExtension)
{
    m_Resources.AddResource("prefabs/enemy", Ref(7));
    m_Resources.AddResource("prefabs/enemy", Ref(3));
    m_Resources.AddResource("ui/button", Ref(5));

    // The order 7, 3 is the order of insertion. Sorting by instance ID would give 3, 7.
    EXPECT_EQ(Ids(m_Resources.GetPathRange("Prefabs/Enemy")), (std::vector<int>{7, 3}));
    EXPECT_EQ(Ids(m_Resources.GetPathRange("prefabs/enemy")), (std::vector<int>{7, 3}));
    // Only a whole key matches. Neither a path with its extension nor the bare folder of a stored
    // path finds anything.
    EXPECT_TRUE(Ids(m_Resources.GetPathRange("Prefabs/Enemy.prefab")).empty());
    EXPECT_TRUE(Ids(m_Resources.GetPathRange("prefabs")).empty());
    EXPECT_EQ(Ids(m_Resources.GetAll()), (std::vector<int>{7, 3, 5}));
}

TEST_F(ResourcesTest, DependenciesAreListedOnceDepthFirstStartingWithTheAsset)
{
    // Stored out of instance-ID order, with a cycle back to the asset.
    m_Resources.SetDependentAssets({Depends(30, {10}), Depends(10, {20, 30}), Depends(20, {30})});

    // From 10 the walk takes its first dependency 20, then 30 below it; 30 leads back to 10, which
    // is already listed, as is 30 when the walk returns to the second dependency of 10. From 20
    // the same cycle gives 20, 30, 10. Asset 99 has no entry and yields only itself.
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
    // The specified table, the three cube shaders of the probes and the deferred paths' three
    // light and reflection shaders.
    EXPECT_EQ(resources.size(), 72u);
    // A name may occur under several classes, so the class ID breaks ties. "Arial.ttf" appears for
    // class 21 and for class 128, and the entry of class 21 must come first.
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
                 {kShader, "Internal-CubeBlend.shader", 10790},
                 {kShader, "Internal-CubeCopy.shader", 10792},
                 {kTexture2D, "GameSkin/box.png", 11001},
                 {kTexture2D, "GameSkin/textfield hover.png", 11026},
                 {115, "GUISkin", 12001}};
    for (const auto& c : cases)
    {
        // Instance IDs are handed out by the persistent manager, so the expected value is asked
        // for by path and file ID instead of being written down as a number.
        EXPECT_EQ(builtins.GetResourceInstanceID(c.classID, c.name),
                  persistent.GetInstanceIDFromPathAndFileID("Library/orvane default resources", c.fileID))
            << c.name;
    }
    // Name and class must both match. "Arial.ttf" exists, but not as a shader, so the lookup gives
    // 0 just as it does for an unknown name.
    EXPECT_EQ(builtins.GetResourceInstanceID(kShader, "Arial.ttf"), 0);
    EXPECT_EQ(builtins.GetResourceInstanceID(kFont, "Missing.ttf"), 0);
}

TEST_F(ResourcesTest, BeforeInitialisationOnlyTheEarlyNamesAreTriedAndLogged)
{
    CapturedLog log;
    // InitializeAllResources has deliberately not been called. The log line is the evidence that
    // this name was tried, since the result is null in either case.
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(kShader, "Internal-Halo.shader"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Internal-Halo.shader could not be loaded from the resource file!"));
    log.Clear();
    // The result is the same null, but the log stays empty because this name is not among those
    // tried before initialisation.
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
    // Puts an object of the wrong class at the instance ID of the shader, so that the fetch finds
    // a live object and must turn it down by its class.
    Object::Produce(kTexture2D, fontShader, kMemBaseObject, kCreateObjectDefault);

    CapturedLog log;
    EXPECT_EQ(builtins.GetResource(kTexture2D, "Soft.psd"), soft);
    EXPECT_EQ(builtins.GetResource(kShader, "Font.shader"), nullptr) << "a texture is no shader";
    EXPECT_TRUE(log.Contains("The resource Font.shader could not be loaded from the resource file!"));

    // The ID is read now because the pointer must not be used once the resources are destroyed.
    const int softID = soft->GetInstanceID();
    // Destroys the live objects behind the table's instance IDs, including the texture that sits
    // at the ID of the shader, and then empties the table.
    BuiltinResourceManager::DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(softID), nullptr);
    EXPECT_EQ(Object::IDToPointer(fontShader), nullptr);
    // The reference is still usable here: the manager itself survives, and only its table is gone.
    EXPECT_TRUE(builtins.GetResources().empty());
    log.Clear();
    EXPECT_EQ(builtins.GetResource(kTexture2D, "Soft.psd"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
}

TEST_F(ResourcesTest, PreloadingLoadsTheScriptsBeforeAnyOtherDependencyButNotTheAssetItself)
{
    // Declared before the work that uses it, so the file system is up for writing the content file
    // and stays up until the test function returns.
    ScopedFileSystem fileSystem;
    InitializeAsyncReadManager();
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/resources.assets";
    ContentFile file;
    std::string error;
    // The numbers in "id" are local to the file and are turned into instance IDs further down. The
    // script is placed third, so its position in the file does not favour it either.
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
    // Turns an ID within the file into an instance ID. Asking for the ID does not load the object,
    // as the check on the prefab at the end relies on.
    auto id = [&](int64_t local) { return persistent.GetInstanceIDFromPathAndFileID(path, local); };
    // Must be set before the preload, since each asset looks at it at the moment it is loaded.
    s_WatchedScript = id(3);
    // prefab → material, script; material → texture. The script comes second in the list.
    m_Resources.SetDependentAssets({Depends(id(1), {id(2), id(3)}), Depends(id(2), {id(4)})});
    Journal().clear();

    // FindDependencies would list these as prefab, material, texture, script, with the script
    // last. The preload has to depart from that order to load the script first.
    m_Resources.PreloadDependencies(id(1));

    // Each line records the state at the moment of loading, so "script loaded" on the first one
    // proves that the script came earlier. The script itself writes no line, and no line for the
    // prefab may appear.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"loaded material script loaded", "loaded texture script loaded"}));
    EXPECT_EQ(Object::IDToPointer(id(1)), nullptr) << "the asset itself is left to its caller";
    EXPECT_NE(Object::IDToPointer(id(3)), nullptr);
    // The ID belongs to this test's content file, so it must not linger for later tests.
    s_WatchedScript = 0;
    // Stops the asynchronous reads while the scoped file system still exists, because that is
    // destroyed only after this statement.
    CleanupAsyncReadManager();
}
} // namespace ResourceManagerTests

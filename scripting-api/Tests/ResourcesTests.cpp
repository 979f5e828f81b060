// Resources and the asynchronous-operation handles, as scripts use them: loads by path from a
// Resources container written by the content builder, loads yielded from coroutines, and the
// handle's reference and argument rules.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Resources.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TextAssetRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ContentScriptTesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::Resources;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using System::Collections::EnumeratorRoutine;

// Loads assets from the container that WriteResources() writes in SetUp, and follows asynchronous
// handles from request to resumption. For the coroutine tests a handle goes into
// LoaderProbe::s_Operation, StartWait() runs Wait() up to its yield, and Frame(), FramesUntil() or
// InvokeCoroutine() lets it go on; Events() then tells the order. The static handle is cleared
// before and after a test so that none leaks into the next. Logged faults are read through
// ErrorLines() and raised ones through ScriptExceptionRaisedBy.
MonoObject* TypeNamed(const char* name)
{
    return scripting_class_get_object(OrvaneEngine::EngineClass(name));
}

// Names of the objects in the array, sorted so that a comparison does not depend on load order.
// Duplicates stay, which the count in the search test needs. The cast is static, so the elements
// must be engine objects.
std::vector<std::string> NamesIn(MonoArray* array)
{
    std::vector<std::string> names;
    for (intptr_t i = 0; i < mono_array_length_safe(array); ++i)
    {
        auto* wrapper =
            static_cast<OrvaneEngine::Object*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i));
        names.push_back(ObjectRef<>(wrapper).get_name());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A native operation the test completes itself.
class HeldOperation : public ::AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.5f; }
    // Set by the test. Setting it wakes nobody: the waiting coroutine goes on when
    // InvokeCoroutine() is called.
    bool done = false;
};

// Waits on whatever s_Operation holds and records the resumption and what it then sees.
struct LoaderProbe : OrvaneEngine::MonoBehaviour
{
    // label is taken by value so that it lives in the coroutine's frame; a reference would point
    // at the caller's temporary string once the coroutine is suspended.
    EnumeratorRoutine Wait(std::string label)
    {
        // A copy of its own, because a test may replace or clear s_Operation while this coroutine
        // is suspended. It also holds the handle until the coroutine ends.
        ScriptRef<OrvaneEngine::AsyncOperation> operation = s_Operation;
        Events().push_back(label + " waits");
        co_yield operation;
        std::string seen = label + " resumed";
        auto* request = dynamic_cast<OrvaneEngine::ResourceRequest*>(operation.Get());
        // The asset is looked at for a resource request with an operation behind it; without one
        // the getters raise. Other handles leave just the label and "resumed".
        if (request != nullptr && request->m_Ptr != nullptr)
            seen += std::string(request->get_isDone() ? " done " : " pending ") + request->get_asset().get_name();
        Events().push_back(seen);
    }
    static inline ScriptRef<OrvaneEngine::AsyncOperation> s_Operation;
};

class ResourcesTest : public ContentScriptTest
{
protected:
    void SetUp() override
    {
        ContentScriptTest::SetUp();
        LoaderProbe::s_Operation = nullptr;
        m_LoaderClass = ManagedClassBuilder(m_TestImage, "Tests", "LoaderProbe")
                            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                            .CppType<LoaderProbe>();
        m_Loader = &Attach(MakeObject("Loader"), m_LoaderClass);
        WriteResources();
    }
    void TearDown() override
    {
        // Let go first, so that the handle's finaliser, which gives back its reference to the
        // operation, runs before the base fixture is torn down.
        LoaderProbe::s_Operation = nullptr;
        ContentScriptTest::TearDown();
    }
    LoaderProbe& Loader() { return Script<LoaderProbe>(*m_Loader); }
    // StartCoroutine runs Wait() as far as its co_yield before it returns, so the first event, and
    // a complaint about the operation if there is one, is there without a frame.
    void StartWait(const std::string& label)
    {
        OrvaneEngine::MonoBehaviourRef(&Loader()).StartCoroutine(Loader().Wait(label));
    }

    MonoClass* m_LoaderClass = nullptr;
    MonoBehaviour* m_Loader = nullptr;
};
TEST_F(ResourcesTest, LoadMatchesPathsWithoutRegardToCaseOrSlashKindAndFiltersByType)
{
    // A trailing slash is not dropped: "folder/item/" finds nothing though "folder/item" loads.
    // For the prefab the type picks the result: the game object, its Transform, or null where
    // nothing on it fits.
    const struct
    {
        const char* path;
        const char* type;
        const char* found; // name, or "" for null
    } cases[] = {
        {"Folder\\Item", "Object", "Item"}, {"FOLDER/SUB/OTHER", "TextAsset", "Other"},
        {"folder", "Object", ""}, // a folder is no entry
        {"folder/item/", "Object", ""},     {"missing", "Object", ""},
        {"prefab", "Object", "Prefab"},    // the game object itself
        {"prefab", "Transform", "Prefab"}, // its first component of the type
        {"prefab", "TextAsset", ""},
    };
    for (const auto& c : cases)
    {
        ObjectRef<> found = Resources::Load(c.path, TypeNamed(c.type));
        EXPECT_EQ(found ? found.get_name() : "", c.found) << c.path << " as " << c.type;
        // The name cannot tell a Transform from its game object, since both read Prefab, so the
        // wrapper's class is checked as well.
        if (found && std::string(c.type) == "Transform")
        {
            EXPECT_EQ(mono_object_get_class(found.GetWrapper()), OrvaneEngine::EngineClass("Transform"));
        }
    }
    EXPECT_EQ(OrvaneEngine::TextAssetRef(Resources::Load<OrvaneEngine::TextAsset>("folder/item")).get_text(),
              "item text");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderAsAWholePathPrefix)
{
    EXPECT_EQ(NamesIn(Resources::LoadAll("").Get()), (std::vector<std::string>{"Item", "Other", "Prefab", "Stray"}));
    EXPECT_EQ(NamesIn(Resources::LoadAll("Folder").Get()), (std::vector<std::string>{"Item", "Other"}));
    EXPECT_EQ(NamesIn(Resources::LoadAll("folder\\sub").Get()), std::vector<std::string>{"Other"});
    // "fold" begins the text of "folder/item" but is not a whole folder name, so nothing matches.
    EXPECT_EQ(NamesIn(Resources::LoadAll("fold").Get()), std::vector<std::string>{});

    ScriptRef<MonoArray> texts = Resources::LoadAll<OrvaneEngine::TextAsset>("");
    EXPECT_EQ(NamesIn(texts.Get()), (std::vector<std::string>{"Item", "Other", "Stray"}));
    EXPECT_EQ(mono_object_get_class(texts.Get()), scripting_array_class_get(OrvaneEngine::EngineClass("TextAsset"), 1));
    EXPECT_EQ(Resources::ConvertObjects(nullptr, typeid(OrvaneEngine::TextAsset)), nullptr);
    // An array holding an object of another class (the prefab's game object) is refused whole.
    ScriptRef<MonoArray> everything = Resources::LoadAll("");
    EXPECT_THROW(Resources::ConvertObjects(everything.Get(), typeid(OrvaneEngine::TextAsset)),
                 System::InvalidCastException);
    EXPECT_EQ(NamesIn(Resources::ConvertObjects(everything.Get(), typeid(OrvaneEngine::Object)).Get()),
              (std::vector<std::string>{"Item", "Other", "Prefab", "Stray"}));
}

TEST_F(ResourcesTest, ArgumentFaultsRaise)
{
    // A null path to LoadAll has its own exception and message, while a null type raises the bare
    // null reference. The first call pairs the null type with a path that loads, so the type is
    // what gets refused.
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {[] { Resources::Load("folder/item", nullptr); }, "NullReferenceException: (null)"},
        {[] { Resources::LoadAll(nullptr); }, "ArgumentException: Input path is null."},
        {[] { Resources::LoadAll("", nullptr); }, "NullReferenceException: (null)"},
        {[] { Resources::GetBuiltinResource(nullptr, "x"); }, "NullReferenceException: (null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
}

TEST_F(ResourcesTest, ALoadYieldedFromACoroutineResumesItOnceDone)
{
    ScriptRef<OrvaneEngine::ResourceRequest> request = Resources::LoadAsync<OrvaneEngine::TextAsset>("Folder\\Item");
    ASSERT_TRUE(request);
    // The path is kept as the caller wrote it; case and slashes are evened out in the lookup, not
    // in the request.
    EXPECT_EQ(request->m_Path, "Folder\\Item");
    // Before the load completes, asset is not null: it answers synchronously from the resources.
    ASSERT_FALSE(request->get_isDone());
    EXPECT_EQ(request->get_asset().get_name(), "Item");
    LoaderProbe::s_Operation = request;
    StartWait("load");
    ASSERT_TRUE(FramesUntil([&] { return Events().size() == 2; }));
    // "done" was recorded at the moment of resumption, so the coroutine did not go on merely
    // because the asset was fetched early above.
    EXPECT_EQ(Events()[1], "load resumed done Item");
    EXPECT_EQ(request->get_progress(), 1.0f);
}

TEST_F(ResourcesTest, UnloadUnusedAssetsFreesALoadedAssetNothingHolds)
{
    // Keeps the number and not the reference, so that no script handle here holds the asset when
    // the unload runs.
    const int id = Resources::Load("folder/item").GetInstanceID();
    ASSERT_NE(Object::IDToPointer(id), nullptr);
    // Collects wrappers left over from the load, which might otherwise count as holders of the
    // asset.
    mono_gc_collect(0);
    ScriptRef<OrvaneEngine::AsyncOperation> unload = Resources::UnloadUnusedAssets();
    ASSERT_TRUE(unload);
    ASSERT_TRUE(FramesUntil([&] { return unload->get_isDone(); }));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Still stored: it loads again.
    EXPECT_TRUE(Resources::Load("folder/item"));
}

TEST_F(ResourcesTest, TwoCoroutinesYieldingOneOperation)
{
    auto* native = new HeldOperation();
    // Lets the count still be read after the handle has gone; the Release() at the end gives this
    // reference back.
    native->Retain(); // the test's own
    LoaderProbe::s_Operation = OrvaneEngine::WrapAsyncOperation(native);
    StartWait("first");
    // The operation has room for one waiting coroutine. The second is not stopped: the error is
    // logged and its yield lasts one frame, so it resumes while the first still waits.
    StartWait("second");
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"This asynchronous operation is already being yielded from another coroutine. "
                                       "An asynchronous operation can only be yielded once."});
    // The handle, the test and the waiting coroutine.
    EXPECT_EQ(native->GetRefCountForTests(), 3);
    Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"first waits", "second waits", "second resumed"}));
    native->done = true;
    native->InvokeCoroutine();
    EXPECT_EQ(Events().back(), "first resumed");
    // The finished coroutine has given up its reference, 3 down to 2; the handle and the test
    // remain.
    EXPECT_EQ(native->GetRefCountForTests(), 2);
    // The last holder of the handle: the copies inside the two coroutines ended with them, so the
    // finaliser runs at once and the next line can check the count.
    LoaderProbe::s_Operation = nullptr; // the handle's finaliser gives its reference back
    EXPECT_EQ(native->GetRefCountForTests(), 1);
    native->Release();
}

TEST_F(ResourcesTest, NegativePriorityIsLoggedAndZeroUsed)
{
    ScriptRef<OrvaneEngine::ResourceRequest> request = Resources::LoadAsync("folder/item");
    // Starts from 5 so that the later 0 can be told apart from an ignored write, which would leave
    // 5.
    request->set_priority(5);
    EXPECT_EQ(request->get_priority(), 5);
    request->set_priority(-1);
    EXPECT_EQ(request->get_priority(), 0);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Priority can't be set to negative value"});
    EXPECT_TRUE(request->get_allowSceneActivation());
}

TEST_F(ResourcesTest, AHandleWithoutOperationRaisesGetRefOnEveryMember)
{
    ScriptRef<OrvaneEngine::ResourceRequest> request(new OrvaneEngine::ResourceRequest());
    ScriptRef<OrvaneEngine::AssetBundleRequest> assets(new OrvaneEngine::AssetBundleRequest());
    ScriptRef<OrvaneEngine::AssetBundleCreateRequest> bundle(new OrvaneEngine::AssetBundleCreateRequest());
    const std::function<void()> members[] = {
        [&] { request->get_isDone(); },
        [&] { request->get_progress(); },
        [&] { request->get_priority(); },
        [&] { request->set_priority(1); },
        [&] { request->get_allowSceneActivation(); },
        [&] { request->set_allowSceneActivation(false); },
        [&] { request->get_asset(); },
        [&] { assets->get_asset(); },
        [&] { assets->get_allAssets(); },
        [&] { bundle->get_assetBundle(); },
        [&] { bundle->DisableCompatibilityChecks(); },
    };
    for (const auto& member : members)
        EXPECT_EQ(ScriptExceptionRaisedBy(member), "NullReferenceException: GetRef");
    // Yielding it continues the coroutine on the next frame.
    LoaderProbe::s_Operation = request;
    StartWait("empty");
    // One frame is enough: there is nothing to wait for, and an empty handle must not leave the
    // coroutine hanging.
    Frame();
    EXPECT_EQ(Events().back(), "empty resumed");
}
} // namespace
} // namespace ContentScriptTesting

namespace ContentScriptTesting
{
namespace
{
TEST_F(ResourcesTest, ATextAssetGivesItsTextAndACopyOfItsBytes)
{
    OrvaneEngine::TextAssetRef item(Resources::Load<OrvaneEngine::TextAsset>("folder/item"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item.get_text(), "item text");
    EXPECT_EQ(item.ToString(), "item text");
    ScriptRef<MonoArray> bytes = item.get_bytes();
    // "item text" is 4 + 1 + 4 = 9 bytes; no terminator is counted.
    ASSERT_EQ(mono_array_length_safe(bytes.Get()), 9);
    EXPECT_EQ(bytes->data[0], 'i');
    bytes->data[0] = 'X';
    EXPECT_EQ(item.get_text(), "item text");
    OrvaneEngine::ObjectRefBase::DestroyImmediate(item, true);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { item.get_text(); }), "NullReferenceException: ");
}
} // namespace
} // namespace ContentScriptTesting

namespace ContentScriptTesting
{
namespace
{
TEST_F(ResourcesTest, UnloadAssetTakesSingleAssetsOnlyAndTheSearchSeesLoadedAssets)
{
    ObjectRef<> item = Resources::Load("folder/item");
    ObjectRef<> prefab = Resources::Load("prefab");
    ASSERT_TRUE(item && prefab);
    // The loaded asset, not the ones still in their file (script assets are text assets too).
    const std::vector<std::string> texts = NamesIn(Resources::FindObjectsOfTypeAll<OrvaneEngine::TextAsset>().Get());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Item"), 1);
    // Other is in the container but was not loaded, so the search must neither find it nor load
    // it.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Other"), 0);

    OrvaneEngine::GameObjectRef made = OrvaneEngine::GameObjectRef::New("Made");
    // Three calls, two log lines: null is ignored, the scene object draws the first message and
    // the prefab, an asset but a game object, the second.
    Resources::UnloadAsset(nullptr);
    Resources::UnloadAsset(made);
    Resources::UnloadAsset(prefab);
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{"UnloadAsset can only be used on assets;",
                                        "UnloadAsset may only be used on individual assets and can not be used on "
                                        "GameObject's / Components or AssetBundles"}));
    EXPECT_TRUE(made && prefab);

    const int id = item.GetInstanceID();
    Resources::UnloadAsset(item);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(OrvaneEngine::TextAssetRef(Resources::Load<OrvaneEngine::TextAsset>("folder/item")).get_text(),
              "item text");
}
} // namespace
} // namespace ContentScriptTesting

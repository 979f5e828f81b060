#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <thread>

namespace ScriptingTesting
{
namespace
{
using ScriptingManagerTableTest = ScriptingManagerTest;

TEST_F(ScriptingManagerTableTest, ClassIDsMapToTheirOwnOrTheirNearestAncestorsClass)
{
    MonoClass* component = ClassNamed("OrvaneEngine", "Component");
    MonoClass* transform = ClassNamed("OrvaneEngine", "Transform");
    MonoClass* engineObject = ClassNamed("OrvaneEngine", "Object");
    struct Case
    {
        int classID;
        MonoClass* klass;
    };
    const Case cases[] = {
        {kClassObject, engineObject},
        {kClassComponent, component},
        {kClassTransform, transform},
        {kClassRectTransform, ClassNamed("OrvaneEngine", "RectTransform")},
        {kClassBehaviour, ClassNamed("OrvaneEngine", "Behaviour")},
        {ObjectModelTesting::RecordingComponent::kClassID, component}, // no class of its own
        {ObjectModelTesting::DerivedRecordingComponent::kClassID, component},
        {kClassTagManager, engineObject},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Manager->ClassIDToScriptingClass(c.classID), c.klass) << c.classID;
        EXPECT_EQ(gClassIDToScriptingClass[c.classID], c.klass) << c.classID;
    }
    // The reverse map holds only a class's own class ID.
    EXPECT_EQ(m_Manager->ClassIDForScriptingClass(component), kClassComponent);
    EXPECT_EQ(m_Manager->ClassIDForScriptingClass(transform), kClassTransform);
    EXPECT_EQ(Scripting::ClassIDToScriptingType(kClassTransform), transform);

    const bool transformSealed = Object::IsClassIDSealed(kClassTransform);
    EXPECT_EQ(scripting_class_get_orvaneclassinformation(transform),
              uintptr_t(kClassTransform) * 4 + 1 + (transformSealed ? 2 : 0));
    EXPECT_EQ(scripting_class_get_orvaneclassinformation(m_InvokeProbe), 0u);
}

// The script face of an engine type whose objects carry a field of their own.
struct LateRecordingFace : OrvaneEngine::Component
{
    int32_t marker = 0x5eed;
};

// A script class of an engine type registered after the table was built answers for its type
// and for the types below it from then on, and its type's new objects get wrappers of it, not
// of the nearest ancestor's class; a class of the type's name that is no engine object does not.
TEST_F(ScriptingManagerTableTest, AClassOfAnEngineTypeRegisteredLateIsTakenIn)
{
    MonoClass* component = ClassNamed("OrvaneEngine", "Component");
    ASSERT_EQ(m_Manager->ClassIDToScriptingClass(ObjectModelTesting::RecordingComponent::kClassID), component);
    MonoClass* late = ManagedClassBuilder(m_TestImage, "OrvaneEngine", "RecordingComponent")
                          .Parent(component)
                          .CppType<LateRecordingFace>();
    ManagedClassBuilder(m_TestImage, "OrvaneEngine", "DerivedRecordingComponent").Parent(ClassNamed("System", "Object"));
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(ObjectModelTesting::RecordingComponent::kClassID), late);
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(ObjectModelTesting::DerivedRecordingComponent::kClassID), late);
    EXPECT_EQ(m_Manager->ClassIDToScriptingClass(kClassTransform), ClassNamed("OrvaneEngine", "Transform"));
    EXPECT_EQ(m_Manager->ClassIDForScriptingClass(late), ObjectModelTesting::RecordingComponent::kClassID);
    EXPECT_EQ(m_Manager->ClassIDForScriptingClass(component), kClassComponent);

    Object* native =
        Object::Produce(ObjectModelTesting::RecordingComponent::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(native, nullptr);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(native);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(scripting_object_get_class(wrapper), late);
    EXPECT_EQ(static_cast<LateRecordingFace*>(wrapper)->marker, 0x5eed);
    delete_object_internal(native);
}

TEST_F(ScriptingManagerTableTest, ValueTypesHaveOutOfHierarchyClassIDs)
{
    struct Case
    {
        MonoClass* klass;
        int classID;
    };
    const Case cases[] = {
        {ClassNamed("System", "Int32"), 100000},
        {ClassNamed("System", "Boolean"), 100001},
        {ClassNamed("System", "Single"), 100002},
        {ClassNamed("OrvaneEngine", "Collision"), 100004},
        {ClassNamed("OrvaneEngine", "Collision2D"), 100007},
        {m_OtherProbe, -1},
        {ClassNamed("System", "String"), -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->ClassIDForScriptingClass(c.klass), c.classID) << c.classID;
}

TEST_F(ScriptingManagerTableTest, ManagedClassesStandForEngineClassesByName)
{
    MonoClass* scriptableObject = ClassNamed("OrvaneEngine", "ScriptableObject");
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* asset = ManagedClassBuilder(m_TestImage, "Game", "GameSettingsAsset").Parent(scriptableObject);
    MonoClass* transformNamedBehaviour = ManagedClassBuilder(m_TestImage, "Game", "Transform").Parent(monoBehaviour);
    MonoClass* looseMonoBehaviour =
        ManagedClassBuilder(m_TestImage, "Game", "MonoBehaviour").Parent(ClassNamed("System", "Object"));
    struct Case
    {
        MonoClass* klass;
        int classID;
    };
    const Case cases[] = {
        {asset, kClassMonoBehaviour},
        {transformNamedBehaviour, kClassMonoBehaviour}, // its own name is discarded
        {m_InvokeProbe, kClassMonoBehaviour},
        {scriptableObject, kClassMonoBehaviour},
        {ClassNamed("OrvaneEngine", "Transform"), kClassTransform},
        {ClassNamed("OrvaneEngine", "RectTransform"), kClassRectTransform},
        {ClassNamed("OrvaneEngine", "Object"), kClassObject},
        {looseMonoBehaviour, -1},
        {ClassNamed("System", "String"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scripting::GetClassIDFromScriptingClass(c.klass), c.classID) << scripting_class_get_name(c.klass);
}

TEST_F(ScriptingManagerTableTest, CommonClassesAndModuleCallbacks)
{
    static std::string s_Order;
    s_Order.clear();
    SetupModuleScriptingClasses([] { s_Order += "fill "; }, [] { s_Order += "clear "; });
    CommonScriptingClasses classes{};
    FillCommonScriptingClasses(classes);
    EXPECT_EQ(s_Order, "fill ");
    EXPECT_EQ(classes.orvaneEngineImage, mono_orvane_image_loaded("OrvaneEngine.dll"));
    EXPECT_EQ(classes.int32, ClassNamed("System", "Int32"));
    EXPECT_EQ(classes.floatSingleArray, scripting_array_class_get(ClassNamed("System", "Single"), 1));
    EXPECT_EQ(classes.multicastDelegate, ClassNamed("System", "MulticastDelegate"));
    EXPECT_TRUE(classes.IEnumerator_MoveNext.instance);
    EXPECT_STREQ(scripting_method_get_name(classes.IEnumerator_Current.method), "get_Current");
    EXPECT_STREQ(scripting_method_get_name(classes.IDisposable_Dispose.method), "Dispose");
    ClearCommonScriptingClasses(classes);
    EXPECT_EQ(s_Order, "fill clear ");
    EXPECT_EQ(classes.int32, nullptr);
    EXPECT_TRUE(classes.IDisposable_Dispose.IsNull());

    CapturedLog log;
    EXPECT_EQ(RequireType("mscorlib.dll", "System", "Nope"), nullptr);
    EXPECT_TRUE(RequireMethod("mscorlib.dll", "System", "Object", "Nope").IsNull());
    EXPECT_EQ(OptionalType("mscorlib.dll", "System", "AlsoNope"), nullptr);
    EXPECT_TRUE(log.Contains("Unable to find type [mscorlib.dll]System.Nope")) << log.Text();
    EXPECT_TRUE(log.Contains("Unable to find method Nope in [mscorlib.dll]System.Object")) << log.Text();
    EXPECT_FALSE(log.Contains("AlsoNope"));
}

struct CountingEnumerator : MonoObject, System::Collections::IEnumerator
{
    bool MoveNext() override { return ++steps < 3; }
    MonoObject* get_Current() override { return this; }
    int steps = 0;
};

TEST_F(ScriptingManagerTableTest, EnumeratorMethodsCallTheObjectsImplementation)
{
    ManagedClassBuilder(m_TestImage, "Tests", "CountingEnumerator")
        .Parent(ClassNamed("System", "Object"))
        .Implements(ClassNamed("System.Collections", "IEnumerator"))
        .CppType<CountingEnumerator>();
    ScriptRef<CountingEnumerator> enumerator = Scripting::New<CountingEnumerator>();
    const CommonScriptingClasses& classes = m_Manager->GetCommonClasses();
    ScriptingInvocation moveNext(classes.IEnumerator_MoveNext);
    moveNext.object = enumerator.Get();
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(moveNext.Invoke<bool>(&exception));
    EXPECT_TRUE(moveNext.Invoke<bool>(&exception));
    EXPECT_FALSE(moveNext.Invoke<bool>(&exception));
    ScriptingInvocation current(classes.IEnumerator_Current);
    current.object = enumerator.Get();
    EXPECT_EQ(current.Invoke<ScriptingObjectPtr>(&exception), enumerator.Get());
    // An object that does not implement the interface raises instead of crashing.
    current.object = scripting_object_new(m_OtherProbe);
    EXPECT_EQ(current.Invoke<ScriptingObjectPtr>(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(exception)), "InvalidCastException");
}

TEST_F(ScriptingManagerTableTest, OneWrapperPerObject)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("wrapped");
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&go);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&go), wrapper);
    EXPECT_EQ(scripting_object_get_class(wrapper), ClassNamed("OrvaneEngine", "GameObject"));
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), go.GetInstanceID());
    EXPECT_EQ(static_cast<OrvaneEngine::Object*>(wrapper)->m_CachedPtr, &go);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(go.GetInstanceID()), wrapper);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(nullptr), nullptr);

    // The wrapper outlives the collection while the object holds it, and learns of its death.
    scripting_gc_collect(scripting_gc_maxgeneration());
    const uint32_t handle = scripting_gchandle_new(wrapper);
    DestroySingleObject(&go);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), 0);
    EXPECT_EQ(static_cast<OrvaneEngine::Object*>(wrapper)->m_CachedPtr, nullptr);
    scripting_gchandle_free(handle);

    // A script component's managed object is its script instance, never a made-up wrapper.
    Object* behaviour = Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(behaviour), nullptr);
    delete_object_internal(behaviour);
}

TEST_F(ScriptingManagerTableTest, TwoThreadsConnectingEndWithOneWrapper)
{
    MonoClass* gameObjectClass = ClassNamed("OrvaneEngine", "GameObject");
    for (int round = 0; round < 20; ++round)
    {
        Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("raced");
        ScriptingObjectPtr candidates[2] = {scripting_object_new(gameObjectClass),
                                            scripting_object_new(gameObjectClass)};
        ScriptingObjectPtr connected[2] = {};
        std::thread first([&] { connected[0] = Scripting::ConnectScriptingWrapperToObject(candidates[0], &go); });
        std::thread second([&] { connected[1] = Scripting::ConnectScriptingWrapperToObject(candidates[1], &go); });
        first.join();
        second.join();
        EXPECT_EQ(connected[0], connected[1]);
        EXPECT_EQ(connected[0], go.GetCachedScriptingObject());
        EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(connected[0]), go.GetInstanceID());
        DestroySingleObject(&go);
    }
}

struct TrackedThing : MonoObject
{
    void* m_Ptr = nullptr;
};

TEST_F(ScriptingManagerTableTest, TrackedReferencesKeepOneManagedObject)
{
    ManagedClassBuilder tracked(m_TestImage, "Tests", "TrackedThing");
    tracked.Parent(ClassNamed("System", "Object")).CppType<TrackedThing>();
    tracked.AddField({"m_Ptr", MONO_TYPE_I, ClassNamed("System", "IntPtr"),
                      ORVANE_SCRIPT_FIELD_OFFSET(TrackedThing, m_Ptr), FIELD_ATTRIBUTE_PRIVATE});
    TrackedReferenceBase reference;
    ScriptingObjectPtr object = Scripting::TrackedReferenceBaseToScriptingObjectImpl(&reference, tracked);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(reference.m_MonoObjectReference, 0u);
    EXPECT_EQ(static_cast<TrackedThing*>(object)->m_Ptr, &reference);
    scripting_gc_collect(0);
    EXPECT_EQ(Scripting::TrackedReferenceBaseToScriptingObjectImpl(&reference, tracked), object);
    EXPECT_EQ(Scripting::TrackedReferenceBaseToScriptingObjectImpl(nullptr, tracked), nullptr);
    scripting_gchandle_free(reference.m_MonoObjectReference);

    ScriptingObjectPtr objects[2] = {scripting_object_new(m_OtherProbe), nullptr};
    ScriptingArrayPtr array = Scripting::CreateScriptingArrayFromScriptingObjects(objects, 2, m_OtherProbe);
    ASSERT_EQ(scripting_array_length(array), 2);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0), objects[0]);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), nullptr);
}

TEST_F(ScriptingManagerTableTest, TheCacheRegistryHoldsTheLastReference)
{
    auto* cache = new MonoScriptCache(7);
    m_Manager->RegisterScriptCache(cache);
    EXPECT_EQ(cache->GetRefCount(), 2);
    auto* duplicate = new MonoScriptCache(7);
    m_Manager->RegisterScriptCache(duplicate);
    EXPECT_EQ(m_Manager->GetMonoScriptCache(7), cache);
    duplicate->Release(); // not registered: destroyed at once

    cache->Retain();
    cache->Release(); // others still hold it
    EXPECT_EQ(m_Manager->GetMonoScriptCache(7), cache);
    cache->Release(); // only the registry's reference is left: it lets go
    EXPECT_EQ(m_Manager->GetMonoScriptCache(7), nullptr);
    EXPECT_EQ(m_Manager->GetMonoScriptCache(8), nullptr);
}

int gMouseEventsArgument = 0;
void DoSendMouseEventsForTests(int mode)
{
    gMouseEventsArgument = mode;
    throw System::InvalidOperationException("mouse");
}

TEST_F(ScriptingManagerTableTest, StaticEngineCallsWithAnIntegerLogWhatTheyRaise)
{
    EXPECT_EQ(Scripting::CallStaticMethodWithInt("SendMouseEvents", "DoSendMouseEvents", 1),
              Scripting::InvokeResult::kMethodNotFound);
    ManagedClassBuilder(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "SendMouseEvents")
        .Parent(ClassNamed("System", "Object"))
        .Method<&DoSendMouseEventsForTests>("DoSendMouseEvents");
    EXPECT_EQ(Scripting::CallStaticMethodWithInt("SendMouseEvents", "DoSendMouseEvents", 1),
              Scripting::InvokeResult::kInvoked);
    EXPECT_EQ(gMouseEventsArgument, 1);
    ASSERT_EQ(ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptExceptions()[0].message, "InvalidOperationException: mouse");
}

int gReapplyCalls = 0;
MonoObject* gReapplyArgument = nullptr;
void SendReapplyDrivenPropertiesForTests(MonoObject* rectTransform)
{
    ++gReapplyCalls;
    gReapplyArgument = rectTransform;
    throw System::InvalidOperationException("ignored");
}

TEST_F(ScriptingManagerTableTest, RectTransformsReachTheirScriptSideUnlogged)
{
    ManagedClassBuilder(ClassNamed("OrvaneEngine", "RectTransform"))
        .Method<&SendReapplyDrivenPropertiesForTests>("SendReapplyDrivenProperties");
    gReapplyCalls = 0;
    Orvane::GameObject& go = CreateGameObject("rect", "RectTransform", nullptr, nullptr);
    auto& rect = static_cast<UI::RectTransform&>(go.GetComponentTransform());
    CapturedLog log;
    const int before = gReapplyCalls;
    rect.SendReapplyDrivenProperties();
    EXPECT_EQ(gReapplyCalls, before + 1);
    EXPECT_EQ(gReapplyArgument, Scripting::ScriptingWrapperFor(&rect));
    EXPECT_TRUE(ScriptExceptions().empty());
    EXPECT_FALSE(log.Contains("ignored"));

    // The same method called with the wrapper as its argument logs what it raises.
    Scripting::CallVoidInstanceMethod(scripting_class_get_method_from_name(ClassNamed("OrvaneEngine", "RectTransform"),
                                                                           "SendReapplyDrivenProperties", 1),
                                      &rect);
    EXPECT_EQ(gReapplyCalls, before + 2);
    EXPECT_EQ(gReapplyArgument, Scripting::ScriptingWrapperFor(&rect));
    ASSERT_EQ(ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptExceptions()[0].message, "InvalidOperationException: ignored");
}
} // namespace
} // namespace ScriptingTesting

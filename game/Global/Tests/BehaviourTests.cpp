/*
 * Runs the game's behaviours, singleton holders and transform helpers on live engine objects. A
 * test registers a managed class for a C++ type, attaches it to a new object through Add, steps
 * time with Frame and then checks the engine objects or the lines caught by a log sink. Classes
 * that Singleton2 must find by name go into the image from GameScriptImage, which is also the
 * image Singleton2 is registered with. The singleton registry and the log sink outlast a single
 * test, so the fixture's teardown resets both.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "game/Base/LogModelForAndroid.h"
#include "game/Global/AutoSelfDestory.h"
#include "game/Global/BehaviourSingletons.h"
#include "game/Global/GameLog.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Projectile.h"
#include "game/Global/Singleton2.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/Global/TransformEx.h"
#include "game/Global/VqTest.h"
#include "game/XMLParse/XML.h"

#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ScriptableObjectRef.h"
#include "scripting-api/TransformRef.h"
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace BehaviourTests
{
namespace
{
using OrvaneEngine::Vector3;

// Starts one flight of its own transform in its first update.
struct FlightHost : OrvaneEngine::MonoBehaviour
{
    // Runs only because the class built in the flight test binds it under the name "Update"; the
    // flight therefore starts in the first Frame, not on attaching.
    void Update()
    {
        // Without this guard every frame would put the transform back at the origin and start one
        // more flight on top of the running one.
        if (started)
            return;
        started = true;
        const OrvaneEngine::MonoBehaviourRef self(this);
        const OrvaneEngine::TransformRef transform(self.get_transform());
        transform.set_position(Vector3(0, 0, 0));
        self.StartCoroutine(Projectile::StartMove(0.0f, transform, Vector3(10, 0, 0), 5, 2, false));
    }
    bool started = false;
};

// A component the registry hosts by its name.
struct Hosted : OrvaneEngine::MonoBehaviour
{
};

// The base takes the type itself as its argument, so each derived type gets a holder of its own.
struct OnlyOne : MonoBehaviourSingleton<OnlyOne>
{
};

struct GameSettings : OrvaneEngine::ScriptableObject
{
};

// Registers a behaviour class under a name chosen at run time. CppType needs its type at compile
// time, so type only selects a branch: whatever is not Hosted is bound to OnlyOne, and a further
// behaviour needs a branch here.
MonoClass* RegisterGameBehaviour(MonoImage* image, const char* name, const std::type_info& type)
{
    // The namespace is empty because the tests ask Singleton2 for the bare name "Hosted".
    ManagedClassBuilder builder(image, "", name);
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)));
    if (type == typeid(Hosted))
        builder.CppType<Hosted>();
    else
        builder.CppType<OnlyOne>();
    return builder;
}

class GameBehaviourTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void TearDown() override
    {
        // The quit test leaves the registry in its shutting-down state, which the next test would
        // otherwise start with.
        Singleton2::ResetForTests();
        // A sink set by a test refers to that test's local vectors, so it must not stay installed
        // for the base's teardown or the next test.
        SetGameLogSink(nullptr);
        BehaviourScriptTest::TearDown();
    }
    // Makes a new object, attaches klass and returns the C++ instance behind the component. T is
    // not checked against klass here, so it has to be the type klass was registered with.
    template<class T>
    T& Add(MonoClass* klass, const char* objectName)
    {
        return Script<T>(Attach(MakeObject(objectName), klass));
    }
};
} // namespace

// Frames are 0.25 s: 0.25 and 0.5 have not passed the lifetime, 0.75 has.
TEST_F(GameBehaviourTest, SelfDestroysInTheFirstFrameBeyondItsLifetime)
{
    auto& spark = Add<AutoSelfDestory>(AutoSelfDestory::Register(m_TestImage), "Spark");
    // Taken while the component lives: the reference can be asked after the object is destroyed
    // and then tests false, whereas spark must not be touched any more.
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::MonoBehaviourRef(&spark).get_gameObject();
    Frame();
    Frame();
    EXPECT_TRUE(object);
    Frame();
    Frame();
    EXPECT_FALSE(object);
}

// On the manual clock of 0.25 s frames the flight of 2 s peaks and comes down through height 0
// over the target, then stops.
TEST_F(GameBehaviourTest, AProjectileFlightLandsOnItsTarget)
{
    MonoClass* klass = ManagedClassBuilder(m_TestImage, "Tests", "FlightHost")
                           .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
                           .CppType<FlightHost>()
                           .Method<&FlightHost::Update>("Update");
    auto& host = Add<FlightHost>(klass, "Shell");
    const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(&host).get_transform());
    float highest = 0;
    // Twelve frames make 3 s, enough for the starting frame, the flight of 2 s (8 frames) and a
    // few frames at rest.
    for (int i = 0; i < 12; ++i)
    {
        Frame();
        // The height is sampled once per frame, so the true peak can fall between two samples; the
        // test below therefore accepts a range from 1.5 to 2.
        highest = std::max(highest, transform.get_position().y);
    }
    const Vector3 landed = transform.get_position();
    EXPECT_FLOAT_EQ(landed.x, 10.0f);
    EXPECT_EQ(landed.z, 0.0f);
    // The last step ends below the target's height and is not pulled back to 0, so only the sign
    // of y is checked.
    EXPECT_LT(landed.y, 0.0f);
    EXPECT_GE(highest, 1.5f);
    EXPECT_LE(highest, 2.0f);
    // Facing along the last velocity: forward and down.
    const Vector3 forward = transform.get_rotation() * Vector3(0, 0, 1);
    // Turning the local z axis by the rotation gives the facing direction: x is positive towards
    // the target at x = 10, y negative because the flight ends falling.
    EXPECT_GT(forward.x, 0.0f);
    EXPECT_LT(forward.y, 0.0f);
    // One more frame shows that the coroutine has ended and no longer moves the transform.
    Frame();
    EXPECT_EQ(transform.get_position().x, landed.x);
}

TEST_F(GameBehaviourTest, Singleton2HostsOneComponentPerTypeAcrossLoadsUntilQuit)
{
    std::vector<std::string> warnings;
    // Only warnings are kept, so that lines of other levels do not disturb the exact counts below.
    SetGameLogSink(
        [&](GameLogLevel level, const std::string& text)
        {
            if (level == GameLogLevel::Warning)
                warnings.push_back(text);
        });
    Singleton2::Register(GameScriptImage());
    RegisterGameBehaviour(GameScriptImage(), "Hosted", typeid(Hosted));

    const OrvaneEngine::ObjectRef<> first = Singleton2::getInstance("Hosted");
    ASSERT_TRUE(first);
    EXPECT_TRUE(Singleton2::getInstance("Hosted") == first);
    EXPECT_TRUE(Singleton2::IsCreatedInstance("Hosted"));
    const OrvaneEngine::GameObjectRef host = Singleton2::Host();
    EXPECT_EQ(host.get_name(), Singleton2::kHostName);

    // Kept across scene loads: the host is on the scene manager's keep list.
    std::set<int> kept;
    // The list holds instance ids of objects, hence the id of the host and not that of the hosted
    // component.
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(kept.count(host.GetInstanceID()), 1u);

    // An unknown name gives an empty reference and one warning that names it; removing the same
    // name afterwards is silent, so the count stays at 1.
    EXPECT_FALSE(Singleton2::getInstance("NoSuchType"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("NoSuchType"), std::string::npos);
    Singleton2::RemoveInstance("NoSuchType");
    EXPECT_EQ(warnings.size(), 1u);

    // The registry forgets the component at once, while the component itself is checked only after
    // a frame has passed.
    Singleton2::RemoveInstance("Hosted");
    EXPECT_FALSE(Singleton2::IsCreatedInstance("Hosted"));
    Frame();
    EXPECT_FALSE(first);

    // At quit the host goes and the registry says it is shutting down.
    Singleton2::getInstance("Hosted");
    // The host taken earlier is still valid, as RemoveInstance took away only the hosted
    // component. Singleton2 is itself a component of that host.
    auto hostScript = host.GetComponent<Singleton2>();
    ASSERT_TRUE(hostScript);
    // Called directly on the C++ instance, so the quit path runs without the test program
    // quitting.
    static_cast<Singleton2*>(hostScript.GetWrapper())->OnApplicationQuit();
    Frame();
    EXPECT_FALSE(host);
    EXPECT_TRUE(Singleton2::get_IsDestroying());
    EXPECT_FALSE(Singleton2::IsCreatedInstance("Hosted"));
}

// Contrasts two holders: MonoBehaviourSingleton learns of a component attached by someone else,
// while MonoBehaviourCreateSingleton adds the component itself and destroys it on Release.
TEST_F(GameBehaviourTest, BehaviourHolders)
{
    MonoClass* onlyOne = RegisterGameBehaviour(GameScriptImage(), "OnlyOne", typeid(OnlyOne));
    auto& made = Add<OnlyOne>(onlyOne, "One");
    EXPECT_EQ(MonoBehaviourSingleton<OnlyOne>::Get(), &made);
    MonoBehaviourSingleton<OnlyOne>::Release();
    EXPECT_EQ(MonoBehaviourSingleton<OnlyOne>::Get(), nullptr);

    RegisterGameBehaviour(GameScriptImage(), "Hosted", typeid(Hosted));
    const auto target = OrvaneEngine::GameObjectRef::New("Target");
    const auto created = MonoBehaviourCreateSingleton<Hosted>::Create(target);
    ASSERT_TRUE(created);
    EXPECT_TRUE(MonoBehaviourCreateSingleton<Hosted>::Get() == created);
    MonoBehaviourCreateSingleton<Hosted>::Release();
    Frame();
    EXPECT_FALSE(created);
    EXPECT_FALSE(MonoBehaviourCreateSingleton<Hosted>::Get());
    // Release destroys the component it made, not the object it was put on.
    EXPECT_TRUE(target);
}

TEST_F(GameBehaviourTest, DataObjectHolderLoadsFromTheResourcesByPath)
{
    MonoClass* klass = ManagedClassBuilder(GameScriptImage(), "", "GameSettings")
                           .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::ScriptableObject)))
                           .CppType<GameSettings>();
    // The class gets its script before CreateInstance makes an object of it.
    ScriptFor(klass);
    const OrvaneEngine::ObjectRef<GameSettings> stored = OrvaneEngine::ScriptableObjectRef::CreateInstance<GameSettings>();
    ASSERT_TRUE(stored);
    auto* resources = static_cast<ResourceManager*>(
        Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The entry refers to the live object by its instance id, so no asset file is needed. The key
    // is lower case with a forward slash; the lookup below uses capitals and a backslash and must
    // still find it.
    resources->AddResource("config/gamesettings", PPtr<Object>::FromInstanceID(stored.GetInstanceID()));
    // From here to the cleanup the test uses only EXPECT checks: an ASSERT would return early and
    // leave this manager in the context for later tests.
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    // A failed Create gives an empty reference and leaves the holder empty as well.
    EXPECT_FALSE(ScriptableObjectCreateSingleton<GameSettings>::Create("config/missing"));
    EXPECT_FALSE(ScriptableObjectCreateSingleton<GameSettings>::Get());
    const auto loaded = ScriptableObjectCreateSingleton<GameSettings>::Create("Config\\GameSettings");
    EXPECT_TRUE(loaded == stored);
    EXPECT_TRUE(ScriptableObjectCreateSingleton<GameSettings>::Get() == stored);
    ScriptableObjectCreateSingleton<GameSettings>::Release();
    EXPECT_FALSE(ScriptableObjectCreateSingleton<GameSettings>::Get());
    EXPECT_TRUE(stored) << "releasing the holder leaves the asset loaded";

    // The context lets go of the manager before it is destroyed, so nothing can reach it through a
    // dead pointer.
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    DestroySingleObject(resources);
}

TEST_F(GameBehaviourTest, AndroidLogModelPassesTextsAsArguments)
{
    std::vector<std::string> lines;
    SetGameLogSink([&](GameLogLevel, const std::string& text) { lines.push_back(text); });
    auto& model = Add<Base::LogModelForAndroid>(Base::LogModelForAndroid::Register(GameScriptImage()), "Logs");
    Frame();
    std::set<int> kept;
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(kept.count(OrvaneEngine::MonoBehaviourRef(&model).get_gameObject().GetInstanceID()), 1u);
    // Used as a format, this text would have "{0}" replaced and end in an unclosed brace; passed
    // as an argument it comes out unchanged.
    model.Error("outside {0} text {");
    model.Warn("w");
    model.Info("i");
    model.LogDebug("not in release");
    // Comparing the whole list also fixes the order and shows that LogDebug added no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"outside {0} text {", "w", "i"}));
}

TEST_F(GameBehaviourTest, TransformSearchesAndReset)
{
    using OrvaneEngine::GameObjectRef;
    using OrvaneEngine::TransformRef;
    // The parent is a pointer so that the root can be made with none.
    auto make = [](const char* name, const TransformRef* parent)
    {
        const TransformRef transform(GameObjectRef::New(name).get_transform());
        if (parent)
            transform.SetParent(*parent);
        return transform;
    };
    // Both objects called "x" lie two levels down, one under a and one under b, so the order in
    // which the branches are walked decides which is found first.
    const TransformRef root = make("root", nullptr);
    const TransformRef a = make("a", &root);
    const TransformRef deepX = make("x", &a);
    const TransformRef b = make("b", &root);
    const TransformRef shallowX = make("x", &b);
    EXPECT_TRUE(TransformEx::SearchChild(root, "x") == deepX);
    // The search includes the transform it starts from.
    EXPECT_TRUE(TransformEx::SearchChild(root, "root") == root);
    EXPECT_FALSE(TransformEx::SearchChild(root, "none"));
    // With a inactive, SearchChild still goes into it, while SearchChild2 passes over that branch
    // and reaches the x under b.
    a.get_gameObject().SetActive(false);
    EXPECT_TRUE(TransformEx::SearchChild(root, "x") == deepX);
    EXPECT_TRUE(TransformEx::SearchChild2(root, "x") == shallowX);

    b.set_localPosition(Vector3(1, 2, 3));
    b.set_localScale(Vector3(2, 2, 2));
    TransformEx::ResetLocalInfo(b);
    EXPECT_EQ(b.get_localPosition().y, 0.0f);
    EXPECT_EQ(b.get_localScale().x, 1.0f);
}

TEST_F(GameBehaviourTest, TheTestBehaviourWritesItsSampleFile)
{
    // Redirects the game's folders to a scratch home for the whole test, so it has to outlive the
    // reads below.
    GameFolderScope folders(GameFolderScope::ScratchHome("vq-test"));
    std::filesystem::create_directories(std::string(OrvaneApplicationDir()) + "/Data/Raw");
    // Both classes are registered before the component runs, since by the end of its first frame
    // the instance named kInstanceName must exist.
    Singleton2::Register(GameScriptImage());
    Base::LogModelForAndroid::Register(GameScriptImage());
    Add<VqTest>(VqTest::Register(GameScriptImage()), "Tester");
    Frame();
    EXPECT_TRUE(Singleton2::IsCreatedInstance(VqTest::kInstanceName));
    std::ifstream file(VqTest::TargetFile());
    std::stringstream text;
    text << file.rdbuf();
    // The file is parsed back instead of compared as text, so its layout may change as long as the
    // content holds.
    const auto back = XMLParse::XML::parseAsXML(text.str());
    EXPECT_EQ(back->name, "Root");
    EXPECT_EQ(back->attributeValue("name"), "local test");
    EXPECT_EQ(back->inside("Inner", true)->content, "inner content");
}
} // namespace BehaviourTests

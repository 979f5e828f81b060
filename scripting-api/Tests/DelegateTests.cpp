#include "scripting-api/Delegate.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace
{
struct Counter
{
    int value = 0;
    void Add(int n) { value += n; }
    void Twice(int n) { value += 2 * n; }
};

struct Padding
{
    long long pad[3] = {};
};

// The method's class is not the first base: the call must reach the right subobject.
struct Panel : Padding, Counter
{
};

struct Probed final : Counter, IDelegateTargetProbe
{
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::weak_ptr<const void> LivenessToken() const override { return token; }
};

// A script object: a wrapper of an engine object, whose native-object slot tells its liveness.
struct Wrapper : OrvaneEngine::Object
{
    void Add(int n) { value += n; }
    int value = 0;
};
struct PlainScriptObject : MonoObject
{
    void Add(int n) { value += n; }
    int value = 0;
};

int g_Total = 0;
void AddToTotal(int n)
{
    g_Total += n;
}

// A script class whose methods record the innermost script frame they run on.
MonoMethod* g_FrameSeen = nullptr;
int g_DepthSeen = -1;
struct FrameListener : MonoObject
{
    void Ping()
    {
        g_DepthSeen = ScriptFrames::RecordedDepth();
        g_FrameSeen = g_DepthSeen > 0 ? ScriptFrames::RecordedFrame(0).method : nullptr;
    }
    void Fail() { throw System::ArgumentException("listener failed"); }
};
MonoMethod* MethodNamed(MonoClass* klass, const char* name)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (std::string(mono_method_get_name(method)) == name)
            return method;
    return nullptr;
}
bool g_OtherCodeRan = false;
MonoObject* OtherCode(MonoMethod*, MonoObject*, void**)
{
    g_OtherCodeRan = true;
    return nullptr;
}
} // namespace

// A method's identity is the address of its tag object; read-only objects of equal value may
// share one address after constant merging or identical-data folding, writable ones never do.
static_assert(!std::is_const_v<decltype(DelegateDetail::MethodTag<&Counter::Add>::tag)>);
static_assert(!std::is_const_v<decltype(DelegateDetail::MethodTag<&AddToTotal>::tag)>);

TEST(Delegates, KeepTargetAndMethodAsTheirIdentity)
{
    using D = Delegate<void(int)>;
    Panel panel;
    const D add = D::Bind<&Counter::Add>(&panel);
    add(3);
    EXPECT_EQ(panel.value, 3);
    EXPECT_EQ(add.Target(), static_cast<const void*>(&panel));
    EXPECT_TRUE(add == D::Bind<&Counter::Add>(&panel));
    EXPECT_FALSE(add == D::Bind<&Counter::Twice>(&panel));
    Panel other;
    EXPECT_FALSE(add == D::Bind<&Counter::Add>(&other));

    g_Total = 0; // a global: a repeated run starts from its own state
    const D function = D::Bind<&AddToTotal>();
    function(4);
    EXPECT_EQ(g_Total, 4);
    EXPECT_EQ(function.Target(), nullptr);
    EXPECT_TRUE(function == D::Bind<&AddToTotal>());
    EXPECT_FALSE(D::Bind<&Counter::Add>(static_cast<Counter*>(nullptr)));
}

TEST(Delegates, ATargetWithAProbeIsSeenDestroyedOnceItsTokenIsGone)
{
    using D = Delegate<void(int)>;
    auto probed = std::make_unique<Probed>();
    const D d = D::Bind<&Counter::Add>(probed.get());
    Counter plain;
    const D unprobed = D::Bind<&Counter::Add>(&plain);
    EXPECT_FALSE(d.IsTargetDestroyed());
    probed.reset(); // the memory is gone too; the delegate only looks at its weak token
    EXPECT_TRUE(d.IsTargetDestroyed());
    EXPECT_FALSE(unprobed.IsTargetDestroyed());
}

TEST(Delegates, AScriptObjectTargetIsHeldAndAnEngineObjectIsDestroyedWithItsNativeObject)
{
    using D = Delegate<void(int)>;
    int native = 0;
    ScriptRef<Wrapper> wrapper = Scripting::New<Wrapper>();
    wrapper->m_CachedPtr.store(&native);
    Wrapper* raw = wrapper.Get();
    D d = D::Bind<&Wrapper::Add>(raw);
    EXPECT_EQ(raw->GetRefCountForTests(), 2);
    EXPECT_TRUE(d.TargetIsEngineObject());
    EXPECT_FALSE(d.IsTargetDestroyed());
    // The engine clears the slot when the native object goes; the delegate keeps the wrapper.
    raw->m_CachedPtr.store(nullptr);
    wrapper = nullptr;
    EXPECT_TRUE(d.IsTargetDestroyed());
    EXPECT_EQ(raw->GetRefCountForTests(), 1);
    d = D();

    ScriptRef<PlainScriptObject> plain = Scripting::New<PlainScriptObject>();
    const D other = D::Bind<&PlainScriptObject::Add>(plain.Get());
    other(2);
    EXPECT_EQ(plain->value, 2);
    EXPECT_FALSE(other.TargetIsEngineObject());
    EXPECT_FALSE(other.IsTargetDestroyed());
    EXPECT_EQ(plain->GetRefCountForTests(), 2);
}

// A runtime method without parameters is called straight from the delegate, and still as the
// runtime's invoke calls it: on its own script frame, its exception passing through with the
// frame taken off again, and code given to the method after registration is what runs.
TEST(Delegates, AManagedMethodWithoutParametersRunsOnItsFrameAndWithItsCurrentCode)
{
    RegisterManagedEngineAssembly();
    MonoImage* image = mono_orvane_register_image("DelegateFrameTests.dll");
    MonoClass* klass = ManagedClassBuilder(image, "Tests", "FrameListener")
                           .CppType<FrameListener>()
                           .Method<&FrameListener::Ping>("Ping")
                           .Method<&FrameListener::Fail>("Fail");
    MonoMethod* ping = MethodNamed(klass, "Ping");
    MonoMethod* fail = MethodNamed(klass, "Fail");
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(fail, nullptr);
    ScriptRef<FrameListener> listener = Scripting::New<FrameListener>();
    using D = Delegate<void()>;
    const int outside = ScriptFrames::RecordedDepth();

    D(D::BindManaged(listener.Get(), ping))();
    EXPECT_EQ(g_FrameSeen, ping);
    EXPECT_EQ(g_DepthSeen, outside + 1);
    EXPECT_EQ(ScriptFrames::RecordedDepth(), outside);

    const D failing = D::BindManaged(listener.Get(), fail);
    EXPECT_THROW(failing(), System::ArgumentException);
    EXPECT_EQ(ScriptFrames::RecordedDepth(), outside);

    const D pinging = D::BindManaged(listener.Get(), ping);
    const MonoMethodInvoker registered = ping->invoker;
    ping->invoker = &OtherCode;
    g_FrameSeen = nullptr;
    pinging();
    EXPECT_TRUE(g_OtherCodeRan);
    EXPECT_EQ(g_FrameSeen, nullptr);
    ping->invoker = nullptr;
    EXPECT_THROW(pinging(), MonoException);
    EXPECT_EQ(ScriptFrames::RecordedDepth(), outside);
    ping->invoker = registered;
}

/*
 * Tests coroutines that serve as managed enumerators, mostly by stepping them through runtime
 * invokes and otherwise directly from C++. The fixture registers a script class whose methods
 * return routines and looks up the interface's MoveNext and get_Current, which the helpers resolve
 * on the concrete enumerator before each call. The first tests cover stepping, yielded values and
 * exceptions. The later ones count references and destructor runs to show how long a routine's
 * frame keeps its script object alive.
 */
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace EnumeratorRoutineTests
{
using System::Collections::EnumeratorRoutine;
using System::Collections::EnumeratorRoutineObject;

// Each stretch of Steps between two yields raises the counter, so its value tells how far the
// routine has run: 1 at the first yield, 4 after the end.
struct RoutineScript : MonoObject
{
    ~RoutineScript() override { ++s_Destroyed; }
    // Not reset between tests, so a test compares it with the value it read at its start.
    static inline int s_Destroyed = 0;
    EnumeratorRoutine Steps()
    {
        ++steps;
        co_yield nullptr;
        ++steps;
        co_yield OrvaneEngine::WaitForSeconds(2.5f);
        ++steps;
        co_yield Inner();
        ++steps;
    }
    EnumeratorRoutine Inner() { co_yield nullptr; }
    EnumeratorRoutine Throws()
    {
        co_yield nullptr;
        throw System::InvalidOperationException("step failed");
    }
    int steps = 0;
};

class EnumeratorRoutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetManagedRuntimeForTests();
        RegisterManagedEngineAssembly();
        MonoImage* image = mono_orvane_register_image("RoutineTests.dll");
        // Only the two routines that tests start by name are bound. Inner is called from C++
        // inside Steps and needs no managed method.
        script = ManagedClassBuilder(image, "Tests", "RoutineScript")
                     .Parent(mono_orvane_defaults().objectClass)
                     .CppType<RoutineScript>()
                     .Method<&RoutineScript::Steps>("Steps")
                     .Method<&RoutineScript::Throws>("Throws");
        // The two methods come from the interface, not from the class of a concrete enumerator,
        // which is why Step and Current have to resolve them per object.
        iEnumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
        moveNext = mono_class_get_method_from_name_filter_for_tests("MoveNext");
        current = mono_class_get_method_from_name_filter_for_tests("get_Current");
    }
    void TearDown() override { ResetManagedRuntimeForTests(); }

    MonoMethod* mono_class_get_method_from_name_filter_for_tests(const char* name) const
    {
        // The iterator must start as null. The runtime advances it on each call, and a null method
        // ends the walk.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(iEnumerator, &iterator))
            if (std::string(mono_method_get_name(method)) == name)
                return method;
        return nullptr;
    }
    MonoMethod* ScriptMethod(const char* name) const
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(script, &iterator))
            if (std::string(mono_method_get_name(method)) == name)
                return method;
        return nullptr;
    }
    // MoveNext through the runtime, as the engine calls it.
    bool Step(MonoObject* enumerator, MonoException** exception)
    {
        MonoObject* result =
            mono_runtime_invoke(mono_object_get_virtual_method(enumerator, moveNext), enumerator, nullptr, exception);
        // An invoke that raised gives no result, so false means either finished or failed. The
        // exception slot tells which.
        return result != nullptr && *static_cast<bool*>(mono_object_unbox(result));
    }
    MonoObject* Current(MonoObject* enumerator)
    {
        return mono_runtime_invoke(mono_object_get_virtual_method(enumerator, current), enumerator, nullptr, nullptr);
    }

    MonoClass* script = nullptr;
    MonoClass* iEnumerator = nullptr;
    MonoMethod* moveNext = nullptr;
    MonoMethod* current = nullptr;
};

TEST_F(EnumeratorRoutineTest, AMethodReturningARoutineIsAnEnumeratorMethod)
{
    MonoMethod* steps = ScriptMethod("Steps");
    // The binding reports the C++ return type EnumeratorRoutine as the IEnumerator interface.
    EXPECT_EQ(mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(steps))), iEnumerator);
    ScriptRef<RoutineScript> self(new RoutineScript());
    MonoObject* enumerator = mono_runtime_invoke(steps, self.Get(), nullptr, nullptr);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(mono_class_is_subclass_of(mono_object_get_class(enumerator), iEnumerator, true));
    EXPECT_EQ(self->steps, 0); // nothing runs before the first MoveNext
}

TEST_F(EnumeratorRoutineTest, EachMoveNextRunsToTheNextYieldAndCurrentIsTheYieldedValue)
{
    ScriptRef<RoutineScript> self(new RoutineScript());
    ScriptRef<MonoObject> enumerator(mono_runtime_invoke(ScriptMethod("Steps"), self.Get(), nullptr, nullptr));
    MonoException* exception = nullptr;
    EXPECT_TRUE(Step(enumerator.Get(), &exception));
    EXPECT_EQ(self->steps, 1);
    // Null is a legal yielded value, so it does not mean that the routine has ended.
    EXPECT_EQ(Current(enumerator.Get()), nullptr);
    EXPECT_TRUE(Step(enumerator.Get(), &exception));
    auto* wait = dynamic_cast<OrvaneEngine::WaitForSeconds*>(Current(enumerator.Get()));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->m_Seconds, 2.5f);
    EXPECT_TRUE(Step(enumerator.Get(), &exception));
    MonoObject* nested = Current(enumerator.Get());
    // The nested routine comes out as a value and is not run by the outer one. The next MoveNext
    // goes on with the outer body although Inner was never stepped.
    EXPECT_TRUE(mono_class_is_subclass_of(mono_object_get_class(nested), iEnumerator, true));
    EXPECT_FALSE(Step(enumerator.Get(), &exception));
    // The call that returned false still ran the last stretch, after the final yield.
    EXPECT_EQ(self->steps, 4);
    EXPECT_FALSE(Step(enumerator.Get(), &exception)); // finished stays finished
    EXPECT_EQ(exception, nullptr);
}

TEST_F(EnumeratorRoutineTest, AnExceptionEndsTheRoutineAndReachesTheInvoke)
{
    ScriptRef<RoutineScript> self(new RoutineScript());
    ScriptRef<MonoObject> enumerator(mono_runtime_invoke(ScriptMethod("Throws"), self.Get(), nullptr, nullptr));
    MonoException* exception = nullptr;
    EXPECT_TRUE(Step(enumerator.Get(), &exception));
    EXPECT_FALSE(Step(enumerator.Get(), &exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetMessage(), "step failed");
    // Cleared so that the next step shows the exception is reported once: the routine is then
    // simply finished.
    exception = nullptr;
    EXPECT_FALSE(Step(enumerator.Get(), &exception));
    EXPECT_EQ(exception, nullptr);
}

TEST_F(EnumeratorRoutineTest, DroppingTheLastReferenceDestroysASuspendedFrame)
{
    ScriptRef<RoutineScript> self(new RoutineScript());
    {
        EnumeratorRoutine routine = self->Steps();
        // Runs to the first yield, so the frame is suspended in mid-body when the routine leaves
        // this scope.
        routine.Get()->MoveNext();
    }
    EXPECT_EQ(self->steps, 1); // destroyed while suspended; nothing more ran, nothing leaked
}
TEST_F(EnumeratorRoutineTest, ARoutineHoldsItsObjectUntilItsFrameGoes)
{
    const int before = RoutineScript::s_Destroyed;
    // Declared outside the inner scope so that it outlives the test's own reference to the script.
    EnumeratorRoutine routine;
    {
        ScriptRef<RoutineScript> self(new RoutineScript());
        routine = self->Steps();
    }
    EXPECT_EQ(RoutineScript::s_Destroyed, before);
    EXPECT_TRUE(routine.Get()->MoveNext()); // runs on the object it holds
    // Assigning an empty routine drops the last reference, which destroys the frame and with it
    // the hold on the object.
    routine = EnumeratorRoutine();
    EXPECT_EQ(RoutineScript::s_Destroyed, before + 1);
}
// Each shape of member routine keeps its object: compilers differ in how they hand the
// object to the routine's promise, and a shape whose promise misses it frees the object early.
struct RoutineTagBase
{
    virtual ~RoutineTagBase() = default;
    int tag = 7;
};
// The other base comes first and has a vtable and data of its own, so the MonoObject part does not
// start at the object's address.
struct LaterBaseScript : RoutineTagBase, MonoObject
{
    ~LaterBaseScript() override { ++s_Destroyed; }
    static inline int s_Destroyed = 0;
    EnumeratorRoutine Steps()
    {
        ++steps;
        co_yield nullptr;
    }
    int steps = 0;
};
struct ShapesScript : MonoObject
{
    ~ShapesScript() override { ++s_Destroyed; }
    static inline int s_Destroyed = 0;
    // Parameters are copied into the frame and handed to the promise after the object.
    EnumeratorRoutine WithArguments(std::string name, int count)
    {
        // The body starts at the first MoveNext, when the caller's arguments may be gone, so it
        // reads the frame's copies.
        seen = name + std::to_string(count);
        co_yield nullptr;
    }
    EnumeratorRoutine Const() const { co_yield nullptr; }
    std::string seen;
};
// Start makes the routine from the script it is given. The script class is named by the caller,
// because its own destructor counter is the one to watch.
template<class Script, class Start>
void ExpectHeldUntilTheFrameGoes(Start start)
{
    const int before = Script::s_Destroyed;
    EnumeratorRoutine routine;
    {
        ScriptRef<Script> self(new Script());
        routine = start(*self);
        // One reference is the test's, the other the routine's. It is already there before the
        // first MoveNext, so the hold begins with the creation.
        EXPECT_EQ(self->GetRefCountForTests(), 2);
    }
    EXPECT_EQ(Script::s_Destroyed, before);
    EXPECT_TRUE(routine.Get()->MoveNext());
    routine = EnumeratorRoutine();
    EXPECT_EQ(Script::s_Destroyed, before + 1);
}
TEST_F(EnumeratorRoutineTest, EveryShapeOfMemberRoutineHoldsItsObject)
{
    ExpectHeldUntilTheFrameGoes<ShapesScript>([](ShapesScript& self) { return self.WithArguments("step", 3); });
    // Taking the script as const here makes the call go through a const object, a separate case
    // for the promise.
    ExpectHeldUntilTheFrameGoes<ShapesScript>([](const ShapesScript& self) { return self.Const(); });
    // The held reference must be the MonoObject part, not the object's first byte.
    ExpectHeldUntilTheFrameGoes<LaterBaseScript>([](LaterBaseScript& self) { return self.Steps(); });
}
} // namespace EnumeratorRoutineTests

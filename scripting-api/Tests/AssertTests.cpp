/*
 * Checks what script assertions do when they fail: they log a message by default, or raise an
 * AssertionException once throwOnFailure is set. Most tests run a check inside a CapturedLog and
 * take an empty log to mean that it passed. The others cover the wording of the messages, the
 * tolerance of float comparisons and the difference between a null reference and a destroyed
 * engine object. The switch and the logger's filter are static, so the fixture restores both after
 * each test.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Assert.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Assertions::Assert;
using OrvaneEngine::Assertions::AssertionException;
using OrvaneEngine::Assertions::Comparers::FloatComparer;
using OrvaneEngine::Assertions::Must::MustExtensions;

class AssertTest : public ScriptingApiTest
{
protected:
    void TearDown() override
    {
        // A switch left on would make failing checks in later tests raise instead of log, and a
        // filter left behind would make them look passed.
        Assert::ResetForTests();
        OrvaneEngine::Debug::ResetForTests();
        ScriptingApiTest::TearDown();
    }

    // The text a failed check logs, or "" when it passes.
    static std::string Logged(const std::function<void()>& check)
    {
        CapturedLog log;
        check();
        return log.Text();
    }
    // Meaningful only while failures are logged: with throwOnFailure set, the check would raise
    // out of this call.
    static bool Fails(const std::function<void()>& check) { return !Logged(check).empty(); }
};

TEST_F(AssertTest, EachCheckLogsItsMessage)
{
    const std::string head = "Assertion failure. ";
    struct Case
    {
        const char* check;
        std::function<void()> run;
        std::string text;
    };
    // A user message comes first on its own line, followed by the fixed head. The value texts put
    // the actual value first, so AreEqual(1, 2), with 1 expected, reads "2 == 1".
    const Case cases[] = {
        {"IsTrue", [] { Assert::IsTrue(false, "x"); }, "x\n" + head + "Value was False\nExpected: True"},
        {"IsFalse", [] { Assert::IsFalse(true); }, head + "Value was True\nExpected: False"},
        {"AreEqual", [] { Assert::AreEqual(1, 2); }, head + "Values are not equal.\nExpected: 2 == 1"},
        {"AreNotEqual", [] { Assert::AreNotEqual<std::string>("a", "a"); },
         head + "Values are equal.\nExpected: a != a"},
        {"IsNull", [] { Assert::IsNull(ScriptRef<MonoObject>(new System::Exception("e"))); },
         head + "Value was not Null\nExpected: Value was Null"},
        {"IsNotNull", [] { Assert::IsNotNull(nullptr, "why"); },
         "why\n" + head + "Value was Null\nExpected: Value was not Null"},
        // The message forms of the extensions swap expected and actual.
        {"MustBeEqual", [] { MustExtensions::MustBeEqual(1, 2); }, head + "Values are not equal.\nExpected: 2 == 1"},
        {"MustBeEqual with message", [] { MustExtensions::MustBeEqual(1, 2, std::string("m")); },
         "m\n" + head + "Values are not equal.\nExpected: 1 == 2"},
    };
    for (const Case& c : cases)
    {
        const std::string logged = Logged(c.run);
        // Only the beginning is compared, because the log may append more after the message.
        EXPECT_EQ(logged.substr(0, c.text.size()), c.text) << c.check << ": " << logged;
    }
    EXPECT_EQ(Logged([] { Assert::IsTrue(true, "x"); }), "");
}

TEST_F(AssertTest, TheSwitchRaisesWithTheUserMessageLast)
{
    // From here a failure raises. The user message then comes at the end of the exception's text,
    // not at the front as in the log.
    Assert::throwOnFailure = true;
    CapturedLog log;
    try
    {
        Assert::IsTrue(false, "x");
        FAIL() << "no exception";
    }
    catch (const AssertionException& exception)
    {
        const std::string message = exception.get_Message();
        // Keeps size() - 2 in the next line from wrapping around on a shorter text.
        ASSERT_GE(message.size(), 2u);
        EXPECT_EQ(message.substr(message.size() - 2), "\nx");
        EXPECT_EQ(message.find("Assertion failure."), 0u);
        // The lookup takes a non-const object, hence the cast; it does not change the exception.
        EXPECT_EQ(std::string(mono_object_get_class(const_cast<AssertionException*>(&exception))->name),
                  "AssertionException");
    }
    // A raised failure is not logged as well.
    EXPECT_EQ(log.Text(), "");
    try
    {
        Assert::IsFalse(true);
    }
    catch (const AssertionException& exception)
    {
        // Without a user message there is nothing to append, so both texts are the same.
        EXPECT_EQ(exception.get_Message(), exception.GetMessage());
    }
}

TEST_F(AssertTest, TheLoggersFilterSilencesFailures)
{
    // The empty text below means that the failure was filtered out, not that the check passed.
    OrvaneEngine::Debug::get_logger().set_filterLogType(OrvaneEngine::LogType::Error);
    EXPECT_EQ(Logged([] { Assert::IsTrue(false); }), "");
}

TEST_F(AssertTest, ComparerFormsRaiseForANullComparerAndTheObjectComparisonsAlways)
{
    // The null comparer raises even though 1 equals 1, so it is not skipped for equal values.
    // rfind with position 0 tests whether the text starts with the exception's name.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Assert::AreEqual<int>(1, 1, std::nullopt, nullptr); })
                  .rfind("NullReferenceException", 0),
              0u);
    // Two nulls would compare equal, yet both inherited comparisons raise whatever they are given.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Assert::Equals(nullptr, nullptr); }).rfind("InvalidOperationException", 0),
              0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Assert::ReferenceEquals(nullptr, nullptr); })
                  .rfind("InvalidOperationException", 0),
              0u);
}

TEST_F(AssertTest, ApproximateChecksUseTheDefaultTolerance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float expected, actual;
        bool equal;
    };
    // The tolerance is absolute and inclusive: a difference of 0.00001 passes and 0.00002 does
    // not. At 1000 a difference of 0.001 fails however small it is in proportion, and NaN is
    // unequal to a number on either side.
    const Case cases[] = {
        {1.0f, 1.000005f, true},     {1.0f, 1.00002f, false}, {0.0f, 0.00002f, false}, {0.0f, 0.00001f, true},
        {1000.0f, 1000.001f, false}, {nan, 1.0f, false},      {1.0f, nan, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Fails([&] { Assert::AreApproximatelyEqual(c.expected, c.actual); }), !c.equal)
            << c.expected << " " << c.actual;
        // The negated check must fail exactly where the other passes, also for NaN.
        EXPECT_EQ(Fails([&] { Assert::AreNotApproximatelyEqual(c.expected, c.actual); }), c.equal)
            << c.expected << " " << c.actual;
    }
    EXPECT_EQ(FloatComparer::kEpsilon, 0.00001f);
    // A tolerance given by the caller replaces the default; the difference of 0.4 lies within 0.5.
    EXPECT_FALSE(Fails([] { Assert::AreApproximatelyEqual(1.0f, 1.4f, 0.5f); }));
}

TEST_F(AssertTest, RelativeComparison)
{
    const FloatComparer relative(true);
    // Measured against the size of the values, 0.001 in 1000 is about 0.000001 and lies within the
    // tolerance that the absolute comparison on the next line exceeds.
    EXPECT_TRUE(relative.Equals(1000.0f, 1000.001f));
    EXPECT_FALSE(FloatComparer().Equals(1000.0f, 1000.001f));
    EXPECT_TRUE(FloatComparer::AreEqualRelative(0.0f, -0.0f, 0.0f));
    // Against zero the whole value is the difference, so even 1e-30 is too far away at a tolerance
    // of 0.5.
    EXPECT_FALSE(FloatComparer::AreEqualRelative(0.0f, 1e-30f, 0.5f));
    EXPECT_FALSE(relative.Equals(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    // Values that compare equal must share a hash code, and the comparer meets this by giving 1
    // and 2 the same one.
    EXPECT_EQ(relative.GetHashCode(1.0f), relative.GetHashCode(2.0f));
}

TEST_F(AssertTest, NullChecksTestTheReferenceNotTheEngineObject)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("Doomed");
    // The reference keeps the script wrapper after the engine object behind it is destroyed.
    const OrvaneEngine::ObjectRef<> dead(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    DestroyObjectHighLevel(&go);
    // Comparing with == reports a destroyed object as null, while the checks below see that the
    // reference itself is still set.
    ASSERT_TRUE(dead == nullptr);
    EXPECT_TRUE(Fails([&] { Assert::IsNull(dead); }));
    EXPECT_FALSE(Fails([&] { Assert::IsNotNull(dead); }));
    EXPECT_FALSE(Fails([] { Assert::IsNull(OrvaneEngine::ObjectRef<>()); }));
}
} // namespace
} // namespace ScriptingApiTesting

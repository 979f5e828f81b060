/*
 * Checks the language and platform queries, then the AdsId handler with native listeners and with
 * script delegates. The handler tests install a provider that answers at once, so a request has
 * delivered by the time it returns. Receivers append a line to one shared list, whose order shows
 * the order of delivery. The handler exists only while the run time is initialised, so the
 * fixtures initialise it and afterwards restore the state they found.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Misc/AdsIdHandler.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SystemInfo, LanguageCulturesAndPlatformFacts)
{
    // Besides ordinary languages the cases hold -1 and 1000, so the lookup must cope with values
    // below zero and far beyond the known ones.
    const struct
    {
        int language;
        const char* code;
    } cases[] = {{0, "af"},  {6, "zh"}, {10, "en"}, {22, "ja"}, {26, "no"}, {31, "hr"},
                 {39, "vi"}, {40, ""},  {42, ""},   {-1, ""},   {1000, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(systeminfo::GetSystemLanguageCulture(c.language), c.code) << c.language;

    EXPECT_EQ(systeminfo::GetRuntimePlatform(), 8);
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(8));
    // 3, 4 and 5 are the values that count as web player; 2 and 6 are tested as the neighbours on
    // either side.
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(2));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(3));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(4));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(5));
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(6));
    EXPECT_TRUE(systeminfo::SupportsAccelerometer());
    EXPECT_TRUE(systeminfo::SupportsLocationService());
}

namespace
{
// Written by listeners and delegates alike. As a global it outlives each test, so both fixtures
// clear it in SetUp.
std::vector<std::string> s_Delivered;

struct RecordingListener : IAdsIdListener
{
    explicit RecordingListener(const char* name) : name(name) {}
    void OnAdsIdRequestDone(const std::string& id, bool tracking, const std::string& error) override
    {
        // One line per delivery: in "first ID-1 1 []" stand the receiver's name, the identifier,
        // tracking as 1 or 0, and the error text between brackets.
        s_Delivered.push_back(name + " " + id + " " + (tracking ? "1" : "0") + " [" + error + "]");
    }
    std::string name;
};

class AdsIdHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before RuntimeInitialize, since afterwards the answer would no longer tell who
        // started the run time. TearDown cleans up only if this test did.
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeInitialize();
        s_Delivered.clear();
    }
    void TearDown() override
    {
        // The provider is set globally and would otherwise answer in the next test, such as the
        // one that expects none.
        SetAdsIdProvider(nullptr);
        if (!m_WasInitialized)
            RuntimeCleanup();
    }
    bool m_WasInitialized = false;
};
} // namespace

TEST_F(AdsIdHandlerTest, ListenersWaitingBeforeARequestAllHearTheIdentifierInOrderThenTheListEmpties)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    ASSERT_NE(handler, nullptr);
    SetAdsIdProvider(
        [](std::string& id, bool& tracking)
        {
            id = "ID-1";
            tracking = true;
        });
    RecordingListener first("first"), second("second");
    handler->AddAdsIdListeners(&first);

    // The request puts its own listener behind the one already waiting, and the provider answers
    // inside the call, so both lines are there when it returns.
    EXPECT_TRUE(handler->RequestAdsIdAsync(&second));

    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"first ID-1 1 []", "second ID-1 1 []"}));
    // The listeners are locals passed by address, so none may still be waiting when this function
    // ends.
    EXPECT_EQ(handler->GetWaitingCount(), 0u);
}

TEST_F(AdsIdHandlerTest, WithoutAProviderTheIdentifierIsEmptyAndTrackingOff)
{
    RecordingListener only("only");
    GetAdsIdHandler()->RequestAdsIdAsync(&only);
    // The two spaces in "only  0 []" stand around an identifier without characters.
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"only  0 []"}));
}

namespace
{
// A script delegate of the identifier request: records its call under its name.
struct AdsIdDelegate : MonoObject
{
    // A null string is written as the word null, so the expected lines tell a missing string from
    // an empty one.
    void Invoke(MonoString* id, bool tracking, MonoString* error)
    {
        s_Delivered.push_back(name + " " + (id ? id->text : "null") + " " + (tracking ? "1" : "0") + " [" +
                              (error ? error->text : "null") + "]");
    }
    std::string name;
};
// Records first and throws afterwards, so the list proves the call took place. Its Invoke hides
// the base's rather than overriding it, which is why SetUp binds each class to its own function.
struct ThrowingAdsIdDelegate : AdsIdDelegate
{
    void Invoke(MonoString* id, bool tracking, MonoString* error)
    {
        AdsIdDelegate::Invoke(id, tracking, error);
        throw System::InvalidOperationException("delegate failure");
    }
};

// The manager is needed for a logged exception to carry its message.
class AdsIdDelegateTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeInitialize();
        s_Delivered.clear();
        m_Delegate = ManagedClassBuilder(m_TestImage, "Tests", "AdsIdDelegate")
                         .Parent(ClassNamed("System", "Object"))
                         .CppType<AdsIdDelegate>()
                         .Method<&AdsIdDelegate::Invoke>("Invoke");
        m_Throwing = ManagedClassBuilder(m_TestImage, "Tests", "ThrowingAdsIdDelegate")
                         .Parent(ClassNamed("System", "Object"))
                         .CppType<ThrowingAdsIdDelegate>()
                         .Method<&ThrowingAdsIdDelegate::Invoke>("Invoke");
        SetAdsIdProvider(
            [](std::string& id, bool& tracking)
            {
                id = "ID-7";
                tracking = true;
            });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the provider, the run time, then the scripting
        // manager.
        SetAdsIdProvider(nullptr);
        if (!m_WasInitialized)
            RuntimeCleanup();
        ScriptingManagerTest::TearDown();
    }
    ScriptingObjectPtr Make(MonoClass* klass, const char* name)
    {
        ScriptingObjectPtr made = scripting_object_new(klass);
        // The cast holds only for classes whose C++ type is AdsIdDelegate or derives from it, as
        // is true of the two built in SetUp.
        static_cast<AdsIdDelegate*>(made)->name = name;
        return made;
    }
    bool m_WasInitialized = false;
    MonoClass* m_Delegate = nullptr;
    MonoClass* m_Throwing = nullptr;
};
} // namespace

TEST_F(AdsIdDelegateTest, EveryWaitingDelegateIsCalledInOrderPastAThrowingOneWhichIsLogged)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    ASSERT_NE(handler, nullptr);
    RecordingListener listener("listener");
    handler->AddAdsIdListeners(&listener);
    // The throwing delegate waits ahead of the good one, so the line of "second" can appear only
    // if the exception did not end the delivery.
    handler->AddAdsIdDelegate(Make(m_Throwing, "first"));

    EXPECT_TRUE(handler->RequestAdsIdAsync(Make(m_Delegate, "second")));

    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"first ID-7 1 []", "second ID-7 1 []"}));
    // Asserted rather than expected, because the next check reads element 0.
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_NE(ScriptingTesting::ScriptExceptions()[0].message.find("delegate failure"), std::string::npos)
        << ScriptingTesting::ScriptExceptions()[0].message;
    // The delegates' handles are gone; the listener waits for a listener request.
    EXPECT_EQ(handler->GetWaitingCount(), 1u);
    s_Delivered.clear();
    RecordingListener other("other");
    handler->RequestAdsIdAsync(&other);
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"listener ID-7 1 []", "other ID-7 1 []"}));
}

TEST(AdsIdHandlerLifetime, ExistsOnlyWhileTheRunTimeIsInitialised)
{
    // The run time is stopped whatever its state, to see the handler disappear. At the end it is
    // left running if it ran before, and stopped again if not.
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeCleanup();
    EXPECT_EQ(GetAdsIdHandler(), nullptr);
    RuntimeInitialize();
    EXPECT_NE(GetAdsIdHandler(), nullptr);
    if (!wasInitialized)
        RuntimeCleanup();
}

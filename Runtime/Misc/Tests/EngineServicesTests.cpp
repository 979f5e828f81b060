/*
 * Checks three small services: conversion of Unix seconds into DateTime, the text copy buffer, and
 * the user authorization manager with its pending operation and dialog object. The first two need
 * no object model and use plain tests. The authorization tests run on the object model fixture and
 * reset the shared manager before and after each test, since its state would otherwise carry over.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Utilities/CopyPaste.h"
#include "Runtime/Utilities/DateTime.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace ObjectModelTesting;

// The count is split into the upper 16 and lower 32 bits. For -5 the sign fills the upper part,
// giving 0xFFFF and 0xFFFFFFFB, and GetSeconds must turn that back into -5. For 2^40 the lower
// part is 0 and the upper part is 2^(40-32) = 256 = 0x100.
TEST(DateTime, SecondsSignExtendIntoTheFortyEightBitCount)
{
    struct Case
    {
        int64_t seconds;
        uint16_t high;
        uint32_t low;
    } cases[] = {
        {0, 0, 0},
        {-5, 0xFFFF, 0xFFFFFFFBu},
        {int64_t(INT32_MAX) + 1, 0, 0x80000000u}, // 2038-01-19 03:14:08 UTC
        {4102444800LL, 0, 4102444800u},           // 2100-01-01
        {int64_t(1) << 40, 0x100, 0},
    };
    for (const Case& c : cases)
    {
        DateTime dt;
        UnixTimeToOrvaneTime(c.seconds, dt);
        EXPECT_EQ(dt.highSeconds, c.high) << c.seconds;
        EXPECT_EQ(dt.lowSeconds, c.low) << c.seconds;
        EXPECT_EQ(dt.fraction, 0);
        EXPECT_EQ(dt.GetSeconds(), c.seconds);
    }
    const DateTime now = GetCurrentTimeAsDateTime();
    // The two clocks are read one after the other and may fall on different seconds, hence the
    // tolerance of 2.
    EXPECT_NEAR(double(now.GetSeconds()), double(std::time(nullptr)), 2.0);
    EXPECT_EQ(DateTime().GetSeconds(), 0);
}

TEST(CopyBuffer, HoldsOneTextUntilReplaced)
{
    SetCopyBuffer("first");
    std::string copy = GetCopyBuffer();
    // Changing the returned text must not reach the buffer itself.
    copy += "changed";
    EXPECT_EQ(GetCopyBuffer(), "first");
    SetCopyBuffer("");
    EXPECT_EQ(GetCopyBuffer(), "");
}

namespace
{
class CountingOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

// The user data is the address of the test's counter, which has to outlive the operation's
// callback.
void CountResume(Object*, void* userData)
{
    ++*static_cast<int*>(userData);
}

class UserAuthorizationTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        GetUserAuthorizationManager().ResetForTests();
    }
    // The manager is reset while the object model still runs, before the base class stops it.
    void TearDown() override
    {
        GetUserAuthorizationManager().ResetForTests();
        ObjectModelTest::TearDown();
    }
};
} // namespace

TEST_F(UserAuthorizationTest, RepliesGrantRequestedKindsAndCompleteThePendingOperation)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    EXPECT_EQ(manager.GetAuthorizedModes(), 3);
    auto* operation = new CountingOperation();
    int resumed = 0;
    operation->SetCoroutineCallback(&CountResume, &MakeGameObject("waiter"), &resumed, nullptr);
    manager.ReplyToUserAuthorizationRequest(false); // no request: only kinds change (none)
    EXPECT_EQ(manager.GetAuthorizedModes(), 3);

    // Starts again from a known state after the reply that had no request to answer.
    manager.ResetForTests();
    manager.RequestUserAuthorization(UserAuthorizationManager::kMicrophone, operation);
    // One reference belongs to the test and one to the manager. The reply, even a refusal, resumes
    // the waiter once and drops the manager's reference, so the count returns to 1 and the test
    // releases the last one.
    EXPECT_EQ(operation->GetRefCountForTests(), 2);
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
    EXPECT_EQ(manager.GetAuthorizedModes(), 3); // a refusal changes nothing
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(operation->GetRefCountForTests(), 1);
    operation->Release();
}

TEST_F(UserAuthorizationTest, TheDialogExistsOnlyWhileSomethingIsRequested)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);

    // A request may come without an operation; the dialog part works the same.
    manager.RequestUserAuthorization(UserAuthorizationManager::kWebCam, nullptr);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr); // no dialog script without scripts
    Orvane::GameObject* dialog = manager.GetDialogGameObjectForTests();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_STREQ(dialog->GetName(), "");
    manager.GetAuthorizationDialog();
    EXPECT_EQ(manager.GetDialogGameObjectForTests(), dialog); // made once

    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(manager.GetDialogGameObjectForTests(), nullptr);
    // The reply also removes the dialog's game object, so the number of loaded objects is back at
    // 0, where it began.
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

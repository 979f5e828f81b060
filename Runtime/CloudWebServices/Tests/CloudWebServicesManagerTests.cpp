/*
 * Tests the manager that owns one handler per service type and hooks itself into the player loop
 * and the play mode callbacks. The fixture starts the object model, produces the manager by its
 * class ID and publishes it in the manager context; TearDown undoes this in reverse. A test that
 * destroys the manager itself must clear m_Manager.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

namespace
{
// Object::Produce looks classes up by ID, so the manager's class is registered along with the test
// classes.
void RegisterCloudClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_CloudWebServicesManager();
}

class CloudWebServicesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterCloudClasses);
        m_Manager = static_cast<CloudWebServicesManager*>(
            Object::Produce(CloudWebServicesManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerPtrInContext(ManagerContext::kCloudWebServicesManager, m_Manager);
    }
    void TearDown() override
    {
        // Null when SetUp could not produce the manager or the test has already destroyed it.
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        SetManagerPtrInContext(ManagerContext::kCloudWebServicesManager, nullptr);
        ObjectModelTesting::StopObjectModel();
    }
    CloudWebServicesManager* m_Manager = nullptr;
};
} // namespace

TEST_F(CloudWebServicesManagerTest, HandlersExistOnlyForServiceTypes)
{
    // 0 and 3 lie just outside the two service types, 1 and 2.
    EXPECT_EQ(m_Manager->GetCloudService(0), nullptr);
    EXPECT_EQ(m_Manager->GetCloudService(3), nullptr);
    CloudServiceHandler* analytics = m_Manager->GetCloudService(1);
    ASSERT_NE(analytics, nullptr);
    // A second request returns the existing handler instead of making another.
    EXPECT_EQ(m_Manager->GetCloudService(1), analytics);
    EXPECT_EQ(analytics->GetServiceType(), CloudServiceHandler::kAnalytics);
    CloudServiceHandler* editor = m_Manager->GetCloudService(2);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, analytics);
}

TEST_F(CloudWebServicesManagerTest, TheManagerTakesFrameSlot34AndLeavingPlayModeClosesAnalyticsOnly)
{
    EXPECT_NE(gPlayerLoopCallbacks.CloudWebServicesUpdate, nullptr);
    CloudServiceHandler* analytics = m_Manager->GetCloudService(1);
    CloudServiceHandler* editor = m_Manager->GetCloudService(2);
    ASSERT_TRUE(analytics->Initialize("proj"));
    ASSERT_TRUE(editor->Initialize("proj"));
    gPlayerLoopCallbacks.CloudWebServicesUpdate(); // the editor service leaves the frame list
    GlobalCallbacks::Get().exitPlayMode.Invoke();
    // Both handlers were initialised above, so the difference comes from the callback.
    EXPECT_FALSE(analytics->IsInitialized());
    EXPECT_TRUE(editor->IsInitialized());
    DestroySingleObject(m_Manager);
    // Keeps TearDown from destroying the manager a second time.
    m_Manager = nullptr;
    EXPECT_EQ(gPlayerLoopCallbacks.CloudWebServicesUpdate, nullptr);
}

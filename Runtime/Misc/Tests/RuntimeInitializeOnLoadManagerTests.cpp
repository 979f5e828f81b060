/*
 * Checks which static methods a RuntimeInitializeOnLoadManager runs around a scene load, and in
 * which order. The fixture registers two classes whose methods append to one call list, fills the
 * manager's tables by hand and puts it into the manager context for the load callbacks to use. The
 * tables are linked by index: an order list names method entries, a method entry names a class
 * entry, and a class entry names its assembly and namespace.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string>& LoadCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
struct LoadTimeEngine
{
    static void Setup() { LoadCalls().push_back("engine Setup"); }
    static void Late() { LoadCalls().push_back("engine Late"); }
};
struct LoadTimeGame
{
    static void Boot() { LoadCalls().push_back("game Boot"); }
    // Records its call before throwing, so the list shows that the method was entered and the
    // exception list shows how it ended.
    static void Fails()
    {
        LoadCalls().push_back("game Fails");
        throw System::InvalidOperationException("load-time failure");
    }
    static void After() { LoadCalls().push_back("game After"); }
};

class RuntimeInitializeOnLoadTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        LoadCalls().clear();
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "LoadTimeEngine")
            .Method<&LoadTimeEngine::Setup>("Setup", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC)
            .Method<&LoadTimeEngine::Late>("Late", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
        // The game class lives in an image of its own, so its methods are reached only if the
        // assembly index is followed and not merely the class name.
        ManagedClassBuilder(mono_orvane_register_image("Assembly-CSharp.dll"), "Game", "LoadTimeGame")
            .Method<&LoadTimeGame::Boot>("Boot", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC)
            .Method<&LoadTimeGame::Fails>("Fails", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC)
            .Method<&LoadTimeGame::After>("After", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);

        m_Loader = static_cast<RuntimeInitializeOnLoadManager*>(
            Object::Produce(RuntimeInitializeOnLoadManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        RuntimeInitializeOnLoadManager& m = *m_Loader;
        m.m_AssemblyNames = {"OrvaneEngine.dll", "Assembly-CSharp.dll"};
        m.m_NamespaceNames = {"OrvaneEngine", "Game"};
        // The first two numbers index the assembly and namespace lists. The two after the class
        // name match the method table below: LoadTimeGame has 3 methods starting at index 2.
        // RemovedClass was never registered as a managed class, so it cannot be resolved.
        m.m_ClassInfos = {{0, 0, "LoadTimeEngine", 2, 0, true},
                          {1, 1, "LoadTimeGame", 3, 2, false},
                          {1, 1, "RemovedClass", 1, 5, false}};
        // Each entry starts with the index of its class. The last number does not decide the order
        // here, which comes from the four lists below: Boot with -100 runs again after Fails with
        // 0.
        m.m_ClassMethodInfos = {{0, "Setup", 100}, {0, "Late", 0},  {1, "Boot", -100},
                                {1, "Fails", 0},   {1, "After", 0}, {2, "Gone", -500}};
        m.m_BeforeOrvaneMethodExecutionOrders = {0};
        // Reads as Gone, Boot, Fails, Boot. Gone leads to the unregistered class, and the repeated
        // Boot gives the throwing method a successor; a repeated index runs again.
        m.m_BeforeMethodExecutionOrders = {5, 2, 3, 2};
        m.m_AfterOrvaneMethodExecutionOrders = {1};
        m.m_AfterMethodExecutionOrders = {4};
        SetManagerPtrInContext(ManagerContext::kRuntimeInitializeOnLoadManager, m_Loader);
    }
    void TearDown() override
    {
        // Cleared before the base class takes the scripting set-up down, so the context keeps no
        // pointer to this test's manager.
        SetManagerPtrInContext(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
        ScriptingManagerTest::TearDown();
    }
    RuntimeInitializeOnLoadManager* m_Loader = nullptr;
};

TEST_F(RuntimeInitializeOnLoadTest, OnlyTheStartUpLoadingModesRunTheGroupsEngineMethodsFirst)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // None of these modes may run anything, before or after the awakening, so one empty list at
    // the end covers all eight calls.
    for (int mode : {0, 1, 3, 5})
    {
        RuntimeInitializeOnSceneLoadedBeforeAwake(0, queue, mode);
        RuntimeInitializeOnSceneLoadedAfterAwake(0, queue, mode);
    }
    EXPECT_TRUE(LoadCalls().empty());

    for (int mode : {2, 4})
    {
        LoadCalls().clear();
        // The exceptions are collected across calls, and exactly one is expected for each mode.
        ScriptingTesting::ScriptExceptions().clear();
        RuntimeInitializeOnSceneLoadedBeforeAwake(0, queue, mode);
        // The removed class is skipped; the throwing method is logged and the next one runs.
        EXPECT_EQ(LoadCalls(), (std::vector<std::string>{"engine Setup", "game Boot", "game Fails", "game Boot"}))
            << mode;
        ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
        EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].message, "InvalidOperationException: load-time failure");
        LoadCalls().clear();
        RuntimeInitializeOnSceneLoadedAfterAwake(0, queue, mode);
        EXPECT_EQ(LoadCalls(), (std::vector<std::string>{"engine Late", "game After"})) << mode;
    }
}

TEST_F(RuntimeInitializeOnLoadTest, TheClassHooksIntoTheSceneLoadCallbacks)
{
    // The fixture registers no callback itself, so finding them here shows that setting up the
    // class did it.
    EXPECT_TRUE(
        GlobalCallbacks::Get().beforeSceneAwakeFromLoad.IsRegistered(&RuntimeInitializeOnSceneLoadedBeforeAwake));
    EXPECT_TRUE(GlobalCallbacks::Get().afterSceneAwakeFromLoad.IsRegistered(&RuntimeInitializeOnSceneLoadedAfterAwake));
}

TEST_F(RuntimeInitializeOnLoadTest, IndicesOutsideTheTablesAreSkippedWithALogLine)
{
    // Becomes class entry 3. The two method entries added next take the indices 6 and 7.
    m_Loader->m_ClassInfos.push_back({7, 0, "LoadTimeEngine", 1, 0, true});
    m_Loader->m_ClassMethodInfos.push_back({3, "Setup", 0}); // class 3: bad assembly index
    m_Loader->m_ClassMethodInfos.push_back({42, "Setup", 0});
    CapturedLog log;
    // -1 and 99 lie outside the method table, 6 leads to class 3 with assembly index 7, and 7
    // names class 42, which makes four log lines. Index 2 is Boot and must still run after them.
    m_Loader->ExecuteInitializeOnLoad(std::vector<int>{-1, 99, 6, 7, 2});
    EXPECT_EQ(LoadCalls(), std::vector<std::string>{"game Boot"});
    EXPECT_EQ(log.Count("outside"), 4u);
}

TEST_F(RuntimeInitializeOnLoadTest, ListsSurviveTheirTransfer)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*m_Loader, bytes);
    auto* copy = static_cast<RuntimeInitializeOnLoadManager*>(
        Object::Produce(RuntimeInitializeOnLoadManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    ReadObjectFromVector(*copy, bytes);
    EXPECT_EQ(copy->m_AssemblyNames, m_Loader->m_AssemblyNames);
    // Asserted before the elements are read, since indexing a shorter list would be undefined
    // behaviour.
    ASSERT_EQ(copy->m_ClassInfos.size(), 3u);
    EXPECT_EQ(copy->m_ClassInfos[1].m_ClassName, "LoadTimeGame");
    EXPECT_TRUE(copy->m_ClassInfos[0].m_IsOrvaneClass);
    ASSERT_EQ(copy->m_ClassMethodInfos.size(), 6u);
    EXPECT_EQ(copy->m_ClassMethodInfos[2].m_OrderNumber, -100);
    EXPECT_EQ(copy->m_BeforeMethodExecutionOrders, m_Loader->m_BeforeMethodExecutionOrders);
    EXPECT_EQ(copy->m_AfterMethodExecutionOrders, m_Loader->m_AfterMethodExecutionOrders);
    // The stream holds names and flags whose sizes are not multiples of four, so this holds only
    // if they are padded.
    EXPECT_EQ(bytes.size() % 4, 0u);
}
} // namespace

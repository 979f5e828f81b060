#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gTrace;
ClassRegistrationContext* gSeenContext = nullptr;
ModuleManager* gLoadedWith = nullptr;

void RegisterClassesA(ClassRegistrationContext& context)
{
    gTrace += "rA";
    gSeenContext = &context;
}
void InitializeA()
{
    gTrace += "iA";
}
void CleanupA()
{
    gTrace += "cA";
}
void InitializeB()
{
    gTrace += "iB";
}
void CleanupB()
{
    gTrace += "cB";
}
void Loaded(ModuleManager& manager)
{
    gTrace += "L";
    gLoadedWith = &manager;
}

TEST(ModuleManager, ModulePhasesRunInRegistrationOrderAndLoadRunsOnce)
{
    ModuleManager::ResetForTests();
    gTrace.clear();
    // The linked modules register their classes too; they land in the class registry, which
    // is left as it was found.
    const bool registryWasUp = Object::ClassIDToRTTI(kClassObject) != nullptr;
    ModuleManager& manager = ModuleManager::Get();
    EXPECT_EQ(&manager, &ModuleManager::Get());
    EXPECT_FALSE(manager.IsLoaded());

    manager.RegisterModule(RegisterClassesA, nullptr, InitializeA, CleanupA);
    manager.RegisterModule(nullptr, nullptr, InitializeB, CleanupB);
    manager.m_ModulesLoaded.Register(Loaded);
    EXPECT_EQ(manager.m_RegisterClasses.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_RegisterICalls.GetNumRegistered(), 0u);

    manager.InvokeSetup();
    EXPECT_TRUE(manager.IsLoaded());
    EXPECT_EQ(gLoadedWith, &manager);
    manager.InvokeSetup(); // loads no second time
    EXPECT_EQ(gTrace, "LiAiBiAiB");

    ClassRegistrationContext context;
    gTrace.clear();
    manager.InvokeRegisterClasses(context);
    manager.InvokeCleanupAllModules();
    EXPECT_EQ(gTrace, "rAcAcB");
    EXPECT_EQ(gSeenContext, &context);

    // Loading ran the start-up registry; undo it so the process is as before, which also
    // destroys the manager.
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_FALSE(ModuleManager::Get().IsLoaded());
    ModuleManager::ResetForTests();
    if (!registryWasUp)
        BaseObjectManager::StaticDestroy();
}
} // namespace

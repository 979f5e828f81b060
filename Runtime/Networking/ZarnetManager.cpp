/*
 * Owns the process's single NetLibraryManager and ties it to the player loop. InitializeClass
 * creates it on first use and installs the frame callback; Cleanup undoes both. Each frame the
 * callback updates the manager, then invokes a static script method whose lookup is cached until
 * the script classes go away.
 */
#include "Runtime/Networking/ZarnetManager.h"

#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <memory>

namespace
{
std::unique_ptr<Zarnet::NetLibraryManager> s_ZarnetManager;
ScriptingMethodMono s_ZarnetStaticUpdate;
// Kept apart from the method itself, so a method that does not exist is searched for once and not
// every frame.
bool s_ZarnetStaticUpdateLookedUp = false;

void FindZarnetStaticUpdate()
{
    s_ZarnetStaticUpdate =
        OptionalMethod("OrvaneEngine.Networking.dll", "OrvaneEngine.Networking", "NetworkIdentity", "ZarnetStaticUpdate");
    s_ZarnetStaticUpdateLookedUp = true;
}

void ForgetZarnetStaticUpdate()
{
    s_ZarnetStaticUpdate = ScriptingMethodMono();
    s_ZarnetStaticUpdateLookedUp = false;
}
} // namespace

// The profile counts only for the call that creates the manager; later calls ignore it. Null means
// the default profile.
Zarnet::NetLibraryManager& ZarnetManager::InitializeClass(const ZarnetGlobalProfile* profile)
{
    if (s_ZarnetManager == nullptr)
    {
        s_ZarnetManager = std::make_unique<Zarnet::NetLibraryManager>(
            profile != nullptr ? *profile : ZarnetGlobalProfile());
        Zarnet::ScriptingUpdater::Init();
    }
    return *s_ZarnetManager;
}

void ZarnetManager::Cleanup()
{
    if (s_ZarnetManager == nullptr)
        return;
    // The frame callback is removed before the manager is destroyed.
    Zarnet::ScriptingUpdater::Cleanup();
    s_ZarnetManager.reset();
}

Zarnet::NetLibraryManager* ZarnetManager::GetIfExists()
{
    return s_ZarnetManager.get();
}

bool ZarnetManager::IsStarted()
{
    return s_ZarnetManager != nullptr && s_ZarnetManager->IsStarted();
}

namespace Zarnet
{
namespace ScriptingUpdater
{
void Init()
{
    gPlayerLoopCallbacks.ZarnetUpdate = &Update;
    // The method comes and goes with the script classes.
    if (!AreModuleScriptingClassesSetUp(&FindZarnetStaticUpdate, &ForgetZarnetStaticUpdate))
        SetupModuleScriptingClasses(&FindZarnetStaticUpdate, &ForgetZarnetStaticUpdate);
}

void Cleanup()
{
    // Clears the callback only while it is still ours, so another one installed since is kept.
    if (gPlayerLoopCallbacks.ZarnetUpdate == &Update)
        gPlayerLoopCallbacks.ZarnetUpdate = nullptr;
    ForgetZarnetStaticUpdate();
}

void Update()
{
    // The transport's pass first, so the library sees this frame's packets.
    if (NetLibraryManager* manager = ZarnetManager::GetIfExists())
        manager->Update();
    // Covers a restart after Cleanup: the method was forgotten, while the class hooks are still
    // registered and Init does not set them up again.
    if (!s_ZarnetStaticUpdateLookedUp)
        FindZarnetStaticUpdate();
    if (s_ZarnetStaticUpdate.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(s_ZarnetStaticUpdate);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace ScriptingUpdater
} // namespace Zarnet

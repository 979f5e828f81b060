#pragma once
// The one transport manager of the process, and the per-frame hook that drives it and the
// high-level multiplayer library's update.
#include "Runtime/Networking/NetLibraryManager.h"

class ZarnetManager
{
public:
    // The manager, made (with the profile, or the native defaults) when there is none; making
    // it installs the per-frame hook.
    static Zarnet::NetLibraryManager& InitializeClass(const ZarnetGlobalProfile* profile = nullptr);
    // Removes the hook and destroys the manager, when there is one.
    static void Cleanup();
    // The manager, or null.
    static Zarnet::NetLibraryManager* GetIfExists();
    static bool IsStarted();
};

namespace Zarnet
{
// The player loop's transport slot: right after legacy networking, before the scripts' late
// update, it runs the main-thread reactor's pass and then the high-level library's static update
// ("NetworkIdentity.ZarnetStaticUpdate" of "OrvaneEngine.Networking.dll") when that exists.
namespace ScriptingUpdater
{
void Init();
void Cleanup();
void Update();
} // namespace ScriptingUpdater
} // namespace Zarnet

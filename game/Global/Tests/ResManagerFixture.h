#pragma once
// Test fixture of the resource manager: the content fixture (frames, bundles, the file system)
// with the game's folders in a scratch home, the manager's class registered, the simulated
// update server on a folder of its own and a publisher for the package and the server.
#include "game/Global/ResManager.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "tools/updateserver-sim/UpdateServerSim.h"

#include <memory>
#include <string>
#include <vector>

namespace ResManagerTesting
{
using Bytes = std::vector<uint8_t>;

// A bundle of text assets: container path (below "assets/") → text.
struct TextBundle
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, Bytes>> binaries; // text assets holding raw bytes
};

class ResManagerTest : public ContentScriptTesting::ContentScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Bytes Bundle(const TextBundle& bundle);
    // The manifest bundle of the names, each with its dependencies.
    Bytes Manifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles);
    // Publishes into the package's streaming assets or onto the server.
    void PublishPackage(const UpdateServerSim::Release& release);
    void PublishServer(const UpdateServerSim::Release& release);
    std::string StreamingAssets() const;
    std::string CacheFile(const std::string& name) const;
    static std::string ReadText(const std::string& path);

    // The version info's time-out in these tests (engine seconds): beyond any test's run, so a
    // loaded machine that answers late never turns into a time-out; the time-out's own test
    // sets the real one and holds the answer.
    static constexpr float kVersionInfoTimeoutInTests = 1.0e6f;
    // Starts the update and runs frames until it has finished, until only the hang guard stops
    // them (a frame count would be a few seconds, too short under a sanitizer on a loaded
    // machine); whether it did.
    bool RunUpdate();
    // Puts the default content's release (content/update) into the package and the server, as
    // the content builder writes it; whether it could, else why not.
    bool BuildTheDefaultRelease(std::string& error);
    // Puts the default content's release (content/update) into the package and the server and
    // runs the update; whether it ended ready, else why not.
    bool UpdateToTheDefaultRelease(std::string& error);
    // Destroys the manager, so that the next RunUpdate starts over from the caches.
    void DropManager();
    ResManager& Manager() { return *ResManager::get_Instance(); }

    std::unique_ptr<GameFolderScope> m_Scope;
    std::string m_Home;
    std::string m_ServerRoot;
    std::unique_ptr<UpdateServerSim::Server> m_Server;
    // What the all-resources-updated callback saw of the result, one entry per call.
    std::vector<int> m_CallbackResults;
};
} // namespace ResManagerTesting

#pragma once
// Test fixture of scripts that load content: the behaviour fixture (scripting manager, frames,
// coroutines) with the script API registered, the file system, read thread and persistent
// manager, build settings with three scenes, the bundle cache in a library folder of its own,
// a Resources container over a file of text assets and a prefab, and the content builder to
// write stored files and bundles into a fresh folder. Every engine log entry is kept.
#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ContentScriptTesting
{
using Bytes = std::vector<uint8_t>;

// Every log entry of the test as "<type> <message>"; type 0 is an error, 2 a warning.
std::vector<std::string>& LogLines();

class ContentScriptTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    // Downloaded bundles decode through the web plugin's streams, and the bundle cache's
    // folders are named by it.
    ScopedWebPluginHost m_WebPlugin;
    void SetUp() override;
    void TearDown() override;

    // Builds a stored file from its source and maps its file name to the written file.
    void WriteContent(const std::string& json);
    // The Resources container: "folder/item", "folder/sub/other", "folderx/stray" (text
    // assets "Item", "Other", "Stray") and "prefab" (a game object with its transform).
    void WriteResources();
    // Scenes 0 to 2 of the build settings: roots "First" and "Kept" with a child "Child";
    // root "Second"; root "Third".
    void WriteScenes();
    // The archive bytes of a bundle built from its sources (LZ4 chunks, or uncompressed).
    Bytes BuildBundle(const std::string& name, const std::vector<std::string>& sources, bool compressed = true);
    std::string WriteFile(const std::string& name, const Bytes& bytes);

    // A frame of the behaviours, then the loading queue's main-thread step.
    void FrameWithLoading();
    // Frames until the predicate holds; whether it did. What the loading thread, a worker or a
    // download decides is waited for until only a hang stops it.
    template<class Predicate>
    bool FramesUntil(Predicate done)
    {
        return HangGuard::StepUntil(done, [this] { FrameWithLoading(); });
    }
    // At most maxFrames frames until the predicate holds: for what the frames themselves decide
    // (a scene that must not activate within them).
    template<class Predicate>
    bool FramesUntil(Predicate done, int maxFrames)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            FrameWithLoading();
        return done();
    }

    static std::vector<std::string> ErrorLines();
    static std::vector<std::string> WarningLines();

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
    std::optional<AppFolders::Folders> m_FoldersBefore;
};
} // namespace ContentScriptTesting

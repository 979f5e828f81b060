/*
 * Gives each test its own temporary folders, two clocks that stand still until the test moves
 * them, and an initialised handler. The handler works on its scheduler's worker, so a test queues
 * something, lets frames pass with Frame or FramesUntil, and then reads the disk through Archived.
 * SetUp builds the folders, then the file system, then the handler, and TearDown takes them down
 * in the opposite order.
 */
#pragma once
// Test fixture of the cloud services: the documents folder in a fresh temporary folder, the
// engine's start-up clock and the wall clock driven by hand, and a handler of the analytics
// service for the project "proj".
#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/CloudWebServices/CloudClock.h"
#include "Runtime/CloudWebServices/CloudServiceBindings.h"
#include "Runtime/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/CloudWebServices/Container/SessionContainer.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CloudTesting
{
// Namespace variables rather than members, so the clock lambdas in SetUp can read them without a
// capture. Being inline, they are shared by the test files that include this header.
inline double s_Now = 1000.0;
inline int64_t s_WallClock = 1700000000;

struct ArchivedSession
{
    std::string folder;
    std::string header;
    std::vector<std::pair<std::string, int>> events; // data, flags
};

class CloudServiceTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        // An earlier test may have moved the clocks, so both go back to their start values before
        // the handler reads them.
        s_Now = 1000.0;
        s_WallClock = 1700000000;
        SetTimeSinceStartupSource([] { return s_Now; });
        CloudClock::SetWallClockSourceForTests([] { return s_WallClock; });
        AppFolders::Folders folders;
        folders.bundle = m_Folder.Path();
        folders.documents = m_Folder.Path("Documents");
        folders.library = m_Folder.Path("Library");
        folders.caches = m_Folder.Path("Caches");
        m_Folder.MakeDirectory("Documents");
        // The folders have to be configured before the persistent data path is asked for and the
        // handler is initialised below.
        AppFolders::Configure(folders);
        m_FileSystem = std::make_unique<ScopedFileSystem>();
        ASSERT_FALSE(GetPersistentDataPathApplicationSpecific().empty());
        // The handler starts with one reference, which TearDown releases.
        m_Handler = new CloudServiceHandler();
        m_Handler->SetServiceInfo(CloudServiceHandler::kAnalytics);
        ASSERT_TRUE(m_Handler->Initialize("proj"));
    }
    void TearDown() override
    {
        // The handler is null if an assertion stopped SetUp early, as TearDown runs even then. It
        // goes first, while its file system, folders and clocks are still in place.
        if (m_Handler != nullptr)
            m_Handler->Release();
        m_FileSystem.reset();
        AppFolders::Reset();
        SetTimeSinceStartupSource(nullptr);
        CloudClock::SetWallClockSourceForTests(nullptr);
        ScriptingManagerTest::TearDown();
    }

    // Queues one event through the script call.
    bool Queue(const std::string& data, int flags = 0, CloudServiceHandler* handler = nullptr)
    {
        // The script object borrows the handler: no reference is taken, and none is given back
        // because InternalDestroy is not called.
        CloudServiceObject script;
        script.m_Handler = handler != nullptr ? handler : m_Handler;
        return CloudServiceBindings::QueueEvent(script, data.c_str(), flags);
    }
    void Idle(CloudServiceHandler* handler = nullptr)
    {
        (handler != nullptr ? handler : m_Handler)->GetScheduler().WaitForIdle();
    }
    // One frame on the main thread after the worker went idle.
    void Frame()
    {
        // The first wait lets the frame see finished work, and the second covers work that the
        // frame itself starts. The frame goes to m_Handler, so a test with another handler has to
        // swap it in.
        Idle();
        m_Handler->PlayerLoopHandler();
        Idle();
    }
    // Frames (with real pauses for the local server) until the condition holds; only a hang
    // stops them.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        // The condition is evaluated once after each frame and its result kept here, so the
        // guard's own check does not evaluate it again.
        bool held = false;
        return HangGuard::StepUntil([&] { return held; },
                                    [&]
                                    {
                                        Frame();
                                        held = condition();
                                        if (!held)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                    });
    }

    // Every session folder of the archive, in name order, read back from disk.
    std::vector<ArchivedSession> Archived(CloudServiceHandler* handler = nullptr)
    {
        const std::string archive = (handler != nullptr ? handler : m_Handler)->GetArchiveFolder();
        std::vector<std::string> names;
        // With an error code, an archive folder that does not exist gives an empty list instead of
        // an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(archive, error))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, and tests compare sessions by position.
        std::sort(names.begin(), names.end());
        std::vector<ArchivedSession> sessions;
        for (const std::string& name : names)
        {
            SessionContainer container;
            container.m_ArchiveFolder = archive;
            char buffer[2048];
            // The result is not looked at, so every entry of the archive yields a session. An
            // empty list therefore means that no folder is left.
            container.Restore(name, buffer, sizeof(buffer));
            ArchivedSession session{name, container.m_SessionHeader.Text(), {}};
            // The texts are copied out because the container and its events end with this pass of
            // the loop.
            for (size_t i = 0; i < container.m_Events.GetEventCount(); ++i)
                session.events.push_back(
                    {container.m_Events.GetEvent(i)->m_Data, container.m_Events.GetEvent(i)->m_Flags});
            sessions.push_back(session);
        }
        return sessions;
    }

    TemporaryFolder m_Folder;
    std::unique_ptr<ScopedFileSystem> m_FileSystem;
    CloudServiceHandler* m_Handler = nullptr;
};
} // namespace CloudTesting

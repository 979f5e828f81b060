/*
 * Drives the cloud service through the static functions that scripts call, with a
 * CloudServiceObject on the script side and the fixture's reference-counted handler behind it. One
 * test covers missing handlers and null arguments, one covers which file names and project ids are
 * accepted, and the last covers restores that run on the scheduler's worker. A script object that
 * will be destroyed first gets a reference of its own, because TearDown releases the fixture's.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/CloudWebServices/CloudServiceBindings.h"
#include "Runtime/CloudWebServices/Tests/CloudServiceFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

namespace
{
using CloudServiceBindingsTest = CloudTesting::CloudServiceTest;
} // namespace

TEST_F(CloudServiceBindingsTest, ScriptCallsCheckTheirArgumentsAndTheHandler)
{
    CapturedLog log;
    CloudServiceObject none;
    // Service type 0 yields no handler: the object stays empty and the failure goes to the log,
    // not to the script as an exception.
    CloudServiceBindings::InternalCreate(none, 0);
    EXPECT_EQ(none.m_Handler, nullptr);
    EXPECT_TRUE(log.Contains("Unable to initialize CloudServiceHandler"));
    // The arguments are valid here, so the exception comes from the missing handler alone.
    EXPECT_THROW(CloudServiceBindings::QueueEvent(none, "{}", 0), System::NullReferenceException);

    CloudServiceObject service;
    // InternalDestroy gives up one reference and TearDown another, so the script object needs its
    // own.
    m_Handler->Retain();
    service.m_Handler = m_Handler;
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"ProjectId is null", [&] { CloudServiceBindings::Initialize(service, nullptr); }},
        {"sessionInfo is null", [&] { CloudServiceBindings::StartEventHandler(service, nullptr, 1, 1); }},
        {"serviceConfig is null", [&] { CloudServiceBindings::InternalStartEventDispatcher(service, nullptr, {}); }},
        {"eventData is null", [&] { CloudServiceBindings::QueueEvent(service, nullptr, 0); }},
        {"fileName is null",
         [&] { CloudServiceBindings::InternalSaveFileFromServer(service, nullptr, "http://x/", {}, nullptr, ""); }},
        {"url is null",
         [&] { CloudServiceBindings::InternalSaveFileFromServer(service, "f", nullptr, {}, nullptr, ""); }},
        {"fileName is null", [&] { CloudServiceBindings::SaveFile(service, nullptr, "x"); }},
        {"data is null", [&] { CloudServiceBindings::SaveFile(service, "f", nullptr); }},
        {"fileName is null", [&] { CloudServiceBindings::RestoreFile(service, nullptr); }},
    };
    for (const Case& c : cases)
    {
        try
        {
            // A call that returns is a failure in itself. The catch is written out because the
            // message has to match as well as the type.
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        }
        catch (const System::NullReferenceException& exception)
        {
            EXPECT_EQ(exception.GetMessage(), c.message);
        }
    }
    CloudServiceBindings::InternalDestroy(service);
    EXPECT_EQ(service.m_Handler, nullptr);
    EXPECT_THROW(CloudServiceBindings::StopEventHandler(service), System::NullReferenceException);
}

TEST_F(CloudServiceBindingsTest, ScriptFilesRoundTripAndUnsafeNamesAreRefused)
{
    CloudServiceObject service;
    m_Handler->Retain();
    service.m_Handler = m_Handler;
    EXPECT_EQ(CloudServiceBindings::get_serviceFolderName(service), m_Handler->GetServiceFolder());
    // A file that does not exist restores as null, not as an empty string.
    EXPECT_EQ(CloudServiceBindings::RestoreFile(service, "absent.json"), nullptr);
    ASSERT_TRUE(CloudServiceBindings::SaveFile(service, "config.json", "{\"v\":1}"));
    EXPECT_STREQ(CloudServiceBindings::RestoreFile(service, "config.json"), "{\"v\":1}");
    ASSERT_TRUE(CloudServiceBindings::SaveFile(service, "config.json", "{}"));
    EXPECT_STREQ(CloudServiceBindings::RestoreFile(service, "config.json"), "{}") << "a save replaces the content";
    ASSERT_TRUE(CloudServiceBindings::SaveFile(service, "empty", ""));
    EXPECT_EQ(CloudServiceBindings::RestoreFile(service, "empty"), nullptr) << "an empty file restores nothing";

    m_Folder.Write("Documents/outside.txt", "secret");
    // The empty name, both kinds of separator and ".." are refused, even in "x..y", which leads to
    // no other folder.
    for (const char* name : {"", "../outside.txt", "a/b", "a\\b", "..", "x..y", "/etc/passwd"})
    {
        EXPECT_FALSE(CloudServiceBindings::SaveFile(service, name, "x")) << name;
        EXPECT_EQ(CloudServiceBindings::RestoreFile(service, name), nullptr) << name;
        EXPECT_FALSE(
            CloudServiceBindings::InternalSaveFileFromServer(service, name, "http://127.0.0.1:1/", {}, nullptr, ""))
            << name;
    }
    EXPECT_EQ(m_Folder.Read("Documents/outside.txt"), "secret");
    CloudServiceBindings::InternalDestroy(service);

    // Project ids are checked in a similar way. None of the four is accepted, so the handler is
    // still uninitialised when SaveFile gets a valid name below.
    CloudServiceHandler fresh;
    fresh.SetServiceInfo(CloudServiceHandler::kAnalytics);
    for (const char* id : {"", "..", "a/b", "a\\b"})
        EXPECT_FALSE(fresh.Initialize(id)) << id;
    EXPECT_FALSE(fresh.SaveFile("f", "x")) << "not initialised";
}

namespace
{
struct RestoreListener : ICloudServiceHandlerListener
{
    void OnServerFileDownloaded(const std::string&, const std::string&, bool, unsigned) override {}
    void OnRestoreFileDone(const std::string& fileName, const std::string& text, bool result) override
    {
        // A failed restore without text reads "missing.json= failed".
        restored.push_back(fileName + "=" + text + (result ? " ok" : " failed"));
    }
    std::vector<std::string> restored;
};
} // namespace

TEST_F(CloudServiceBindingsTest, AnAsynchronousRestoreTellsTheListenerOnTheWorker)
{
    RestoreListener listener;
    m_Handler->SetICloudServiceHandlerListener(&listener);
    ASSERT_TRUE(m_Handler->SaveFile("state.json", std::string("{\"level\":3}")));
    ASSERT_TRUE(m_Handler->RestoreDataFileAsync("state.json"));
    // True means that the request was accepted; that the file is missing shows up in the callback.
    ASSERT_TRUE(m_Handler->RestoreDataFileAsync("missing.json"));
    // No frame is run, so the callbacks must come from the worker. The listener's vector is read
    // after this wait because the worker fills it.
    Idle();
    EXPECT_EQ(listener.restored, (std::vector<std::string>{"state.json={\"level\":3} ok", "missing.json= failed"}));
    // The listener is a local and the handler lives until TearDown, so it is detached before it
    // goes out of scope.
    m_Handler->SetICloudServiceHandlerListener(nullptr);
    m_Handler->CloseService();
    EXPECT_FALSE(m_Handler->RestoreDataFileAsync("state.json"));
}

// A download's body read by a script while the transport thread still writes it. Run under
// ThreadSanitizer too.
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Testing/HangGuard.h"
#include "scripting-api/Tests/PacedPage.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WWW.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

namespace WWWConcurrentTests
{
namespace
{
using OrvaneEngine::WWW;
using ScriptingApiTesting::PacedPage;

class ScriptWWWConcurrentTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // A downloaded archive decodes through the web plugin's streams.
    ScopedWebPluginHost m_WebPlugin;
    HttpTest::TestServer m_Server;
};

TEST_F(ScriptWWWConcurrentTest, TheBytesOfAFailedAnswerReadWhileItsPageArrivesAreItsFirstBytes)
{
    // The error of a 404 stands from its answer on, so `bytes` copies the page received so far
    // while the transport still writes it: each piece is let through once the last has been read.
    PacedPage paced(m_Server, "/missing", 404);
    ScriptRef<WWW> download = Scripting::New<WWW>(m_Server.BaseURL() + "/missing");
    paced.ReleaseNext();
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_error().has_value(); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_isDone(); },
                                     [&]
                                     {
                                         const std::optional<WWW::Bytes> bytes = download->get_bytes();
                                         ASSERT_TRUE(bytes.has_value());
                                         paced.Read(*bytes);
                                     }));
    EXPECT_TRUE(paced.AllReadsWerePrefixes());
    EXPECT_GE(paced.ReadsWithData(), PacedPage::kPieces - 1);
    EXPECT_EQ(download->get_error().value_or(""), "not found");
    const std::optional<WWW::Bytes> whole = download->get_bytes();
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(std::string(whole->begin(), whole->end()) == paced.Page());
    download->Dispose();
}

TEST_F(ScriptWWWConcurrentTest, ThePriorityChangedWhileAnArchiveStartsDecodingReachesTheDecoderSafely)
{
    // The body starts with an archive's signature, so its first piece starts the web stream's
    // decoder on the transport thread, while the script keeps changing the download's priority.
    PacedPage paced(m_Server, "/archive", 200, std::string("OrvaneFS\0", 9));
    ScriptRef<WWW> download = Scripting::New<WWW>(m_Server.BaseURL() + "/archive");
    int priority = 0;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_isDone(); },
                                     [&]
                                     {
                                         paced.ReleaseNext();
                                         priority = (priority + 1) % 3;
                                         download->set_threadPriority(priority);
                                         OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                     }));
    EXPECT_EQ(download->get_threadPriority(), priority);
    download->Dispose();
}
} // namespace
} // namespace WWWConcurrentTests

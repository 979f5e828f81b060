// A download's body read by a script while the transport thread still writes it. Run under
// ThreadSanitizer too.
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
    HttpTest::TestServer m_Server;
};

TEST_F(ScriptWWWConcurrentTest, TheBytesOfAFailedAnswerReadWhileItsPageArrivesAreItsFirstBytes)
{
    // The error of a 404 stands from its answer on, so `bytes` copies the page received so far
    // while the transport still writes it: one piece is let through, and read as it arrives.
    PacedPage paced(m_Server, "/missing", 404);
    ScriptRef<WWW> download = Scripting::New<WWW>(m_Server.BaseURL() + "/missing");
    paced.ReleaseNext();
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_error().has_value(); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    size_t readsWithData = 0;
    bool allPrefixes = true;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_isDone(); },
                                     [&]
                                     {
                                         paced.ReleaseNext();
                                         const std::optional<WWW::Bytes> bytes = download->get_bytes();
                                         ASSERT_TRUE(bytes.has_value());
                                         allPrefixes = allPrefixes && paced.IsPrefix(*bytes);
                                         readsWithData += bytes->empty() ? 0 : 1;
                                     }));
    EXPECT_TRUE(allPrefixes);
    EXPECT_GT(readsWithData, 0u);
    EXPECT_EQ(download->get_error().value_or(""), "not found");
    const std::optional<WWW::Bytes> whole = download->get_bytes();
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(std::string(whole->begin(), whole->end()) == paced.Page());
    download->Dispose();
}
} // namespace
} // namespace WWWConcurrentTests

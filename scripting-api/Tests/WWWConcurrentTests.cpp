// A download's body read by a script while the transport thread still writes it. Run under
// ThreadSanitizer too.
#include "Runtime/Testing/HangGuard.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WWW.h"
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace WWWConcurrentTests
{
namespace
{
using OrvaneEngine::WWW;

class ScriptWWWConcurrentTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    HttpTest::TestServer m_Server;
};

TEST_F(ScriptWWWConcurrentTest, TheBytesOfAFailedAnswerReadWhileItsPageArrivesAreItsFirstBytes)
{
    // The error of a 404 stands from its answer on, so `bytes` copies the page received so far
    // while the transport still writes it. The test lets one piece through at a time and reads
    // as that piece arrives.
    constexpr size_t kPiece = 4096;
    constexpr size_t kPieces = 64;
    std::string page(kPiece * kPieces, '\0');
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<char>('a' + (i * 13 + i / kPiece) % 26);
    const auto gate = std::make_shared<HttpTest::PieceGate>();
    m_Server.Custom("/missing",
                    [gate, page](const HttpTest::SeenRequest&)
                    {
                        HttpTest::Reply reply;
                        reply.status = 404;
                        reply.body = page;
                        reply.pieceBytes = kPiece;
                        reply.pace = [gate](size_t sent) { return gate->WaitForPiece(sent / kPiece); };
                        return reply;
                    });
    const HttpTest::PieceGate::OpenAtEnd release{*gate};
    ScriptRef<WWW> download = Scripting::New<WWW>(m_Server.BaseURL() + "/missing");
    // The answer's head goes with its first piece.
    size_t released = 1;
    gate->Release(released);
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_error().has_value(); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    size_t readsWithData = 0;
    bool allPrefixes = true;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return download->get_isDone(); },
                                     [&]
                                     {
                                         if (released < kPieces)
                                             gate->Release(++released);
                                         const std::optional<WWW::Bytes> bytes = download->get_bytes();
                                         ASSERT_TRUE(bytes.has_value());
                                         const bool prefix = bytes->size() <= page.size() &&
                                                             std::equal(bytes->begin(), bytes->end(), page.begin());
                                         allPrefixes = allPrefixes && prefix;
                                         readsWithData += bytes->empty() ? 0 : 1;
                                     }));
    EXPECT_TRUE(allPrefixes);
    EXPECT_GT(readsWithData, 0u);
    EXPECT_EQ(download->get_error().value_or(""), "not found");
    const std::optional<WWW::Bytes> whole = download->get_bytes();
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(std::string(whole->begin(), whole->end()) == page);
    download->Dispose();
}
} // namespace
} // namespace WWWConcurrentTests

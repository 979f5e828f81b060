/*
 * Runs WWW downloads end to end against a local HTTP server, and drives the decoding of
 * asset-bundle bodies both over that server and through ChunkFedDownload, where the test itself
 * plays the transport thread. Downloads are held by a Download pointer that owns one reference,
 * and Finish steps the main-thread stream update until a download is done. The certificate
 * authority and the stall timeout are process-wide, so a test that sets one for its download sets
 * it again afterwards. The list of live web streams is shared in the same way, so its count is
 * compared with the one taken at the start.
 */
#include "Runtime/Export/WWW.h"

#include "Platform/URLLoading/URLConnection.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/ExtractAssetBundle.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/Testing/TestWebStreamHost.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace WWWTests
{
using namespace BundleTesting;

// Gives back a reference instead of deleting: WWW has a protected destructor and deletes itself on
// the last Release, so the default deleter of unique_ptr would not compile. A Download therefore
// adopts the one reference that a new WWW starts with.
struct WWWDeleter
{
    void operator()(WWW* download) const { download->Release(); }
};
using Download = std::unique_ptr<WWW, WWWDeleter>;

Download StartDownload(const std::string& url, const WWW::Headers& headers = {})
{
    return Download(WWW::Create(url.c_str(), nullptr, 0, headers));
}

// Builds the string from pointer and size, so a body with zero bytes in it is kept whole. Call it
// after Finish, when the data no longer grows.
std::string Body(WWW& download)
{
    return std::string(reinterpret_cast<const char*>(download.GetData()), download.GetSize());
}

// The main thread's side of a frame, until the download is done (bounded).
bool Finish(WWW& download)
{
    // The update belongs in the step: a bundle download is done only when its stream is finished,
    // and the streams are moved on from the main thread here. Without it a bundle would run into
    // the guard's limit and Finish would return false, which is why callers assert on the result.
    return HangGuard::StepUntil([&] { return download.IsDone(); },
                                []
                                {
                                    OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                });
}

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// GoogleTest builds a fresh fixture for each test, so paths registered on the server never leak
// into another test. The server is a member and so outlives the Download locals of a test body,
// which may still be transferring when a check fails.
class WWWTest : public BundleLoadTest
{
protected:
    HttpTest::TestServer m_Server;
};

// ---- plain downloads against the local server --------------------------------------------

TEST_F(WWWTest, ResponsesAsTheGameSeesThem)
{
    // /r1 leads over /r2 to /ok, so a single request covers two hops with different redirect
    // codes. The game must see the last answer: the body "hello" and status 200, not the 302 or
    // 301 on the way.
    m_Server.Fixed("/ok", 200, "hello", {{"X-Thing", "v"}});
    m_Server.Fixed("/missing", 404, "no such page");
    m_Server.Redirect("/r1", 302, "/r2");
    m_Server.Redirect("/r2", 301, "/ok");
    struct Case
    {
        const char* path;
        const char* body;
        const char* error; // empty: none
        const char* header;
    };
    const Case cases[] = {
        {"/ok", "hello", "", "X-Thing: v"},
        {"/missing", "no such page", "not found", "Status: HTTP/1.1 404"},
        {"/r1", "hello", "", "Status: HTTP/1.1 200"},
    };
    for (const Case& c : cases)
    {
        Download download = StartDownload(m_Server.BaseURL() + c.path);
        ASSERT_TRUE(Finish(*download)) << c.path;
        EXPECT_TRUE(download->HasDownloadedOrMayBlock());
        // The 404 case keeps its body although it also reports an error; a failed status does not
        // discard what the server sent.
        EXPECT_EQ(Body(*download), c.body) << c.path;
        EXPECT_EQ(download->GetError(), c.error) << c.path;
        EXPECT_NE(download->GetResponseHeaders().find(c.header), std::string::npos) << download->GetResponseHeaders();
        EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
        EXPECT_EQ(download->GetETA(), 0.0);
        // "hello" and "no such page" start no archive signature, so no stream is made and IsDone
        // rests on the transfer alone.
        EXPECT_EQ(download->GetOrvaneWebStream(), nullptr);
        EXPECT_EQ(download->GetType(), WWW::kPlatformDownload);
        EXPECT_EQ(download->GetSecurityPolicy(), 1);
    }
}

TEST_F(WWWTest, PostSendsBodyAndHeadersAndTheVersionHeaderOnlyForLowerCaseHttp)
{
    m_Server.Echo("/echo");
    const std::string body = "name=value";
    // The caller's own X-Orvane-Version is there to be overwritten: Create assigns the engine's
    // value to that key after copying the headers.
    Download post(WWW::Create((m_Server.BaseURL() + "/echo").c_str(), body.data(), static_cast<int>(body.size()),
                              {{"X-Custom", "yes"}, {"X-Orvane-Version", "caller's"}}));
    ASSERT_TRUE(Finish(*post));
    const std::string echoed = Body(*post);
    // rfind with position 0 can match only at the start, so this is a "starts with" check: the
    // echo opens with the method and path.
    EXPECT_EQ(echoed.rfind("POST /echo\n", 0), 0u) << echoed;
    EXPECT_NE(echoed.find("X-Custom: yes\n"), std::string::npos);
    EXPECT_NE(echoed.find(std::string("X-Orvane-Version: ") + GetWWWEngineVersion() + "\n"), std::string::npos);
    EXPECT_EQ(echoed.find("caller's"), std::string::npos);
    // The echo ends with the request body, so its last 10 characters must be "name=value".
    EXPECT_EQ(echoed.substr(echoed.size() - body.size()), body);
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 1.0f);

    // An empty body is a GET; a scheme in capitals gets no version header.
    std::string upper = m_Server.BaseURL() + "/echo";
    // Only the four scheme letters change. URL schemes ignore case, so the request still works,
    // but the case-sensitive comparison with "http" in Create fails at the first letter and adds
    // no header.
    upper.replace(0, 4, "HTTP");
    // The data pointer is valid but the length is 0; the length alone decides between POST and
    // GET.
    Download get(WWW::Create(upper.c_str(), body.data(), 0, {}));
    ASSERT_TRUE(Finish(*get));
    EXPECT_EQ(Body(*get).rfind("GET /echo\n", 0), 0u) << Body(*get);
    EXPECT_EQ(Body(*get).find("X-Orvane-Version"), std::string::npos);
}

TEST_F(WWWTest, HeadersThatCouldBreakTheRequestAreDroppedWithAnErrorNamingThem)
{
    m_Server.Echo("/echo");
    // The line break in X-Bad's value would start a header line of its own, and a header name may
    // not contain a space. Both are dropped one by one: X-Good must still arrive and the request
    // must still succeed.
    Download download = StartDownload(m_Server.BaseURL() + "/echo",
                                      {{"X-Good", "1"}, {"X-Bad", "a\r\nX-Injected: 1"}, {"Bad Name", "2"}});
    ASSERT_TRUE(Finish(*download));
    const std::string echoed = Body(*download);
    EXPECT_NE(echoed.find("X-Good: 1"), std::string::npos);
    EXPECT_EQ(echoed.find("X-Injected"), std::string::npos);
    EXPECT_EQ(echoed.find("Bad Name"), std::string::npos);
    EXPECT_TRUE(Logged("The header 'X-Bad' was not sent"));
    EXPECT_TRUE(Logged("The header 'Bad Name' was not sent"));
}

TEST_F(WWWTest, SlowBodyReportsRisingProgressAndATimeLeft)
{
    // The server sends each piece only when the test lets it, and the test looks at the
    // download once that piece has arrived: each look sees exactly the pieces let through,
    // however fast the machine runs the server's and the transport's threads.
    constexpr size_t kPieces = 10;
    constexpr size_t kPieceBytes = 400;
    // Shared ownership, because the server's handler keeps its own copy of the pointer and the
    // server outlives this test body.
    auto gate = std::make_shared<HttpTest::PieceGate>();
    m_Server.Custom("/slow",
                    [gate](const HttpTest::SeenRequest&)
                    {
                        HttpTest::Reply reply;
                        reply.body.assign(kPieces * kPieceBytes, 'x');
                        reply.pieceBytes = kPieceBytes;
                        // The position in bytes becomes a piece number: after 1200 bytes sent,
                        // 1200 / 400 asks the gate for piece 3.
                        reply.pace = [gate](size_t sent) { return gate->WaitForPiece(sent / kPieceBytes); };
                        return reply;
                    });
    Download download = StartDownload(m_Server.BaseURL() + "/slow");
    // Declared after the download so that it is destroyed first: the gate opens before the
    // download's destructor waits for its transfer to end.
    const HttpTest::PieceGate::OpenAtEnd open{*gate}; // a failed check never leaves the server held
    // Stops at piece 9 of 10, because the checks inside need a download that is still running.
    // After piece 3, for example, the size is 1200 and the progress 0.3.
    for (size_t piece = 1; piece < kPieces; ++piece)
    {
        gate->Release(piece);
        // Waits for at least the released bytes, then the next check demands exactly that many, so
        // a piece that slipped past the gate would show.
        ASSERT_TRUE(HangGuard::StepUntil([&] { return download->GetSize() >= piece * kPieceBytes; },
                                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }))
            << "piece " << piece;
        EXPECT_EQ(download->GetSize(), piece * kPieceBytes);
        EXPECT_FALSE(download->IsDone());
        EXPECT_FLOAT_EQ(download->GetProgress(), static_cast<float>(piece) / kPieces) << "piece " << piece;
        // The time left is stored just after the bytes, on the transport's thread.
        ASSERT_TRUE(HangGuard::StepUntil([&] { return download->GetETA() > 0.0; },
                                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }))
            << "piece " << piece;
    }
    gate->Release(kPieces);
    ASSERT_TRUE(Finish(*download));
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    EXPECT_EQ(download->GetETA(), 0.0);
    EXPECT_EQ(download->GetSize(), kPieces * kPieceBytes);
}

TEST_F(WWWTest, ATrickleEndsAtTheTotalTimeout)
{
    // 2 bytes every 300 ms: never stalled, and far from done when the time is up.
    m_Server.Slow("/trickle", 1000, 2, 300);
    URLLoading::SetStallTimeoutSeconds(2);
    // The last argument is the total timeout of 1 second. The body would need 500 pieces of 2
    // bytes, about 150 seconds, and the 300 ms gaps stay well below the stall timeout of 2
    // seconds, so only the total timeout can end this download.
    Download download(WWW::Create((m_Server.BaseURL() + "/trickle").c_str(), "x", 1, {}, false, Hash128(), 0, 1.0));
    ASSERT_TRUE(Finish(*download));
    URLLoading::SetStallTimeoutSeconds(0);
    EXPECT_EQ(download->GetError(), "Request timeout");
}

TEST_F(WWWTest, AnHttpsDownloadThatRedirectsToHttpFails)
{
    HttpTest::TestServer tls(true);
    // The redirect crosses from the TLS server to the plain one, and the request carries a session
    // header that would travel along if the redirect were followed.
    tls.Redirect("/down", 302, m_Server.BaseURL() + "/plain");
    m_Server.Fixed("/plain", 200, "cleartext");
    URLLoading::SetCertificateAuthorityFile(tls.CertificateFile());
    Download download = StartDownload(tls.BaseURL() + "/down", {{"X-Session-Token", "token-1234"}});
    ASSERT_TRUE(Finish(*download));
    URLLoading::SetCertificateAuthorityFile("");
    EXPECT_EQ(download->GetError(), "Encountered invalid redirect (missing Location header?)");
    // The error alone would not show that nothing was sent; the plain server must not have seen a
    // request at all.
    EXPECT_TRUE(m_Server.Seen("/plain").empty());
}

TEST_F(WWWTest, CancelEndsAtOnceAndReleasingARunningDownloadIsSafe)
{
    // 100000 bytes in pieces of 100 every 20 ms take about 20 seconds, so both downloads below are
    // certainly still running when they are cancelled or dropped.
    m_Server.Slow("/slow", 100000, 100, 20);
    Download cancelled = StartDownload(m_Server.BaseURL() + "/slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancelled->Cancel();
    // Checked without Finish: Cancel itself must leave the download done, with no further
    // main-thread update.
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_TRUE(cancelled->IsDownloadingDone());
    const size_t size = cancelled->GetSize();
    // Three more pieces would fall due in these 60 ms, enough to notice a transfer that went on.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(cancelled->GetSize(), size); // nothing arrives after the cancel

    Download dropped = StartDownload(m_Server.BaseURL() + "/slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    dropped.reset(); // the destructor aborts the transfer and waits out its callbacks
}

TEST_F(WWWTest, TlsWithTheTestAuthorityAndFileURLs)
{
    HttpTest::TestServer tls(true);
    tls.Fixed("/secure", 200, "secret");
    URLLoading::SetCertificateAuthorityFile(tls.CertificateFile());
    Download secure = StartDownload(tls.BaseURL() + "/secure");
    ASSERT_TRUE(Finish(*secure));
    URLLoading::SetCertificateAuthorityFile("");
    EXPECT_EQ(secure->GetError(), "");
    EXPECT_EQ(Body(*secure), "secret");

    const std::string path = m_Folder.Path("local.txt");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the download opens it.
    std::ofstream(path) << "from a file";
    Download local = StartDownload("file://" + path);
    ASSERT_TRUE(Finish(*local));
    EXPECT_EQ(local->GetError(), "");
    EXPECT_EQ(Body(*local), "from a file");
}

// The function reads the clock itself, so a test can fix only the start time and must allow for
// the time that passes between the two readings.
TEST(WWWEta, FromTheAverageRate)
{
    const double now = GetTimeSinceStartup();
    EXPECT_EQ(CalculateEta(150, 100, now - 10.0), 0.0); // more than expected
    EXPECT_EQ(CalculateEta(100, 100, now - 10.0), 0.0);
    // Half received in the time since the start: the other half takes as long again. That time
    // is 10 s plus however long the machine took since now was read.
    const double eta = CalculateEta(50, 100, now - 10.0);
    const double later = GetTimeSinceStartup();
    EXPECT_GE(eta, 10.0 - 1e-9);
    EXPECT_LE(eta, 10.0 + (later - now) + 1e-9);
    // Started just now (or later still): counts as 0.1 s, so 10 bytes took 0.1 s and 90 more
    // take 0.9 s.
    EXPECT_NEAR(CalculateEta(10, 100, now + 1000.0), 0.9, 1e-9);
}

// ---- bundles through the web stream ------------------------------------------------------

std::vector<std::string> Pieces(const Bytes& bytes, size_t size)
{
    std::vector<std::string> pieces;
    for (size_t at = 0; at < bytes.size(); at += size)
        pieces.push_back(std::string(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + size)));
    return pieces;
}

TEST_F(WWWTest, BundleServedInChunksOfAnySizeLoads)
{
    const Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    // One byte at a time spreads the signature over many chunks, 7 puts chunk borders at odd
    // places in the data, and 65536 is a large chunk for contrast.
    for (size_t chunk : {size_t(1), size_t(7), size_t(65536)})
    {
        const std::string path = "/bundle" + std::to_string(chunk);
        m_Server.Chunked(path, Pieces(bundle, chunk));
        Download download = StartDownload(m_Server.BaseURL() + path);
        ASSERT_TRUE(Finish(*download)) << chunk;
        ASSERT_NE(download->GetOrvaneWebStream(), nullptr) << chunk;
        AssetBundle* loaded = ExtractAssetBundle(*download);
        ASSERT_NE(loaded, nullptr) << chunk << " " << download->GetOrvaneWebStream()->GetError();
        EXPECT_EQ(Value(*loaded, "thing"), "7");
        // Equal to the bundle's size only if no byte was skipped or fed twice, including those
        // held back until the signature was recognised.
        EXPECT_EQ(download->GetOrvaneWebStream()->GetBytesFed(), bundle.size());
        // Each round loads the same bundle again, so the one from this round is unloaded first.
        UnloadAssetBundle(*loaded, true);
    }
}

TEST_F(WWWTest, NonArchiveAndCorruptBodies)
{
    // The text begins like a signature but goes on where the terminating zero should be, so it
    // must be judged no archive.
    m_Server.Fixed("/text", 200, "OrvaneFSnot really: no zero byte after the name");
    Download text = StartDownload(m_Server.BaseURL() + "/text");
    ASSERT_TRUE(Finish(*text));
    EXPECT_EQ(text->GetOrvaneWebStream(), nullptr);
    EXPECT_EQ(ExtractAssetBundle(*text), nullptr);

    Bytes corrupt = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    // The first 64 bytes stay as they are, so the signature is still recognised and a stream is
    // made. XOR with a value other than zero changes every later byte, so the failure has to come
    // from decoding.
    for (size_t i = 64; i < corrupt.size(); ++i)
        corrupt[i] = static_cast<uint8_t>(corrupt[i] ^ 0x5A);
    m_Server.Fixed("/corrupt", 200, AsText(corrupt));
    const std::string url = m_Server.BaseURL() + "/corrupt";
    Download bad = StartDownload(url);
    ASSERT_TRUE(Finish(*bad));
    WebStream* stream = bad->GetOrvaneWebStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsFailed());
    // The decoder's own text; the transfer itself went well.
    EXPECT_NE(stream->GetError().find("AssetBundle '" + url + "'"), std::string::npos) << stream->GetError();
    EXPECT_EQ(bad->GetError(), "");
    // A failed stream still exists, so extraction has to look at its state and not only at whether
    // there is one.
    EXPECT_EQ(ExtractAssetBundle(*bad), nullptr);
    EXPECT_EQ(stream->GetAssetBundleInstanceId(), 0);
}

// A download whose chunks the test hands over itself, as the transport thread would.
class ChunkFedDownload : public WWW
{
public:
    ChunkFedDownload() : WWW(false, Hash128(), 0) {}
    // Takes the half-open range from..to; an empty range with final true only announces the end.
    // The completion flag is set after the stream has been fed, as IsDownloadingDone must not
    // report an end the stream has not heard of.
    void Feed(const Bytes& bytes, size_t from, size_t to, bool final)
    {
        m_Body.insert(m_Body.end(), bytes.begin() + from, bytes.begin() + to);
        FeedOrvaneWebStream(final);
        m_Complete = final;
    }
    const uint8_t* GetData() override { return m_Body.data(); }
    const uint8_t* GetPartialData() override { return m_Body.data(); }
    size_t GetSize() override { return m_Body.size(); }
    size_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Leaves m_Complete false, so a cancelled download that reports done can do so only through
    // its failed stream.
    void Cancel() override { FailWebStreamForCancel(); }
    float GetProgress() override { return 0.0f; }
    float GetUploadProgress() override { return 0.0f; }
    std::string GetError() override { return ""; }
    std::string GetUrl() override { return "http://127.0.0.1/fed.bundle"; }
    bool HasDownloadedOrMayBlock() override { return m_Complete; }
    void BlockUntilDone() override {}
    Type GetType() const override { return kPlatformDownload; }
    bool IsDownloadingDone() override { return m_Complete; }

private:
    Bytes m_Body;
    bool m_Complete = false;
};

TEST_F(WWWTest, TheArchiveCheckWaitsForTheWholeSignatureWhateverTheFirstChunk)
{
    const Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kUncompressed);
    for (size_t first : {size_t(1), size_t(5), size_t(9)})
    {
        Download download(new ChunkFedDownload());
        auto& fed = static_cast<ChunkFedDownload&>(*download);
        // With so few bytes the check may stay open, and then nothing is fed. The second call must
        // hand the stream the body from its first byte, not just the new part.
        fed.Feed(bundle, 0, first, false);
        fed.Feed(bundle, first, bundle.size(), true);
        ASSERT_NE(download->GetOrvaneWebStream(), nullptr) << first;
        // The data is complete, but the stream still needs this main-thread step before the
        // download counts as done.
        OrvaneWebStream::UpdateAllOrvaneWebStreams();
        EXPECT_TRUE(download->IsDone());
        AssetBundle* loaded = ExtractAssetBundle(*download);
        ASSERT_NE(loaded, nullptr) << first;
        UnloadAssetBundle(*loaded, true);
    }
    // Two bytes that start no signature settle it at once.
    Download other(new ChunkFedDownload());
    static_cast<ChunkFedDownload&>(*other).Feed(Bytes{'<', 'h'}, 0, 2, false);
    // The verdict is final: m_ArchiveChecked is set by now, so a whole bundle arriving later does
    // not reopen the check.
    static_cast<ChunkFedDownload&>(*other).Feed(bundle, 0, bundle.size(), true);
    EXPECT_EQ(other->GetOrvaneWebStream(), nullptr);
}

TEST_F(WWWTest, ABundleDownloadAsksTheWebStreamHostForItsStreamAndWithoutOneHasNoBundle)
{
    const Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kUncompressed);
    TestWebStreamHost host;
    CapturedLog log;
    // The text comes first, while the request list is still empty, to show that the host is asked
    // only after the archive check has succeeded.
    Download text(new ChunkFedDownload());
    static_cast<ChunkFedDownload&>(*text).Feed(Bytes{'<', 'h'}, 0, 2, true);
    EXPECT_TRUE(host.streamRequests.empty()) << "a body that is no archive needs no stream";
    Download download(new ChunkFedDownload());
    static_cast<ChunkFedDownload&>(*download).Feed(bundle, 0, bundle.size(), true);
    EXPECT_EQ(host.streamRequests, std::vector<std::string>{"http://127.0.0.1/fed.bundle"});
    EXPECT_EQ(download->GetOrvaneWebStream(), nullptr);
    // Without a stream IsDone falls back to the transfer, so a refused stream does not leave the
    // download waiting forever.
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(ExtractAssetBundle(*download), nullptr);
    EXPECT_TRUE(log.Contains("http://127.0.0.1/fed.bundle: no web stream for its asset bundle")) << log.Text();
}

TEST_F(WWWTest, CancellingABundleDownloadFailsItsStreamSoWaitsEnd)
{
    const Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    Download download(new ChunkFedDownload());
    // 100 bytes are past the 18-byte signature window, so the stream exists already, yet the
    // bundle is far from complete.
    static_cast<ChunkFedDownload&>(*download).Feed(bundle, 0, 100, false);
    ASSERT_NE(download->GetOrvaneWebStream(), nullptr);
    EXPECT_FALSE(download->IsDone());
    download->Cancel();
    // The rest of the data never comes, so only failing the stream can make this true.
    EXPECT_TRUE(download->IsDone());
    download->GetOrvaneWebStream()->WaitForThreadDecompression(); // returns
    EXPECT_FALSE(download->GetOrvaneWebStream()->GetError().empty());
    EXPECT_EQ(download->GetOrvaneWebStream()->GetAssetBundleInstanceId(), 0);
}

TEST_F(WWWTest, StreamsLeaveTheListWhenReadyAndDieWithTheirDownload)
{
    const size_t before = OrvaneWebStream::GetLiveStreamCountForTests();
    const Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kUncompressed);
    Download download(new ChunkFedDownload());
    // All the bytes but no end mark: the stream is created and listed, and must not count as
    // finished until final arrives.
    static_cast<ChunkFedDownload&>(*download).Feed(bundle, 0, bundle.size(), false);
    EXPECT_EQ(OrvaneWebStream::GetLiveStreamCountForTests(), before + 1);
    OrvaneWebStream::UpdateAllOrvaneWebStreams();
    EXPECT_FALSE(download->IsDone()); // not all data fed yet
    // Adds no bytes; the stream receives a length of 0 with final true.
    static_cast<ChunkFedDownload&>(*download).Feed(bundle, 0, 0, true);
    OrvaneWebStream::UpdateAllOrvaneWebStreams();
    EXPECT_TRUE(download->IsDone());
    // Checked while the download still holds the stream: leaving the list depends on the stream
    // being ready, not on its last reference.
    EXPECT_EQ(OrvaneWebStream::GetLiveStreamCountForTests(), before);
    download.reset();

    // Engine clean-up forgets the list; a stream its download still holds stays usable.
    Download held(new ChunkFedDownload());
    static_cast<ChunkFedDownload&>(*held).Feed(bundle, 0, bundle.size(), false);
    CleanupOrvaneWebStreams();
    EXPECT_EQ(OrvaneWebStream::GetLiveStreamCountForTests(), 0u);
    // The stream is off the list now, so the list update no longer reaches it; waiting on it
    // directly has to finish the work.
    static_cast<ChunkFedDownload&>(*held).Feed(bundle, 0, 0, true);
    held->GetOrvaneWebStream()->WaitForThreadDecompression();
    EXPECT_TRUE(held->IsDone());
    AssetBundle* loaded = ExtractAssetBundle(*held);
    ASSERT_NE(loaded, nullptr);
    UnloadAssetBundle(*loaded, true);
}
} // namespace WWWTests

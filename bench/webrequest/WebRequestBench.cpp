/*
 * Times a batch of small downloads and one large download through the engine's web requests, then
 * the same downloads through curl's multi interface. main starts a local server in a child
 * process, puts its address in g_Base and sets up the connection host, curl and the request
 * manager before the benchmarks run. On the engine side StartRequest returns a request already
 * under way, and FinishAll waits for it, checks it and releases it. On the curl side MultiFetch
 * does all of this in one call. Both sides compare body lengths with the sizes the server was
 * given.
 */
#include "Classes/ShellHosts.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "Runtime/WebRequest/WebConnectionHost.h"
#include "bench/common/BenchSmoke.h"
#include "tools/httptest/ServerChild.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A smoke run fetches 2 MB and 64 small bodies (four per worker): 50 MB and 1,000 requests a
// round took most of its time under the sanitizers, and the fetches take the same paths.
const size_t kLargeBytes = size_t(BenchSmoke::Size(50 * 1000 * 1000, 2 * 1000 * 1000));
constexpr size_t kSmallBytes = 256;
const int kSmallRequests = BenchSmoke::Size(1000, 64);
// Empty until main knows the server's port, so it can be read only from inside a benchmark, not
// from a static initializer.
std::string g_Base;

// ---- web requests --------------------------------------------------------------------------

OrvaneWebRequest* StartRequest(const std::string& url)
{
    // The caller owns the returned request and has to release it, which FinishAll does.
    OrvaneWebRequest* request = OrvaneWebRequestManager::CreateOrvaneWebRequest();
    request->SetUrl(url);
    auto* buffer = new DownloadHandlerBuffer();
    request->SetDownloadHandler(buffer);
    buffer->Release(); // the request holds it
    request->Begin();
    return request;
}

// Polls as a frame loop would.
bool FinishAll(std::vector<OrvaneWebRequest*>& requests, size_t expectedBytes)
{
    // Once one request has failed, whole stays false, but the loop still waits for the others and
    // releases them, so nothing from this round runs on into the next.
    bool whole = true;
    for (OrvaneWebRequest* request : requests)
    {
        while (!request->IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        whole = whole && !request->IsError() && request->GetDownloadHandler()->GetLength() == expectedBytes;
        request->Release();
    }
    // The pointers were given up above; clearing also leaves the vector ready for the next
    // iteration, with its capacity kept.
    requests.clear();
    return whole;
}

void BM_WebRequestSmall(benchmark::State& state)
{
    std::vector<OrvaneWebRequest*> requests;
    requests.reserve(kSmallRequests);
    for (auto _ : state)
    {
        // The whole batch is begun before the first wait, so the time covers the requests running
        // side by side and not one after another.
        for (int i = 0; i < kSmallRequests; ++i)
            requests.push_back(StartRequest(g_Base + "/small"));
        if (!FinishAll(requests, kSmallBytes))
            state.SkipWithError("a small body did not arrive whole");
    }
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}

void BM_WebRequestLarge(benchmark::State& state)
{
    std::vector<OrvaneWebRequest*> requests;
    for (auto _ : state)
    {
        requests.push_back(StartRequest(g_Base + "/large"));
        if (!FinishAll(requests, kLargeBytes))
            state.SkipWithError("the large body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBytes));
}

// ---- the baseline: curl's multi interface ----------------------------------------------------

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    // curl takes a return value other than the size it passed as a write error and ends the
    // transfer.
    return size * count;
}

// count fetches of url, at most inFlight at a time; whether every body had expectedBytes.
bool MultiFetch(const std::string& url, int count, int inFlight, size_t expectedBytes)
{
    CURLM* multi = curl_multi_init();
    // Sized once and never resized: the easy handles hold pointers to these strings, which a
    // reallocation would leave dangling.
    std::vector<std::string> bodies(static_cast<size_t>(count));
    int started = 0;
    int running = 0;
    bool whole = true;
    // Used both for the first fill and after a finished fetch. started is the index of the next
    // body, so it is raised last.
    auto add = [&]
    {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[static_cast<size_t>(started)]);
        // The same string goes in twice: as the write target, and as the private pointer by which
        // a finished handle is matched to its body.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &bodies[static_cast<size_t>(started)]);
        curl_multi_add_handle(multi, easy);
        ++started;
    };
    // With a count of 64 and an inFlight of 16, this starts 16 fetches; later ones are added one
    // for one as fetches finish.
    while (started < count && started < inFlight)
        add();
    do
    {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            std::string* body = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &body);
            whole = whole && message->data.result == CURLE_OK && body->size() == expectedBytes;
            curl_multi_remove_handle(multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            if (started < count)
                add();
        }
        if (running > 0 || started < count)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    } while (running > 0 || started < count);
    curl_multi_cleanup(multi);
    return whole;
}

void BM_CurlMultiSmall(benchmark::State& state)
{
    // Each iteration makes its own multi handle, so connections can be reused between the fetches
    // of one iteration but not carried over to the next.
    for (auto _ : state)
        if (!MultiFetch(g_Base + "/small", kSmallRequests, OrvaneWebRequestManager::kWorkerCount, kSmallBytes))
            state.SkipWithError("a small body did not arrive whole");
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}

void BM_CurlMultiLarge(benchmark::State& state)
{
    for (auto _ : state)
        if (!MultiFetch(g_Base + "/large", 1, 1, kLargeBytes))
            state.SkipWithError("the large body did not arrive whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBytes));
}

// Wall time is reported because the transfers largely wait on another process, which the CPU time
// of this thread would not show. The fixed iteration counts bound the traffic: five rounds of
// 1,000 small bodies, or eight of 50 MB, in a full run.
BENCHMARK(BM_WebRequestSmall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlMultiSmall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WebRequestLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_CurlMultiLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    const pid_t server = HttpTest::StartServerChild(
        [](HttpTest::TestServer& server)
        {
            server.Fixed("/small", 200, std::string(kSmallBytes, 's'));
            server.Fixed("/large", 200, std::string(kLargeBytes, 'b'));
        },
        port);
    if (server < 0)
    {
        std::fprintf(stderr, "bench_webrequest: the test server did not start\n");
        // Nothing else has been set up at this point, so there is nothing to undo.
        return 1;
    }
    g_Base = "http://127.0.0.1:" + std::to_string(port);
    // The engine downloads over the shell's URL connections, as in the app.
    SetWebConnectionHost(&GetShellWebConnectionHost());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    OrvaneWebRequestManager::Initialize();
    OrvaneWebRequestManager::InitializationCallback();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The manager is shut down while the server and curl's global state still exist, and curl's
    // state goes last.
    OrvaneWebRequestManager::Cleanup();
    HttpTest::StopChild(server);
    curl_global_cleanup();
    return 0;
}

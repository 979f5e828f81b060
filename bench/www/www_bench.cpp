/*
 * Times a 50 MB download through the engine's WWW object and through a plain curl easy handle, and
 * measures how much resident memory each needs. main serves the body from a child process and sets
 * g_URL before the benchmarks run. In each iteration a PeakSampler starts before the download and
 * is stopped while the body is still held, so the body itself counts. ReportMemory turns the
 * highest peak into counters, one of them relative to the body's size.
 */
#include "Classes/ShellHosts.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/WebRequest/WebConnectionHost.h"
#include "tools/httptest/ServerChild.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
constexpr size_t kBodyBytes = 50u * 1000 * 1000;
std::string g_URL;

// Resident set size in bytes, from /proc.
size_t ResidentBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long pages = 0, resident = 0;
    // The first two fields are the total and the resident size, both in pages: 25,600 resident
    // pages of 4,096 bytes are 104,857,600 bytes.
    const int read = std::fscanf(file, "%lu %lu", &pages, &resident);
    std::fclose(file);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Samples the resident size on a thread of its own while a fetch runs.
class PeakSampler
{
public:
    // The thread starts in the body, after all members are initialized, since it reads m_Stop and
    // m_Peak at once.
    PeakSampler() : m_Base(ResidentBytes()), m_Peak(m_Base)
    {
        m_Thread = std::thread(
            [this]
            {
                while (!m_Stop.load())
                {
                    const size_t now = ResidentBytes();
                    // A separate load and store are enough, because this thread alone writes the
                    // peak once it runs.
                    if (now > m_Peak.load())
                        m_Peak.store(now);
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
    }
    // The peak above the resident size at the start.
    size_t Stop()
    {
        // Has to be called exactly once for each sampler: a second join would throw, and
        // destroying the sampler with its thread unjoined would end the program.
        m_Stop.store(true);
        m_Thread.join();
        // One more sample catches growth since the thread's last one, up to half a millisecond or
        // so earlier.
        const size_t now = ResidentBytes();
        const size_t peak = std::max(m_Peak.load(), now);
        // Guards the unsigned subtraction, which would wrap to a huge value if the peak were below
        // the base.
        return peak > m_Base ? peak - m_Base : 0;
    }

private:
    // Declared before m_Peak, which is initialized from it.
    size_t m_Base;
    std::atomic<size_t> m_Peak;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

void ReportMemory(benchmark::State& state, size_t peak)
{
    // A peak of 100,000,000 bytes is reported as 100 and as 2.0 times the body.
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_over_body"] = static_cast<double>(peak) / static_cast<double>(kBodyBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}

void BM_WWW(benchmark::State& state)
{
    // As in the app, where the shell registers the web plugin.
    ScopedWebPluginHost plugin;
    size_t peak = 0;
    for (auto _ : state)
    {
        PeakSampler sampler;
        WWW* download = WWW::Create(g_URL.c_str(), nullptr, 0, WWW::Headers());
        while (!download->IsDone())
        {
            // The streams are updated from this loop, in the place of the app's frame loop, until
            // the download is done.
            OrvaneWebStream::UpdateAllOrvaneWebStreams();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (download->GetSize() != kBodyBytes || !download->GetError().empty())
            state.SkipWithError("the body did not arrive whole");
        benchmark::DoNotOptimize(download->GetData());
        // The highest iteration counts. Freed memory that the allocator keeps stays resident and
        // raises the next base, so later iterations can show less than the first.
        peak = std::max(peak, sampler.Stop());
        download->Release();
    }
    ReportMemory(state, peak);
}

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_CurlEasy(benchmark::State& state)
{
    size_t peak = 0;
    for (auto _ : state)
    {
        PeakSampler sampler;
        // Nothing is reserved, so the string's regrowth, with old and new buffers alive together,
        // is part of the measured peak.
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, g_URL.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (code != CURLE_OK || body.size() != kBodyBytes)
            state.SkipWithError("the body did not arrive whole");
        benchmark::DoNotOptimize(body.data());
        peak = std::max(peak, sampler.Stop());
    }
    ReportMemory(state, peak);
}

BENCHMARK(BM_WWW)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_CurlEasy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    // The server runs in its own process, so the memory it uses while serving stays out of the
    // resident size sampled here.
    const pid_t server = HttpTest::StartServerChild(
        [](HttpTest::TestServer& server) { server.Fixed("/body", 200, std::string(kBodyBytes, 'b')); }, port);
    if (server < 0)
    {
        std::fprintf(stderr, "bench_www: the test server did not start\n");
        return 1;
    }
    g_URL = "http://127.0.0.1:" + std::to_string(port) + "/body";
    // The engine downloads over the shell's URL connections, as in the app.
    SetWebConnectionHost(&GetShellWebConnectionHost());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HttpTest::StopChild(server);
    curl_global_cleanup();
    return 0;
}

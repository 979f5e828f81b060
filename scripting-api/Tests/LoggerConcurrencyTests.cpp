/*
 * Runs four writer threads against one Logger while the test thread keeps switching its filter,
 * its enabled flag and its handler. A CountingHandler counts, in an atomic, the messages that
 * format to non-empty text, and the test sums these counts to decide when enough logging has
 * overlapped the changes. The stop flag then ends the writers.
 */
#include "scripting-api/Logger.h"
#include "scripting-api/OrvaneString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using OrvaneEngine::FormatArgument;
using OrvaneEngine::Logger;
using ScriptLogType = OrvaneEngine::LogType;

struct CountingHandler : OrvaneEngine::ILogHandler
{
    void LogFormat(ScriptLogType, const OrvaneEngine::ObjectRefBase&, std::string_view format,
                   std::span<const FormatArgument> args) override
    {
        if (!OrvaneEngine::OrvaneString::Format(format, args).empty())
            entries.fetch_add(1, std::memory_order_relaxed);
    }
    void LogException(MonoException*, const OrvaneEngine::ObjectRefBase&) override {}
    std::atomic<int> entries{0};
};

TEST(LoggerConcurrent, ThreadsLogWhileTheSettingsAndTheHandlerChange)
{
    auto first = std::make_shared<CountingHandler>();
    Logger logger(first);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [&logger, &stop, t]
            {
                while (!stop.load(std::memory_order_acquire))
                {
                    logger.Log(ScriptLogType::Warning, "tag", t);
                    logger.Log(ScriptLogType::Log, "message");
                }
            });
    // Holds a reference to each handler ever installed, so a replaced one keeps its count in the
    // total. Only the test thread touches this vector.
    std::vector<std::shared_ptr<CountingHandler>> handlers{first};
    auto logged = [&handlers]
    {
        int total = 0;
        for (const auto& handler : handlers)
            total += handler->entries.load();
        return total;
    };
    // Changes the settings until the writers have logged a good deal meanwhile.
    for (int round = 0; round < 200 || logged() < 2000; ++round)
    {
        logger.set_filterLogType(round % 2 == 0 ? ScriptLogType::Warning : ScriptLogType::Log);
        logger.set_logEnabled(round % 5 != 0);
        if (round % 20 == 0)
        {
            if (handlers.size() < 16)
                handlers.push_back(std::make_shared<CountingHandler>());
            // The list grows before the index is taken: round 0 has two handlers and installs
            // index 0, round 20 has three and installs index 1.
            logger.set_logHandler(handlers[static_cast<size_t>(round / 20) % handlers.size()]);
        }
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    // The writers hold references to logger and stop, so they must end before these locals are
    // destroyed.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_GE(logged(), 2000);
}
} // namespace

// Fuzzes the crash-log reader and the naming of script frames in its backtraces.
#include "Platform/CrashReports/CrashLog.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace CrashReportFuzz
{
std::optional<std::string> NameOddAddresses(uint64_t address)
{
    if ((address & 1) == 0)
        return std::nullopt;
    return std::string(2000, 'm');
}
} // namespace CrashReportFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CrashReportFuzz;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<CrashCapture::CrashLog> log = CrashCapture::ReadCrashLog(bytes, 0.0);
    // The log's own image identity, so that the rewrite runs rather than passing the text on.
    const CrashedImage image = FindCrashedImage(bytes);
    const std::string rewritten = RewriteManagedFrames(bytes, image.identifier, 0x10000, &NameOddAddresses);
    if (image.identifier.empty() && rewritten != bytes)
        __builtin_trap();
    std::vector<std::string> lines;
    ParseSection("Thread", bytes, lines);
    (void)log;
    return 0;
}

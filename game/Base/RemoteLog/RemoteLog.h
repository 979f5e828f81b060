#pragma once
// One text sent to the crash-report service as an exception report.
#include <string>

namespace Base::RemoteLog
{
class RemoteLog
{
public:
    // Nothing for an empty text.
    static void Report(const std::string& text);

    static constexpr const char* kReportName = "RemoteLog";
};
} // namespace Base::RemoteLog

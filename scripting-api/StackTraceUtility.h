#pragma once
// StackTraceUtility: the texts the log shows for script call stacks and exceptions. It formats
// the runtime's stack traces, turns an exception chain into a message and a trace, and cleans
// raw runtime traces (drops runtime and logging frames, shortens paths, rewrites source
// positions into the "(at path:line)" form the engine searches for).
#include <string>
#include <string_view>

struct MonoObject;
namespace System::Diagnostics
{
class StackTrace;
}

namespace OrvaneEngine
{
struct StackTraceUtility
{
    // Set once by the engine after the script libraries load; shortens file names.
    static void SetProjectFolder(const std::string& folder);
    static const std::string& GetProjectFolder();

    // The calling thread's script stack, without this function's own frame.
    static std::string ExtractStackTrace();
    static std::string ExtractFormattedStackTrace(const System::Diagnostics::StackTrace& trace);

    // Raises the runtime's invalid-cast exception for an object that is not a string.
    static bool IsSystemStacktraceType(MonoObject* name);
    static bool IsSystemStacktraceType(std::string_view text);

    // Raises the runtime's argument exception for null or an object that is not an exception.
    static std::string ExtractStringFromException(MonoObject* exception);
    static void ExtractStringFromExceptionInternal(MonoObject* exception, std::string& message,
                                                   std::string& stackTrace);

    // Null gives the empty text.
    static std::string PostprocessStacktrace(const char* text, bool strip);

    // The class and its methods the engine calls by name, in the engine's library.
    static void Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine

/*
 * Builds the log record of a managed exception. A script-library method extracts the message and
 * raw trace, a second one cleans the trace, and the source location is then parsed from the
 * cleaned text. That order matters, because frames removed by the cleaning can no longer be chosen
 * as the location. Each stage has a fallback, so a missing script library still gives a record.
 */
#include "Runtime/Scripting/StackTraceInfo.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdlib>

namespace
{
// One "(at path:line)" frame starting at the "(at " found at 'at'. A path with a drive
// letter ("C:\...") keeps that first ':' as part of the path.
bool ReadStackTraceFrame(const std::string& text, size_t at, std::string& path, int& line, size_t& end)
{
    const size_t pathStart = at + 4;
    size_t colonSearch = pathStart;
    if (pathStart + 1 < text.size() && text[pathStart + 1] == ':')
        colonSearch = pathStart + 2;
    const size_t colon = text.find(':', colonSearch);
    if (colon == std::string::npos)
        return false;
    path = text.substr(pathStart, colon - pathStart);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Parsing stops at the first character that is not a digit, normally the closing bracket.
    // Without a number the line is 0 and the frame still counts as read.
    line = static_cast<int>(std::strtol(text.c_str() + colon + 1, nullptr, 10));
    // Lies past the start of this frame, so a caller that searches on from here always moves
    // forward.
    end = colon + 1;
    return true;
}

bool HasDriveLetter(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':';
}
} // namespace

void ExceptionToLineAndPath(const std::string& stackTrace, int& line, std::string& path)
{
    if (!FileSystemIsMounted() || stackTrace.size() < 4)
        return;
    size_t at = stackTrace.find("(at ");
    if (at == std::string::npos)
        return;
    std::string firstPath;
    int firstLine = 0;
    size_t next = 0;
    if (!ReadStackTraceFrame(stackTrace, at, firstPath, firstLine, next))
        return;
    // Stored before the search below as the fallback: it stands unless a later frame replaces it.
    path = firstPath;
    line = firstLine;

    const std::string currentDirectory = File::GetCurrentDirectory();
    // With current directory "C:/Proj", a first frame in "C:/Proj/Assets/A.cs" or "Assets/A.cs" is
    // final, while "D:/lib/B.cs" starts the search through later frames.
    if (currentDirectory.empty() || firstPath.compare(0, currentDirectory.size(), currentDirectory) == 0 ||
        !HasDriveLetter(firstPath))
        return;
    // A frame on a drive path outside the current folder: prefer the first frame that is not.
    while ((at = stackTrace.find("(at ", next)) != std::string::npos)
    {
        std::string candidatePath;
        int candidateLine = 0;
        if (!ReadStackTraceFrame(stackTrace, at, candidatePath, candidateLine, next))
            return;
        if (!HasDriveLetter(candidatePath))
        {
            path = candidatePath;
            line = candidateLine;
            return;
        }
    }
}

void PostprocessStacktrace(const char* stackTrace, std::string& stripped)
{
    // Assigned first, so each early return below leaves the caller with the unprocessed trace, or
    // with an empty string for null.
    stripped = stackTrace != nullptr ? stackTrace : "";
    const ScriptingMethodMono& postprocess = GetCoreScriptingClasses().stackTraceUtilityPostprocessStacktrace;
    if (GetMonoManagerPtr() == nullptr || postprocess.IsNull())
        return;
    if (scripting_thread_current() == nullptr)
    {
        ErrorString("Thread is not attached to scripting runtime");
        return;
    }
    ScriptingInvocation invocation(postprocess);
    invocation.arguments.AddString(stripped);
    invocation.arguments.AddBoolean(true);
    // A failure of the cleaner is handled here through the exception argument, and the trace keeps
    // its uncleaned form.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    stripped = scripting_cpp_string_for(static_cast<ScriptingStringPtr>(result));
}

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    const ScriptingMethodMono& extract = GetCoreScriptingClasses().extractStringFromExceptionInternal;
    if (GetScriptingManagerPtr() != nullptr && !extract.IsNull())
    {
        // The runtime takes a reference argument as the object pointer itself and an out parameter
        // as the address of a pointer, hence the mixed array. The null instance in the call means
        // a static method.
        void* arguments[3] = {exception, &message, &stackTrace};
        ScriptingExceptionPtr thrown = nullptr;
        mono_runtime_invoke(extract.method, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            const char* className = scripting_class_get_name(scripting_object_get_class(thrown));
            ErrorString((std::string("Couldn't extract exception string from exception (another exception of class '") +
                         (className != nullptr ? className : "") + "' was thrown while processing the stack trace)")
                            .c_str());
            // Leaves the caller's record exactly as it was.
            return;
        }
    }

    // Filled as a fresh local and copied at the end, so no field of an earlier exception survives
    // in info. When no frame is found, line stays 0 and file stays empty.
    StackTraceInfo result;
    result.message = scripting_cpp_string_for(message);
    result.stackTrace = scripting_cpp_string_for(stackTrace);
    if (!result.stackTrace.empty())
    {
        PostprocessStacktrace(result.stackTrace.c_str(), result.strippedStackTrace);
        ExceptionToLineAndPath(result.strippedStackTrace, result.line, result.file);
    }
    info = result;
}

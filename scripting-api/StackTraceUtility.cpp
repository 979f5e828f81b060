/*
 * Produces the stack trace text that scripts and the engine show. Captured frames are formatted
 * directly, an exception is walked through its inner exceptions into a message and a joined trace,
 * and raw runtime text is cleaned line by line. The formatter and the cleaner share one project
 * folder string, which shortens paths and should be set before traces are made. The bindings
 * convert between managed and C++ strings so that the runtime can call the members by name.
 */
#include "scripting-api/StackTraceUtility.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/ManagedRuntime/StackTrace.h"

#include <array>
#include <vector>

namespace
{
// ---- The fixed texts of the trace format ----
// The runtime's raw frames read "Ns.Type:Method (Param, Param) in: path:line"; the cleaner
// also accepts the "at " form of other runtimes.
constexpr std::string_view kLineTerminator = "\n";
constexpr std::string_view kNamespaceSeparator = ".";
constexpr std::string_view kMemberSeparator = ":";
constexpr std::string_view kParameterListOpening = " (";
constexpr std::string_view kParameterSeparator = ", ";
constexpr std::string_view kClosingText = ")";
constexpr std::string_view kPositionOpening = " (at ";
// Also five characters long, like the marker below that it replaces in cleaned lines.
constexpr std::string_view kPositionMarker = " in: "; // five characters
constexpr std::string_view kDeletedText = "(script-glue) ";
constexpr std::string_view kThreeCharacterPrefix = "at ";
constexpr std::string_view kSpanOpening = " [0x";
constexpr char kClosingBracket = ']';
constexpr char kOpeningBracket = '[';
// Lines starting with this are dropped whether or not stripping is on.
constexpr std::string_view kDropPrefix = "(runtime-invoke)";
// With stripping on, this line and everything after it are left out.
constexpr std::string_view kStopPrefix = "OrvaneEngine.SetupCoroutine:InvokeMoveNext";
constexpr std::string_view kCutMarker = " (";
// Looked for anywhere in a line, not just at its start, and applied even without stripping.
constexpr std::array<std::string_view, 3> kDropMarkers = {
    "OrvaneEngine.Debug:", "OrvaneEngine.Logger:", "OrvaneEngine.DebugLogHandler:"};
// The "at " variants are needed because the cleaner tests a line before it removes that prefix.
// The trailing dots keep a name such as "Systemic" from matching.
constexpr std::array<std::string_view, 6> kSystemPrefixes = {
    "System.", "Mono.", "std::", "at System.", "at Mono.", "OrvaneEngine.Internal."};
struct TypeWithoutPosition
{
    std::string_view name;
    std::string_view nameSpace;
};
// Frames of these types are still printed by the formatter, only without their file and line.
constexpr std::array<TypeWithoutPosition, 4> kTypesWithoutPosition = {{{"Debug", "OrvaneEngine"},
                                                                       {"Logger", "OrvaneEngine"},
                                                                       {"DebugLogHandler", "OrvaneEngine"},
                                                                       {"Assert", "OrvaneEngine.Assertions"}}};
constexpr std::string_view kRethrowMarker = "Rethrow as ";
constexpr std::string_view kMessageSeparator = ": ";

std::string& ProjectFolder()
{
    // Created on first use, so it can be reached from other static initialisers. It starts empty,
    // which means no path is shortened.
    static std::string s_Folder;
    return s_Folder;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal. An
    // empty prefix matches everything.
    return text.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kTraceWhiteSpace = " \t\n\r\v\f";

std::string TrimmedTraceLine(std::string_view line)
{
    const size_t begin = line.find_first_not_of(kTraceWhiteSpace);
    // A blank line has no first character to keep. Past this point the backward search is sure to
    // find one at or after begin.
    if (begin == std::string_view::npos)
        return "";
    return std::string(line.substr(begin, line.find_last_not_of(kTraceWhiteSpace) - begin + 1));
}

void RemoveEvery(std::string& text, std::string_view piece)
{
    // An empty piece would be found at the same place for ever while erasing nothing. The project
    // folder is empty until it is set, so this case does occur.
    if (piece.empty())
        return;
    // The search resumes at the cut and does not look back, so removing "ab" from "aabb" leaves
    // "ab".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

bool IsTypeWithoutPosition(const System::Diagnostics::StackFrameMethod& method)
{
    for (const TypeWithoutPosition& type : kTypesWithoutPosition)
        if (method.typeName == type.name && method.typeNamespace == type.nameSpace)
            return true;
    return false;
}

// The calling thread's stack without the innermost frame when it is the named member of
// this class (it is there when the engine invoked the member by name).
System::Diagnostics::StackTrace StackWithoutOwnFrame(const char* member)
{
    System::Diagnostics::StackTrace trace(0, true);
    const System::Diagnostics::StackFrame* top = trace.GetFrame(0);
    // The frame may be missing, for instance when C++ calls the member directly, so a frame is
    // skipped only after class and method name both match.
    if (top != nullptr && top->hasMethod && top->method.typeName == "StackTraceUtility" && top->method.name == member)
        return System::Diagnostics::StackTrace(1, true);
    return trace;
}

std::string ExceptionText(MonoException& exception)
{
    MonoClass* klass = mono_object_get_class(&exception);
    // The class name is used without its namespace. A message of nothing but white space is left
    // out, so the text is "ArgumentException: bad value" or just "ArgumentException".
    std::string text = klass != nullptr ? klass->name : "Exception";
    const std::string& message = exception.GetMessage();
    if (message.find_first_not_of(kTraceWhiteSpace) != std::string::npos)
        text.append(kMessageSeparator).append(message);
    return text;
}

// ---- Bindings of the members the engine calls by name ----

MonoString* NewScriptString(const std::string& text)
{
    return mono_string_new_len(mono_domain_get(), text.data(), text.size());
}

void ExtractStringFromExceptionInternalBinding(MonoObject* exception, MonoString** message, MonoString** stackTrace)
{
    std::string messageText;
    std::string traceText;
    // Works on local strings first, so if this throws, neither output is written. Either output
    // pointer may be null and is then skipped.
    OrvaneEngine::StackTraceUtility::ExtractStringFromExceptionInternal(exception, messageText, traceText);
    if (message != nullptr)
        *message = NewScriptString(messageText);
    if (stackTrace != nullptr)
        *stackTrace = NewScriptString(traceText);
}

MonoString* PostprocessStacktraceBinding(MonoString* text, bool strip)
{
    // A null managed string is passed on as a null pointer, for which the cleaner returns an empty
    // text.
    return NewScriptString(
        OrvaneEngine::StackTraceUtility::PostprocessStacktrace(text != nullptr ? text->text.c_str() : nullptr, strip));
}

void SetProjectFolderBinding(MonoString* folder)
{
    // A null folder is stored as an empty one, which turns path shortening off.
    OrvaneEngine::StackTraceUtility::SetProjectFolder(folder != nullptr ? folder->text : "");
}

MonoString* ExtractStackTraceBinding()
{
    return NewScriptString(OrvaneEngine::StackTraceUtility::ExtractStackTrace());
}
} // namespace

namespace OrvaneEngine
{
void StackTraceUtility::SetProjectFolder(const std::string& folder)
{
    ProjectFolder() = folder;
}

const std::string& StackTraceUtility::GetProjectFolder()
{
    return ProjectFolder();
}

std::string StackTraceUtility::ExtractStackTrace()
{
    return ExtractFormattedStackTrace(StackWithoutOwnFrame("ExtractStackTrace"));
}

std::string StackTraceUtility::ExtractFormattedStackTrace(const System::Diagnostics::StackTrace& trace)
{
    std::string text;
    text.reserve(255);
    const std::string& folder = ProjectFolder();
    for (int i = 0; i < trace.GetFrameCount(); ++i)
    {
        const System::Diagnostics::StackFrame& frame = *trace.GetFrame(i);
        const System::Diagnostics::StackFrameMethod* method = frame.GetMethod();
        // Without a declaring type there is no "Type:Method" to print, so the frame leaves no line
        // at all.
        if (method == nullptr || !method->hasDeclaringType)
            continue;
        // A type in the global namespace is written without a leading dot.
        if (!method->typeNamespace.empty())
            text.append(method->typeNamespace).append(kNamespaceSeparator);
        text.append(method->typeName).append(kMemberSeparator).append(method->name).append(kParameterListOpening);
        for (size_t p = 0; p < method->parameterTypeNames.size(); ++p)
        {
            if (p != 0)
                text.append(kParameterSeparator);
            text.append(method->parameterTypeNames[p]);
        }
        text.append(kClosingText);
        if (!frame.fileName.empty() && !IsTypeWithoutPosition(*method))
        {
            std::string_view file = frame.fileName;
            // The folder is cut only from the start and exactly as stored: "/proj" without its
            // final slash would leave "/Assets/Player.cs".
            if (!folder.empty() && StartsWith(file, folder))
                file.remove_prefix(folder.size());
            text.append(kPositionOpening).append(file).append(kMemberSeparator);
            text.append(std::to_string(frame.line)).append(kClosingText);
        }
        text.append(kLineTerminator);
    }
    return text;
}

bool StackTraceUtility::IsSystemStacktraceType(MonoObject* name)
{
    auto* text = dynamic_cast<MonoString*>(name);
    // The checked cast also gives null for a null object, so null raises the same exception as an
    // object that is not a string.
    if (text == nullptr)
        throw System::InvalidCastException("Specified cast is not valid.");
    return IsSystemStacktraceType(std::string_view(text->text));
}

bool StackTraceUtility::IsSystemStacktraceType(std::string_view text)
{
    for (std::string_view prefix : kSystemPrefixes)
        if (StartsWith(text, prefix))
            return true;
    return false;
}

std::string StackTraceUtility::ExtractStringFromException(MonoObject* exception)
{
    std::string message;
    std::string stackTrace;
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    // The message comes first on its own line, followed by the joined trace.
    return message + std::string(kLineTerminator) + stackTrace;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(MonoObject* exceptionObject, std::string& message,
                                                           std::string& stackTrace)
{
    if (exceptionObject == nullptr)
        throw System::ArgumentException("ExtractStringFromExceptionInternal called with null exception");
    auto* exception = dynamic_cast<MonoException*>(exceptionObject);
    if (exception == nullptr)
        throw System::ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an "
                                        "exception");
    const size_t outerLength = exception->GetStackTrace().size();
    std::string buffer;
    // Only a starting capacity, and the text can grow past it.
    buffer.reserve(outerLength != 0 ? outerLength * 2 : 512);
    message.clear();
    std::string trace;
    // Walks from the outermost exception inwards and puts each inner trace in front of what is
    // already there. For A wrapping B the result is B's trace, then "Rethrow as A: ...", then A's
    // trace.
    for (MonoException* current = exception; current != nullptr; current = current->GetInnerException())
    {
        const std::string& own = current->GetStackTrace();
        trace = trace.empty() ? own : own + std::string(kLineTerminator) + trace;
        const std::string text = ExceptionText(*current);
        // Overwritten on each pass, so the caller ends up with the innermost exception's text, the
        // original cause. The outer ones appear in the rethrow lines.
        message = text;
        if (current->GetInnerException() != nullptr)
            trace = std::string(kRethrowMarker) + text + std::string(kLineTerminator) + trace;
    }
    buffer.append(trace).append(kLineTerminator);
    // The exception traces are followed by the stack of the current call, which shows where the
    // exception was reported.
    buffer.append(ExtractFormattedStackTrace(StackWithoutOwnFrame("ExtractStringFromExceptionInternal")));
    stackTrace = std::move(buffer);
}

std::string StackTraceUtility::PostprocessStacktrace(const char* rawText, bool strip)
{
    if (rawText == nullptr)
        return "";
    const std::string_view raw(rawText);
    // All lines are split and trimmed before cleaning, because the system-frame test below has to
    // look at the following line.
    std::vector<std::string> lines;
    for (size_t begin = 0;;)
    {
        const size_t end = raw.find('\n', begin);
        // Trimming also removes the carriage return of a "\r\n" ending. For the last line the
        // count stays npos, which takes the rest of the text.
        lines.push_back(TrimmedTraceLine(raw.substr(begin, end == std::string_view::npos ? end : end - begin)));
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    std::string cleaned;
    cleaned.reserve(raw.size());
    const std::string& folder = ProjectFolder();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || StartsWith(line, kDropPrefix))
            continue;
        if (strip && StartsWith(line, kStopPrefix))
            break;
        // The last entry has no successor and is kept uncut. When the raw text ends in a newline
        // that entry is the empty one, so the last real line is still tested.
        if (strip && i + 1 < lines.size() && IsSystemStacktraceType(std::string_view(line)))
        {
            // Of a run of system lines only the final one survives, the call nearest to the user's
            // code.
            if (IsSystemStacktraceType(std::string_view(lines[i + 1])))
                continue;
            // The survivor loses its parameters and everything behind them: "System.Array:Sort
            // (T[]) in: a.cs:3" becomes "System.Array:Sort". No position marker is then left for
            // the later step.
            const size_t cut = line.find(kCutMarker);
            if (cut != std::string::npos)
                line.resize(cut);
        }
        bool dropped = false;
        for (std::string_view marker : kDropMarkers)
            dropped = dropped || line.find(marker) != std::string::npos;
        if (dropped)
            continue;
        if (strip && line.front() == kOpeningBracket && line.back() == kClosingBracket)
            continue;
        // Has to follow the system test, whose prefixes include this text.
        if (StartsWith(line, kThreeCharacterPrefix))
            line.erase(0, kThreeCharacterPrefix.size());
        // Removes the offset in brackets, turning "Foo:Bar () [0x0001a] in: /p/A.cs:7" into
        // "Foo:Bar () in: /p/A.cs:7". A span without a closing bracket stays.
        const size_t span = line.find(kSpanOpening);
        if (span != std::string::npos)
        {
            const size_t close = line.find(kClosingBracket, span);
            if (close != std::string::npos)
                line.erase(span, close - span + 1);
        }
        RemoveEvery(line, kDeletedText);
        // Done before the slashes are changed, so the folder must use the same separators as the
        // raw text. Unlike in the formatter, it is removed wherever it occurs in the line.
        RemoveEvery(line, folder);
        for (char& c : line)
            if (c == '\\')
                c = '/';
        // The last marker is taken, as the position ends the line. With the folder "/p/" the
        // example above finishes as "Foo:Bar () (at A.cs:7)".
        const size_t marker = line.rfind(kPositionMarker);
        if (marker != std::string::npos)
        {
            line.replace(marker, kPositionMarker.size(), kPositionOpening);
            line.append(kClosingText);
        }
        cleaned.append(line).append(kLineTerminator);
    }
    return cleaned;
}

void StackTraceUtility::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // The class name here and the member names below must match those StackWithoutOwnFrame
    // compares, or the utility's own frame would show up in the traces.
    ManagedClassBuilder utility = ManagedClassBuilder(image, "OrvaneEngine", "StackTraceUtility");
    utility.Parent(mono_orvane_defaults().objectClass).Sealed();
    constexpr uint32_t kPrivateStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    constexpr uint32_t kPublicStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    utility.Method<&ExtractStringFromExceptionInternalBinding>("ExtractStringFromExceptionInternal", kPrivateStatic)
        .Method<&PostprocessStacktraceBinding>("PostprocessStacktrace", kPrivateStatic)
        .Method<&SetProjectFolderBinding>("SetProjectFolder", kPrivateStatic)
        .Method<&ExtractStackTraceBinding>("ExtractStackTrace", kPublicStatic);
}

void StackTraceUtility::ResetForTests()
{
    // The folder is static state, so clearing it keeps one test's paths from affecting the next.
    ProjectFolder().clear();
}
} // namespace OrvaneEngine

/*
 * Turns the calling thread's recorded frames into structured stack frames and into raw trace text.
 * A record that holds a registered method is described from its metadata, and one that holds a
 * source position by parsing the C++ signature the compiler spelled. Both StackTrace and
 * RawStackTrace walk the record from index 0, the innermost kept frame, and share FrameOf for the
 * conversion.
 */
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/StackTrace.h"

#include <algorithm>

namespace ScriptFrames
{
int RecordedDepth()
{
    // Pushes past the limit still raise the depth, so it can exceed the array. After 130 nested
    // pushes this gives 128, and the two innermost frames are the ones missing.
    return std::clamp(Current().depth, 0, kMaxRecordedFrames);
}

const ScriptFrameRecord& RecordedFrame(int innermostIndex)
{
    // The index must lie in 0..RecordedDepth()-1, as nothing is checked here. With three frames
    // recorded, index 0 reads frames[2] and index 2 reads frames[0].
    return Current().frames[RecordedDepth() - 1 - innermostIndex];
}
} // namespace ScriptFrames

namespace System::Diagnostics
{
namespace
{
// Position of the first of 'targets' outside angle brackets and parentheses, from 'from'.
size_t FindOutsideNesting(const std::string& text, size_t from, const char* targets)
{
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        // Tested before the nesting is updated, so a target that is itself a bracket is found at
        // depth 0 instead of being counted as an opening.
        if (depth == 0 && std::string_view(targets).find(c) != std::string_view::npos)
            return i;
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if ((c == '>' || c == ')' || c == ']') && depth > 0)
            --depth;
    }
    return std::string::npos;
}

size_t FindLastQualifier(const std::string& name)
{
    size_t last = std::string::npos;
    int depth = 0;
    // Stops one short of the end because the body reads two characters. In "A::B<C::D>::E" the
    // pair inside the brackets is skipped and the result is 10.
    for (size_t i = 0; i + 1 < name.size(); ++i)
    {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>' && depth > 0)
            --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':')
            last = i;
    }
    return last;
}

std::string Trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Without namespaces, and "T *" written "T*" whichever compiler spelled the signature.
std::string WithoutQualifiers(const std::string& name)
{
    const size_t last = FindLastQualifier(name);
    std::string type = last == std::string::npos ? name : name.substr(last + 2);
    for (size_t at = type.find(' '); at != std::string::npos; at = type.find(' ', at))
    {
        // After an erase the position stays put, since the next character has moved into it.
        // "Game::Player *" ends up as "Player*".
        if (at + 1 < type.size() && (type[at + 1] == '*' || type[at + 1] == '&'))
            type.erase(at, 1);
        else
            ++at;
    }
    return type;
}

StackFrameMethod DescribeRegisteredMethod(const MonoMethod& method)
{
    StackFrameMethod description;
    description.name = method.name;
    if (method.klass != nullptr)
    {
        description.hasDeclaringType = true;
        description.typeNamespace = method.klass->nameSpace;
        description.typeName = method.klass->name;
    }
    // A parameter without a class still gets an entry, so the list keeps the method's parameter
    // count.
    for (const MonoType* param : method.signature.params)
        description.parameterTypeNames.push_back(param != nullptr && param->klass != nullptr ? param->klass->name
                                                                                             : "?");
    return description;
}

StackFrame FrameOf(const ScriptFrameRecord& record, bool needFileInfo)
{
    StackFrame frame;
    // The method wins when a record has both pointers. With neither, hasMethod stays false and
    // GetMethod() returns null.
    if (record.method != nullptr)
    {
        frame.hasMethod = true;
        frame.method = DescribeRegisteredMethod(*record.method);
    }
    else if (record.source != nullptr)
    {
        frame.hasMethod = true;
        frame.method = DescribeCppFunction(record.source->function);
    }
    if (needFileInfo && record.source != nullptr && record.source->file != nullptr)
    {
        frame.fileName = record.source->file;
        frame.line = static_cast<int>(record.source->line);
    }
    return frame;
}
} // namespace

StackFrameMethod DescribeCppFunction(const char* signature)
{
    StackFrameMethod description;
    const std::string text = signature != nullptr ? signature : "";
    const size_t open = FindOutsideNesting(text, 0, "(");
    std::string qualified = text.substr(0, open);
    // The return type, when there is one, ends at the last space outside template brackets.
    const size_t space = [&]
    {
        size_t found = std::string::npos;
        int depth = 0;
        for (size_t i = 0; i < qualified.size(); ++i)
        {
            if (qualified[i] == '<')
                ++depth;
            else if (qualified[i] == '>' && depth > 0)
                --depth;
            else if (depth == 0 && qualified[i] == ' ')
                found = i;
        }
        return found;
    }();
    // For "void Game::Login::Start(int, float)" this leaves "Game::Login::Start", which splits
    // below into name Start, type Login and namespace Game.
    if (space != std::string::npos)
        qualified = qualified.substr(space + 1);
    const size_t qualifier = FindLastQualifier(qualified);
    if (qualifier == std::string::npos)
    {
        description.name = qualified;
    }
    else
    {
        description.name = qualified.substr(qualifier + 2);
        const std::string typePath = qualified.substr(0, qualifier);
        const size_t typeQualifier = FindLastQualifier(typePath);
        description.hasDeclaringType = true;
        description.typeName = typeQualifier == std::string::npos ? typePath : typePath.substr(typeQualifier + 2);
        // What stands before the type is written with dots, as managed names are: "A::B" becomes
        // "A.B". An enclosing class therefore counts as part of the namespace.
        std::string nameSpace = typeQualifier == std::string::npos ? "" : typePath.substr(0, typeQualifier);
        for (size_t at = nameSpace.find("::"); at != std::string::npos; at = nameSpace.find("::", at + 1))
            nameSpace.replace(at, 2, ".");
        description.typeNamespace = nameSpace;
    }
    if (open == std::string::npos)
        return description;
    // The search starts behind the opening parenthesis, so that one is not counted and its partner
    // is met at depth 0. Parentheses of a function-pointer parameter are skipped as a pair.
    const size_t close = FindOutsideNesting(text, open + 1, ")");
    const std::string params = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    for (size_t begin = 0; begin < params.size();)
    {
        size_t comma = FindOutsideNesting(params, begin, ",");
        // The last parameter has no comma after it. Taking the end of the text moves begin past
        // the size, which ends the loop.
        if (comma == std::string::npos)
            comma = params.size();
        const std::string param = Trimmed(params.substr(begin, comma - begin));
        // Both "()" and "(void)" give an empty parameter list.
        if (!param.empty() && param != "void")
            description.parameterTypeNames.push_back(WithoutQualifiers(param));
        begin = comma + 1;
    }
    return description;
}

StackTrace::StackTrace(int skipFrames, bool needFileInfo)
{
    const int depth = ScriptFrames::RecordedDepth();
    // A negative skip counts as 0, and one at or above the depth leaves the trace empty.
    for (int i = std::max(skipFrames, 0); i < depth; ++i)
        m_Frames.push_back(FrameOf(ScriptFrames::RecordedFrame(i), needFileInfo));
}
} // namespace System::Diagnostics

std::string ScriptFrames::RawStackTrace()
{
    const int depth = RecordedDepth();
    std::string text;
    for (int i = 0; i < depth; ++i)
    {
        const ScriptFrameRecord& record = RecordedFrame(i);
        // FrameOf has internal linkage, so this function has to stand in the same source file,
        // after that definition.
        const System::Diagnostics::StackFrame frame = System::Diagnostics::FrameOf(record, true);
        const System::Diagnostics::StackFrameMethod& method = frame.method;
        // A free function prints as "<unknown>:Name (...)", and a frame without a method as
        // "<unknown>: ()".
        if (method.hasDeclaringType)
            text += method.typeNamespace.empty() ? method.typeName : method.typeNamespace + "." + method.typeName;
        else
            text += "<unknown>";
        text += ":" + method.name + " (";
        for (size_t p = 0; p < method.parameterTypeNames.size(); ++p)
            text += (p == 0 ? "" : ", ") + method.parameterTypeNames[p];
        text += ")";
        if (!frame.fileName.empty())
            text += " in: " + frame.fileName + ":" + std::to_string(frame.line);
        text += "\n";
    }
    return text;
}

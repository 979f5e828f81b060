#pragma once
// The runtime's stack traces: a snapshot of the calling thread's script frames
// (ScriptFrames.h), one frame per invoked method or script scope, innermost first.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <string>
#include <vector>

namespace System::Diagnostics
{
// What a frame knows of its method. A frame may have no method, and a method no declaring
// type (a free function).
struct StackFrameMethod
{
    bool hasDeclaringType = false;
    std::string typeNamespace; // "" for none
    std::string typeName;      // without the namespace
    std::string name;
    std::vector<std::string> parameterTypeNames; // without namespaces
};

struct StackFrame
{
    bool hasMethod = false;
    StackFrameMethod method;
    std::string fileName; // "" when unknown or not asked for
    int line = 0;

    const StackFrameMethod* GetMethod() const { return hasMethod ? &method : nullptr; }
};

class StackTrace : public MonoObject
{
public:
    // The calling thread's frames, leaving out the innermost skipFrames.
    StackTrace(int skipFrames, bool needFileInfo);
    explicit StackTrace(std::vector<StackFrame> frames) : m_Frames(std::move(frames)) {}

    int GetFrameCount() const { return static_cast<int>(m_Frames.size()); }
    // Null outside 0..count-1.
    const StackFrame* GetFrame(int index) const
    {
        return index >= 0 && index < GetFrameCount() ? &m_Frames[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::vector<StackFrame> m_Frames;
};

// The frame a C++ signature ("void Game::Login::Start(int, float)") describes.
StackFrameMethod DescribeCppFunction(const char* signature);
} // namespace System::Diagnostics

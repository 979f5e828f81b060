#pragma once
// The per-thread record of script frames that the runtime's stack traces read. Each invoke
// pushes the method it calls; script code may push a frame of its own, with its file and line,
// through ORVANE_SCRIPT_FRAME(). A push stores pointers only (the invoke is a per-frame path);
// frames deeper than the record holds are counted but not kept.
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <cstdint>
#include <string>

// Where a script frame's scope stands; one constant per ORVANE_SCRIPT_FRAME() site.
struct ScriptSourcePosition
{
    const char* function; // the C++ signature
    const char* file;
    uint32_t line;
};

struct ScriptFrameRecord
{
    MonoMethod* method = nullptr;                 // an invoked method; null for a frame a script pushed
    const ScriptSourcePosition* source = nullptr; // a script frame's position
};

namespace ScriptFrames
{
constexpr int kMaxRecordedFrames = 128;

struct ThreadRecord
{
    ScriptFrameRecord frames[kMaxRecordedFrames];
    int depth = 0;
};

// Constant-initialised, so a push reaches it without a guard or a wrapper call.
constinit inline thread_local ThreadRecord t_ScriptFrameRecord;

inline ThreadRecord& Current()
{
    return t_ScriptFrameRecord;
}

inline void Push(const ScriptFrameRecord& frame)
{
    ThreadRecord& record = Current();
    if (record.depth >= 0 && record.depth < kMaxRecordedFrames)
        record.frames[record.depth] = frame;
    ++record.depth;
}

inline void Pop()
{
    --Current().depth;
}

// The frames kept, innermost first, as the count and a getter.
int RecordedDepth();
const ScriptFrameRecord& RecordedFrame(int innermostIndex);

class InvokeScope
{
public:
    explicit InvokeScope(MonoMethod* method) { Push({method, nullptr}); }
    ~InvokeScope() { Pop(); }
    InvokeScope(const InvokeScope&) = delete;
    InvokeScope& operator=(const InvokeScope&) = delete;
};

class SourceScope
{
public:
    explicit SourceScope(const ScriptSourcePosition& where) { Push({nullptr, &where}); }
    ~SourceScope() { Pop(); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;
};

// The raw trace of the calling thread, innermost frame first, one line per frame:
// "Ns.Type:Method (Param, Param)", followed by " in: file:line" when the frame has a position.
std::string RawStackTrace();
} // namespace ScriptFrames

#define ORVANE_SCRIPT_FRAME_JOIN2(a, b) a##b
#define ORVANE_SCRIPT_FRAME_JOIN(a, b) ORVANE_SCRIPT_FRAME_JOIN2(a, b)
// Adds the enclosing function, with its file and line, to the thread's script frames until
// the end of the scope. (The clang of the fuzz build has no std::source_location with this
// standard library, so the position comes from the preprocessor.)
#define ORVANE_SCRIPT_FRAME()                                                                                          \
    static const ::ScriptSourcePosition ORVANE_SCRIPT_FRAME_JOIN(orvaneScriptPosition, __LINE__){__PRETTY_FUNCTION__,  \
                                                                                                 __FILE__, __LINE__};  \
    ::ScriptFrames::SourceScope ORVANE_SCRIPT_FRAME_JOIN(orvaneScriptFrame, __LINE__)(                                 \
        ORVANE_SCRIPT_FRAME_JOIN(orvaneScriptPosition, __LINE__))

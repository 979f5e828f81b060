#pragma once
// A compiled clip's curves: streamed, dense and constant parts in one relocatable record,
// numbered in that order (S streamed, then D dense, then C constant curves), with the
// per-instance sampling memory and the output of one evaluation.
#include "Runtime/torvik/animation/constantclip.h"
#include "Runtime/torvik/animation/denseclip.h"
#include "Runtime/torvik/animation/streamedclip.h"

namespace torvik
{
struct ValueArrayConstant;

namespace animation
{
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding; // which value each curve drives
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    uint32_t m_ConstantClipValueCount; // leading constant curves EvaluateClip copies out
};

struct ClipInput
{
    float m_Time;
};

struct ClipOutput
{
    float* m_Values; // one per curve
};

// The most curves a clip may have in all: far above any real clip, and its instance memory
// (about 24 bytes a curve) stays in tens of megabytes.
constexpr uint32_t kMaxClipCurveCount = 1u << 20;

// count: the curves the caller wants evaluated, at least S + D and at most S + D + C; any other
// count is refused with a log line and gives null.
ClipMemory* CreateClipMemory(const Clip* clip, int32_t count, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(int32_t count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t index);

// Checks a clip read from outside before its first use: every frame whole inside the stream,
// times ascending and numbers, keys of existing curves, dense frames and samples that agree,
// a positive finite sample rate, constant values present. A clip that fails is refused with a
// log entry naming its first fault.
bool ValidateClip(const Clip& clip);
// The first fault, or null.
const char* FindClipFault(const Clip& clip);
} // namespace animation
} // namespace torvik

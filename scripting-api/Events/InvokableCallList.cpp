#include "scripting-api/Events/InvokableCallList.h"

#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include <algorithm>
#include <iterator>

namespace OrvaneEngine::Events
{
namespace
{
int s_AliveMark = 0;
const std::atomic<void*> s_AlwaysAlive{&s_AliveMark};
} // namespace

InvokableCallList::InvokableCallList() : m_State(new State()) {}

InvokableCallList::~InvokableCallList()
{
    if (m_State->walkers > 0)
        m_State->orphaned = true;
    else
        delete m_State;
}

void InvokableCallList::AddPersistentInvokableCall(ScriptRef<BaseInvokableCall> call)
{
    m_State->persistent.push_back(std::move(call));
    m_State->executionDirty = true;
}

void InvokableCallList::AddListener(ScriptRef<BaseInvokableCall> call)
{
    m_State->runtime.push_back(std::move(call));
    m_State->executionDirty = true;
}

void InvokableCallList::RemoveListener(const void* target, const void* method)
{
    // Find raises for a call without a delegate; the list is left as it was then.
    std::vector<ScriptRef<BaseInvokableCall>>& runtime = m_State->runtime;
    std::vector<bool> matches(runtime.size());
    for (size_t i = 0; i < runtime.size(); ++i)
        matches[i] = runtime[i]->Find(target, method);
    size_t index = 0;
    std::erase_if(runtime, [&](const ScriptRef<BaseInvokableCall>&) { return matches[index++]; });
    m_State->executionDirty = true;
}

void InvokableCallList::Clear()
{
    m_State->runtime.clear();
    m_State->executionDirty = true;
}

void InvokableCallList::ClearPersistent()
{
    m_State->persistent.clear();
    m_State->executionDirty = true;
}

void InvokableCallList::Rebuild(State& state)
{
    if (state.walkers > 0)
        std::move(state.execution.begin(), state.execution.end(), std::back_inserter(state.retired));
    state.execution.clear();
    state.execution.insert(state.execution.end(), state.persistent.begin(), state.persistent.end());
    state.execution.insert(state.execution.end(), state.runtime.begin(), state.runtime.end());
    state.direct.clear();
    state.direct.reserve(state.execution.size());
    state.onlyRuntimeMethods = true;
    for (const ScriptRef<BaseInvokableCall>& call : state.execution)
    {
        DirectCall& direct = state.direct.emplace_back(call->DirectForm());
        const bool runtimeMethod = direct.code == nullptr && direct.method != nullptr;
        state.onlyRuntimeMethods = state.onlyRuntimeMethods && runtimeMethod;
        // A direct call of a target that is no engine object is always made: its slot is one
        // that never empties, so the walk reads a slot without testing for one.
        if ((runtimeMethod || direct.code != nullptr) && direct.engineSlot == nullptr)
            direct.engineSlot = &s_AlwaysAlive;
    }
    state.executionDirty = false;
    ++state.rebuilds;
}

void InvokableCallList::Invoke(const ObjectArray& args)
{
    State& state = *m_State;
    if (state.executionDirty)
        Rebuild(state);
    // From here on only the state is touched: the list may be gone before the walk ends.
    struct Walk
    {
        explicit Walk(State& state) : state(state) { ++state.walkers; }
        ~Walk()
        {
            if (--state.walkers == 0 && (state.orphaned || !state.retired.empty())) [[unlikely]]
                End(state);
        }
        // The last walk's part of the list's end, or of a nested rebuild's.
        [[gnu::noinline]] static void End(State& state)
        {
            if (state.orphaned)
                delete &state;
            else
                state.retired.clear();
        }
        State& state;
    } walk(state);
    // A runtime method's frame is recorded here as its own call would record it, at the depth
    // the walk started at: every call returns with the frames it found (scopes pop them, also
    // when a listener throws), so the depth need not be read again for each listener.
    ScriptFrames::ThreadRecord& frames = ScriptFrames::Current();
    const int depth = frames.depth;
    // Frames deeper than the record holds are counted but not kept.
    ScriptFrameRecord* const frame =
        depth >= 0 && depth < ScriptFrames::kMaxRecordedFrames ? &frames.frames[depth] : nullptr;
    struct FrameDepth
    {
        ~FrameDepth() { frames.depth = depth; }
        ScriptFrames::ThreadRecord& frames;
        int depth;
    } restore{frames, depth};
    // By index, with the length read again whenever a call rebuilt the list: a nested
    // invocation may rebuild it (and both of its vectors), so nothing read from an entry is used
    // after its call. (The direct forms stand beside the execution list, one for each entry:
    // their count is the list's length.)
    const DirectCall* entries = state.direct.data();
    size_t count = state.direct.size();
    uint64_t built = state.rebuilds;
    size_t i = 0;
    // A list of runtime methods only (the common case) keeps the depth raised through the
    // whole walk, and its record's entry holds no source position: only this walk writes
    // the record at that depth meanwhile, since every call above it runs one frame higher.
    // A rebuild that brings other calls hands the rest of the walk to the loop below.
    ScriptFrameRecord spare;
    ScriptFrameRecord* const methodFrame = frame != nullptr ? frame : &spare;
    if (state.onlyRuntimeMethods)
    {
        methodFrame->source = nullptr;
        frames.depth = depth + 1;
        const DirectCall* entry = entries;
        const DirectCall* end = entries + count;
        for (; entry != end; ++entry)
        {
            // The listener of a destroyed engine object is skipped.
            if (entry->engineSlot->load(std::memory_order_acquire) == nullptr)
                continue;
            auto* runtimeMethod = static_cast<MonoMethod*>(const_cast<void*>(entry->method));
            methodFrame->method = runtimeMethod;
            const MonoMethodInvoker invoker = runtimeMethod->invoker;
            if (invoker == nullptr) [[unlikely]]
                DelegateDetail::RaiseMissingCode(runtimeMethod);
            invoker(runtimeMethod, static_cast<MonoObject*>(entry->target), nullptr);
            if (state.rebuilds != built) [[unlikely]]
            {
                const size_t next = static_cast<size_t>(entry - entries) + 1;
                entries = state.direct.data();
                count = state.direct.size();
                built = state.rebuilds;
                if (next >= count)
                    return;
                if (!state.onlyRuntimeMethods)
                {
                    i = next;
                    break;
                }
                entry = entries + next - 1;
                end = entries + count;
            }
        }
        if (entry == end)
            return;
    }
    // Between two runtime methods the depth stays raised: each call returns with the depth it
    // found, and nothing else runs between them. Native code and the calls' own Invoke record
    // frames themselves, so the depth is lowered before them.
    bool raised = frames.depth != depth;
    const auto lower = [&]
    {
        if (raised)
        {
            frames.depth = depth;
            raised = false;
        }
    };
    for (; i < count; ++i)
    {
        const DirectCall& entry = entries[i];
        const auto code = entry.code;
        const void* const method = entry.method;
        if (code == nullptr && method != nullptr) [[likely]]
        {
            // The listener of a destroyed engine object is skipped.
            if (entry.engineSlot->load(std::memory_order_acquire) == nullptr)
                continue;
            auto* runtimeMethod = static_cast<MonoMethod*>(const_cast<void*>(method));
            *methodFrame = {runtimeMethod, nullptr};
            if (!raised)
            {
                frames.depth = depth + 1;
                raised = true;
            }
            const MonoMethodInvoker invoker = runtimeMethod->invoker;
            if (invoker == nullptr) [[unlikely]]
                DelegateDetail::RaiseMissingCode(runtimeMethod);
            invoker(runtimeMethod, static_cast<MonoObject*>(entry.target), nullptr);
        }
        else if (code != nullptr)
        {
            if (entry.engineSlot->load(std::memory_order_acquire) == nullptr)
                continue;
            lower();
            code(entry.target, method);
        }
        else
        {
            lower();
            state.execution[i]->Invoke(args);
        }
        if (state.rebuilds != built) [[unlikely]]
        {
            entries = state.direct.data();
            count = state.direct.size();
            built = state.rebuilds;
        }
    }
}
} // namespace OrvaneEngine::Events

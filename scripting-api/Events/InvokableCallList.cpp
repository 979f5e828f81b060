#include "scripting-api/Events/InvokableCallList.h"

#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include <algorithm>
#include <iterator>

namespace OrvaneEngine::Events
{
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
    for (const ScriptRef<BaseInvokableCall>& call : state.execution)
        state.direct.push_back(call->DirectForm());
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
            if (--state.walkers > 0)
                return;
            if (state.orphaned)
                delete &state;
            else if (!state.retired.empty())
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
    // Between two runtime methods the depth stays raised: each call returns with the depth it
    // found, and nothing else runs between them. Native code and the calls' own Invoke record
    // frames themselves, so the depth is lowered before them.
    const DirectCall* entries = state.direct.data();
    size_t count = state.direct.size();
    uint64_t built = state.rebuilds;
    bool raised = false;
    const auto lower = [&]
    {
        if (raised)
        {
            frames.depth = depth;
            raised = false;
        }
    };
    for (size_t i = 0; i < count; ++i)
    {
        const DirectCall& entry = entries[i];
        const auto code = entry.code;
        const void* const method = entry.method;
        // The listener of a destroyed engine object is skipped.
        const std::atomic<void*>* const slot = entry.engineSlot;
        if (code == nullptr && method != nullptr) [[likely]]
        {
            if (slot != nullptr && slot->load(std::memory_order_acquire) == nullptr)
                continue;
            auto* runtimeMethod = static_cast<MonoMethod*>(const_cast<void*>(method));
            if (frame != nullptr)
                *frame = {runtimeMethod, nullptr};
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
            if (slot != nullptr && slot->load(std::memory_order_acquire) == nullptr)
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

#include "scripting-api/Events/InvokableCallList.h"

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
    state.executionDirty = false;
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
    // By index, reading the length each step: a nested invocation may rebuild the list.
    for (size_t i = 0; i < state.execution.size(); ++i)
        state.execution[i]->Invoke(args);
}
} // namespace OrvaneEngine::Events

#include "scripting-api/Events/InvokableCallList.h"

#include <algorithm>
#include <iterator>

namespace OrvaneEngine::Events
{
void InvokableCallList::AddPersistentInvokableCall(ScriptRef<BaseInvokableCall> call)
{
    m_PersistentInvokables.push_back(std::move(call));
    MarkDirty();
}

void InvokableCallList::AddListener(ScriptRef<BaseInvokableCall> call)
{
    m_RuntimeInvokables.push_back(std::move(call));
    MarkDirty();
}

void InvokableCallList::RemoveListener(const void* target, const void* method)
{
    // Find raises for a call without a delegate; the list is left as it was then.
    std::vector<bool> matches(m_RuntimeInvokables.size());
    for (size_t i = 0; i < m_RuntimeInvokables.size(); ++i)
        matches[i] = m_RuntimeInvokables[i]->Find(target, method);
    size_t index = 0;
    std::erase_if(m_RuntimeInvokables, [&](const ScriptRef<BaseInvokableCall>&) { return matches[index++]; });
    MarkDirty();
}

void InvokableCallList::Clear()
{
    m_RuntimeInvokables.clear();
    MarkDirty();
}

void InvokableCallList::ClearPersistent()
{
    m_PersistentInvokables.clear();
    MarkDirty();
}

void InvokableCallList::RebuildExecutionList()
{
    if (m_WalkDepth > 0)
        std::move(m_ExecutionList.begin(), m_ExecutionList.end(), std::back_inserter(m_Retired));
    m_ExecutionList.clear();
    m_ExecutionList.insert(m_ExecutionList.end(), m_PersistentInvokables.begin(), m_PersistentInvokables.end());
    m_ExecutionList.insert(m_ExecutionList.end(), m_RuntimeInvokables.begin(), m_RuntimeInvokables.end());
    m_ExecutionListDirty = false;
}

void InvokableCallList::Invoke(const ObjectArray& args)
{
    if (m_ExecutionListDirty)
        RebuildExecutionList();
    struct Walk
    {
        explicit Walk(InvokableCallList& list) : list(list) { ++list.m_WalkDepth; }
        ~Walk()
        {
            if (--list.m_WalkDepth == 0 && !list.m_Retired.empty())
                list.m_Retired.clear();
        }
        InvokableCallList& list;
    } walk(*this);
    // By index, reading the length each step: a nested invocation may rebuild the list.
    for (size_t i = 0; i < m_ExecutionList.size(); ++i)
        m_ExecutionList[i]->Invoke(args);
}
} // namespace OrvaneEngine::Events

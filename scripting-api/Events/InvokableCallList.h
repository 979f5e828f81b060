#pragma once
// The listener store of one event: the calls built from its persistent listeners, the calls
// added at run time, and the execution list an invocation walks, the two concatenated. The
// execution list is rebuilt only after a change, so an unchanged list invokes without
// allocating.
#include "scripting-api/Events/InvokableCall.h"

#include <vector>

namespace OrvaneEngine::Events
{
class InvokableCallList
{
public:
    // Persistent plus run-time calls; the execution list is not counted.
    int Count() const { return static_cast<int>(m_PersistentInvokables.size() + m_RuntimeInvokables.size()); }

    void AddPersistentInvokableCall(ScriptRef<BaseInvokableCall> call);
    void AddListener(ScriptRef<BaseInvokableCall> call);
    // Every run-time call made for that target and method; the persistent calls stay.
    void RemoveListener(const void* target, const void* method);
    // The run-time calls only.
    void Clear();
    void ClearPersistent();

    // Persistent calls first, then run-time ones, each with the same array. A call added during
    // the walk is not reached by it; one removed during the walk still is, when it comes later.
    // What a listener throws ends the walk and passes to the caller.
    void Invoke(const ObjectArray& args);

private:
    void MarkDirty() { m_ExecutionListDirty = true; }
    void RebuildExecutionList();

    std::vector<ScriptRef<BaseInvokableCall>> m_PersistentInvokables;
    std::vector<ScriptRef<BaseInvokableCall>> m_RuntimeInvokables;
    std::vector<ScriptRef<BaseInvokableCall>> m_ExecutionList;
    bool m_ExecutionListDirty = true;
    // While a walk runs, the calls a nested rebuild drops are kept here, so that the call being
    // run is never freed under it; released when the outermost walk ends.
    int m_WalkDepth = 0;
    std::vector<ScriptRef<BaseInvokableCall>> m_Retired;
};
} // namespace OrvaneEngine::Events

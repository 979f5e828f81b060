#pragma once
// The listener store of one event: the calls built from its persistent listeners, the calls
// added at run time, and the execution list an invocation walks, the two concatenated. The
// execution list is rebuilt only after a change, so an unchanged list invokes without
// allocating.
#include "scripting-api/Events/InvokableCall.h"

#include <cstdint>
#include <vector>

namespace OrvaneEngine::Events
{
class InvokableCallList
{
public:
    InvokableCallList();
    ~InvokableCallList();
    InvokableCallList(const InvokableCallList&) = delete;
    InvokableCallList& operator=(const InvokableCallList&) = delete;

    // Persistent plus run-time calls; the execution list is not counted.
    int Count() const { return static_cast<int>(m_State->persistent.size() + m_State->runtime.size()); }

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

    // An argument array that lives as long as a walk over this list does, for the event that
    // owns the list: a listener may drop the last reference to the event mid-walk.
    ObjectArray& Arguments() { return m_State->arguments; }

private:
    // Held apart from the list so that a walk outlives the list's owner without counting it:
    // events are used from the main thread only, and a counted reference per invocation would
    // cost more than the walk over a few listeners.
    struct State
    {
        std::vector<ScriptRef<BaseInvokableCall>> persistent;
        std::vector<ScriptRef<BaseInvokableCall>> runtime;
        std::vector<ScriptRef<BaseInvokableCall>> execution;
        // Each execution entry as the walk makes it itself (DirectForm), taken when the list
        // is rebuilt: the calls never change their delegates.
        std::vector<DirectCall> direct;
        bool executionDirty = true;
        // Every direct form is a runtime method's own call without arguments (the walk's
        // common case, which then needs no test of the kind per entry).
        bool onlyRuntimeMethods = true;
        // Counts the rebuilds: a walk reads the list again only after one of its calls made one.
        uint64_t rebuilds = 0;
        ObjectArray arguments;
        // Walks under way; the state is freed by the last of them once the list is gone.
        int walkers = 0;
        bool orphaned = false;
        // While a walk runs, the calls a nested rebuild drops are kept, so that the call being
        // run is never freed under it; released when the outermost walk ends.
        std::vector<ScriptRef<BaseInvokableCall>> retired;
    };
    static void Rebuild(State& state);

    State* m_State;
};
} // namespace OrvaneEngine::Events

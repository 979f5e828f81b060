// A finite-state machine over states of an owner type. The machine does not own its states:
// it holds them weakly, so a state that was destroyed counts as absent.
#pragma once

#include "game/Global/LogModule.h"

#include <cstdint>
#include <memory>

// State ids; 0 is unset. Owners number their states from 1.
enum class FSMStateId : int32_t
{
    Unset = 0
};

// Equality and hash of state ids for maps keyed by them.
struct FsmStateEnumComparer
{
    bool Equals(FSMStateId a, FSMStateId b) const { return a == b; }
    int32_t GetHashCode(FSMStateId id) const { return static_cast<int32_t>(id); }
    bool operator()(FSMStateId a, FSMStateId b) const { return Equals(a, b); }
    static const FsmStateEnumComparer& Instance()
    {
        static const FsmStateEnumComparer shared;
        return shared;
    }
};

template<class T>
class FSMState
{
public:
    virtual ~FSMState() = default;
    virtual void OnExit(T& owner) {}
    virtual void OnUpdate(T& owner) {}
    // On every entry; a state without an id is an error.
    virtual void Enter(T& owner)
    {
        if (stateId == FSMStateId::Unset)
            LogModule::Error("a state without a state id was entered");
    }
    virtual void OnFirstEnter(T& owner) {}

    bool initialised = false;
    FSMStateId stateId = FSMStateId::Unset;
};

template<class T>
class FSMSystem
{
public:
    using State = FSMState<T>;

    void Configure(T& owner, const std::shared_ptr<State>& initial)
    {
        m_Owner = &owner;
        m_Initial = initial;
    }
    void Update()
    {
        if (!GetCurrentState())
        {
            if (const std::shared_ptr<State> initial = m_Initial.lock())
            {
                m_Current = initial;
                FirstEntry(*initial);
                initial->Enter(*m_Owner);
            }
        }
        if (const std::shared_ptr<State> current = GetCurrentState())
            current->OnUpdate(*m_Owner);
    }
    void ChangeState(const std::shared_ptr<State>& next, bool skipEnter)
    {
        m_Previous = m_Current;
        if (const std::shared_ptr<State> old = GetCurrentState())
            old->OnExit(*m_Owner);
        m_Current = next;
        if (!next)
            return;
        FirstEntry(*next);
        if (!skipEnter)
            next->Enter(*m_Owner);
    }
    void RevertToPreviousState()
    {
        if (const std::shared_ptr<State> previous = GetPreviousState())
            ChangeState(previous, false);
    }
    std::shared_ptr<State> GetCurrentState() const { return m_Current.lock(); }
    std::shared_ptr<State> GetPreviousState() const { return m_Previous.lock(); }
    FSMStateId GetCurrentStateId() const
    {
        const std::shared_ptr<State> current = GetCurrentState();
        return current ? current->stateId : FSMStateId::Unset;
    }

private:
    void FirstEntry(State& state)
    {
        if (state.initialised)
            return;
        state.initialised = true;
        state.OnFirstEnter(*m_Owner);
    }

    T* m_Owner = nullptr;
    std::weak_ptr<State> m_Current;
    std::weak_ptr<State> m_Previous;
    std::weak_ptr<State> m_Initial;
};

#pragma once
// The dispatcher of state machine behaviours: given a state (or sub-state machine) key and a
// message, it finds the behaviours its sender attached to that key and calls the matching
// script callback on each, in order. The state machine step asks it whether the animator is
// still alive after a callback; tests of the step put a recorder in its place.
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MonoBehaviour;
class Object;
class Playable;
struct StateKey;
struct StateRange;
struct StateMachineBehaviourVectorDescription;

using StateMachineBehaviourVector = dynamic_array<PPtr<MonoBehaviour>>;

// What owns the behaviours a player calls: the controller playable.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsInitialized() const = 0;
    virtual bool HasStateMachineBehaviour() const = 0;
    virtual const StateMachineBehaviourVector& GetStateMachineBehaviours() const = 0;
    // Null without a controller.
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// The method-cache slots of the seven callbacks, in message order.
enum : int
{
    kMethodOnStateEnter = 21,
    kMethodOnStateExit = 22,
    kMethodOnStateUpdate = 23,
    kMethodOnStateMove = 24,
    kMethodOnStateIK = 25,
    kMethodOnStateMachineEnter = 26,
    kMethodOnStateMachineExit = 27,
};

// Registers the seven callbacks with the script cache (before any behaviour class is cached);
// a callback may take the controller playable as one more parameter.
void RegisterStateMachineBehaviourMethods();

class StateMachineBehaviourPlayer
{
public:
    // No sender: nothing to call (the step's tests record instead).
    StateMachineBehaviourPlayer() = default;
    explicit StateMachineBehaviourPlayer(IStateMachineBehaviourSender* sender) : m_Sender(sender) {}
    virtual ~StateMachineBehaviourPlayer() = default;
    StateMachineBehaviourPlayer(const StateMachineBehaviourPlayer&) = delete;
    StateMachineBehaviourPlayer& operator=(const StateMachineBehaviourPlayer&) = delete;

    // The animator the callbacks receive and the playable a four-parameter callback receives.
    void Bind(Object* owner, Playable* playable)
    {
        m_Owner = owner;
        m_Playable = playable;
    }
    Object* GetOwner() const { return m_Owner; }

    // False once a callback de-initialised the sender; every step ends at once then.
    virtual bool IsSenderEnabled() const;
    // The sender has state machine behaviours to call.
    virtual bool HasStateMachineBehaviour() const;
    // A sub-state machine's enter (32) or exit (64) message; true when a callback ran cleanly.
    virtual bool FireStateMachineBehaviour(uint32_t message, uint32_t fullPathID, int32_t layerIndex);
    // A state's message (1 enter, 2 exit, 4 update, 8 move, 16 IK) with the state's record.
    bool FireStateBehaviour(AnimatorStateInfo& info, int32_t layerIndex, uint32_t message);

    StateRange FindStateBehavioursRange(const StateKey& key) const;

private:
    // info: a state message's record (the layer follows it); null: a state machine message, whose
    // only argument after the animator is value (the path hash).
    bool FireBehaviour(const StateKey& key, const AnimatorStateInfo* info, int32_t value, uint32_t message);

    Object* m_Owner = nullptr;
    Playable* m_Playable = nullptr;
    IStateMachineBehaviourSender* m_Sender = nullptr;
};

#pragma once
// What a state machine step needs of the animator that drives it: whether the animator is still
// alive after a behaviour callback, whether it has behaviours at all, and the callback itself.
// The controller playable implements it; tests record the calls.
#include <cstdint>

class StateMachineBehaviourPlayer
{
public:
    virtual ~StateMachineBehaviourPlayer() = default;
    // False once a callback de-initialised the animator; every step ends at once then.
    virtual bool IsSenderEnabled() const = 0;
    // The sender has state machine behaviours to call.
    virtual bool HasStateMachineBehaviour() const = 0;
    virtual void FireStateMachineBehaviour(uint32_t message, uint32_t fullPathID, int32_t layerIndex) = 0;
};

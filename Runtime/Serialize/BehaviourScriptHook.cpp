#include "Runtime/Serialize/BehaviourScriptHook.h"

#include <atomic>

namespace
{
std::atomic<BehaviourScriptInstanceIDFunction> gBehaviourScriptInstanceIDHook{nullptr};
}

BehaviourScriptInstanceIDFunction SetBehaviourScriptInstanceIDHook(BehaviourScriptInstanceIDFunction hook)
{
    return gBehaviourScriptInstanceIDHook.exchange(hook);
}

int GetBehaviourScriptInstanceID(Object& behaviour)
{
    BehaviourScriptInstanceIDFunction hook = gBehaviourScriptInstanceIDHook.load();
    return hook != nullptr ? hook(behaviour) : 0;
}

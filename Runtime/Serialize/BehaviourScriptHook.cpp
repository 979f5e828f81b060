#include "Runtime/Serialize/BehaviourScriptHook.h"

#include <atomic>

namespace
{
std::atomic<BehaviourScriptInstanceIDFunction> gBehaviourScriptInstanceIDHook{nullptr};
}

void SetBehaviourScriptInstanceIDHook(BehaviourScriptInstanceIDFunction hook)
{
    gBehaviourScriptInstanceIDHook.store(hook);
}

int GetBehaviourScriptInstanceID(Object& behaviour)
{
    BehaviourScriptInstanceIDFunction hook = gBehaviourScriptInstanceIDHook.load();
    return hook != nullptr ? hook(behaviour) : 0;
}

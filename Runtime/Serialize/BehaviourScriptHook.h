#pragma once
// Which script a script component runs (the instance ID of its MonoScript) is the
// behaviours' knowledge. Loading needs it in two places: the awake order of behaviours by
// their scripts' execution order, and the script's name in a layout-mismatch report. The
// behaviours register the lookup; until then every behaviour has no script (ID 0).
class Object;

using BehaviourScriptInstanceIDFunction = int (*)(Object& behaviour);
// Returns the hook it replaces (tests put it back).
BehaviourScriptInstanceIDFunction SetBehaviourScriptInstanceIDHook(BehaviourScriptInstanceIDFunction hook);
int GetBehaviourScriptInstanceID(Object& behaviour);

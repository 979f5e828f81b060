#pragma once
// Script calls of a behaviour's method by name after a delay, once or repeatedly. Each is a
// delayed call on the behaviour holding a copy of the name; nothing else keeps a list.
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class Object;

// Raises the script exception for a repeat rate that is not 0 and not above 0.00001.
void InvokeDelayed(MonoBehaviour& behaviour, ScriptingStringPtr methodName, float time, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour, ScriptingStringPtr methodName);
void CancelInvoke(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, ScriptingStringPtr methodName);
bool IsInvoking(MonoBehaviour& behaviour);

void ForwardInvokeDelayed(Object* object, void* methodName);
void ForwardInvokeDelayedCleanup(void* methodName);
bool ShouldCancelInvoke(void* userData, void* key);

#pragma once
// The native halves of the script calls that work on engine objects as a whole: messages by
// method name to the script components of a game object, its parents or its subtree;
// destruction and unloading; scriptable objects (script instances without a game object);
// and finding every loaded object of a managed type.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>

class Object;
namespace Orvane
{
class GameObject;
}

namespace Scripting
{
// True when at least one script component received the message. An inactive game object
// receives nothing; a handler that destroys the game object ends the send.
bool SendScriptingMessage(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
// The game object, then each ancestor (inactive ones receive nothing, the walk goes on).
bool SendScriptingMessageUpwards(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
// The game object and its whole subtree.
bool BroadcastScriptingMessage(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
// The options argument is accepted and not used.
bool SendScriptingMessage(Orvane::GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr argument,
                          int options);
bool SendScriptingMessageUpwards(Orvane::GameObject& gameObject, const std::string& methodName,
                                 ScriptingObjectPtr argument, int options);
bool BroadcastScriptingMessage(Orvane::GameObject& gameObject, const std::string& methodName,
                               ScriptingObjectPtr argument, int options);

// With delay 0 or less the object's behaviours (a game object's and its direct children's) stop
// at once; the destruction itself is queued.
void DestroyObjectFromScripting(PPtr<Object> object, float delay);
// The component dependency checks of the engine's destroy apply; the flag has no effect.
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
void DisableBehaviours(Orvane::GameObject* gameObject);
void UnloadAssetFromScripting(Object* object);

// The script instance of a new scriptable object, or null (logged).
ScriptingObjectPtr CreateScriptableObject(const std::string& className);
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr type, bool applyDefaultReferences);
// Gives a script-created scriptable-object instance its native half (with a warning).
void CreateEngineScriptableObject(ScriptingObjectPtr object);

enum FindMode : int
{
    FindIncludingAssets = 0,
    FindActiveSceneObjects = 1,
    FindAll = 2,
};
// A new array of the wrappers of every loaded object of the type, filtered by the mode; null
// (logged) for a type that is not an engine object type.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type, FindMode mode);
} // namespace Scripting

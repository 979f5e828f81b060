#pragma once
// Creating game objects, adding components with the add checks, and destroying objects
// and hierarchies: the operations the object model calls back into.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <string>

namespace Orvane
{
class GameObject;
class Component;
} // namespace Orvane

// Produces a game object under the "BaseObject" label, names and activates it, then adds
// the listed components (class names, ending with null) in order.
Orvane::GameObject& CreateGameObject(const std::string& name, const char* componentClassName, ...);
// The same without activating it.
Orvane::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                                  const char* componentClassName, ...);

// Null with the reason in error (when given) after the add checks refuse.
Orvane::Component* AddComponent(Orvane::GameObject& gameObject, const char* className, std::string* error = nullptr);
Orvane::Component* AddComponent(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                std::string* error = nullptr);
// Produces the component and adds it without the checks.
Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID,
                                         ScriptingClassPtr scriptClass, std::string* error = nullptr);
// The classes that may not share a game object with classID (none among the classes here).
void FindConflictingComponents(ClassIDType classID, dynamic_array<ClassIDType>& out);

// Destroys an object: a game object with its components and the whole hierarchy below it;
// a component after removing it from its game object. Immediate destruction is refused
// while it is disabled.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);

// Sends an engine message to the components of every game object that is active in the
// hierarchy. A game object destroyed by a receiver during the walk is skipped; game objects
// created during the walk do not receive the message.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);

#pragma once
// Creating game objects, adding components under the component rules, destroying objects and
// hierarchies, and the small game-object queries the scripting API and the engine use.
//
// Adding runs in two phases: CollectComponentsWithoutAdding checks every rule and plans the
// components to create (required ones first) without touching the game object; only a valid
// plan is created, so a refused request leaves the game object as it was.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstdarg>
#include <string>

namespace Orvane
{
class GameObject;
class Component;
} // namespace Orvane
class MonoScript;
class Camera;
class AABB;
struct ICallString;
struct BatchDelete;

// One planned component: a native class (script class null) or a script behaviour.
struct AddComponentData
{
    ClassIDType classID;
    ScriptingClassPtr scriptClass;
};

// ---- Creating game objects ----

// An active game object with the listed components (class names, ending with null).
Orvane::GameObject& CreateGameObject(const std::string& name, const char* componentClassName, ...);
// The same with hide flags set first; activated only when asked.
Orvane::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                                  const char* componentClassName, ...);
// Reset, name, awaken as created from code, then activate (or not).
void ActivateGameObject(Orvane::GameObject& gameObject, const std::string& name);
void SetNameAndResetGameObject(Orvane::GameObject& gameObject, const std::string& name);
// Adds components by name from a null-terminated list; failures are logged.
void AddComponentsFromVAList(Orvane::GameObject& gameObject, const char* firstClassName, va_list rest);
void AddComponents(Orvane::GameObject& gameObject, const char* firstClassName, ...);

// ---- Adding components ----

// The requested component (created last, after what it requires), or null with the reason in
// error (when given). Nothing is logged.
Orvane::Component* AddComponent(Orvane::GameObject& gameObject, const char* className, std::string* error = nullptr);
Orvane::Component* AddComponent(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                std::string* error = nullptr);
// Plans the components one request creates; false (game object unchanged) on refusal.
bool CollectComponentsWithoutAdding(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                    dynamic_array<AddComponentData>& addList,
                                    dynamic_array<AddComponentData>& pendingList, std::string* error);
// Creates one component without the rules. Without a script, a script class's runtime script
// is looked up.
Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID,
                                         ScriptingClassPtr scriptClass, std::string* error = nullptr);
Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID,
                                         ScriptingClassPtr scriptClass, MonoScript* script, std::string* error);

// ---- Destroying ----

// Destroys an object now: a component after the dependency check (skipped when forced), a
// game object with its whole hierarchy, or a plain asset. Refusals are logged.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
// Whether the component may be removed, replacementClassID naming the class that would take
// its place (-1 for none). On success error is set to "".
bool CanReplaceComponent(Orvane::Component& component, ClassIDType replacementClassID, std::string* error);
void DestroyGameObjectHierarchy(Orvane::GameObject& gameObject);
void PreDestroyRecursive(Orvane::GameObject& gameObject, unsigned long* count);
void DestroyGameObjectRecursive(Orvane::GameObject& gameObject, BatchDelete& batch);
void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch);

// ---- Queries ----

// Sends an engine message to the components of every game object that is active in the
// hierarchy. A game object destroyed by a receiver during the walk is skipped; game objects
// created during the walk do not receive the message.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);
Orvane::GameObject* FindGameObjectWithTag(unsigned tag);
Camera* FindMainCamera();
void SmartResetObject(Object& object);
Orvane::Component* GetComponentWithScript(Orvane::GameObject& gameObject, ClassIDType classID, MonoScript* script);
void GetComponentsInChildren(const Orvane::GameObject& gameObject, bool includeInactive, ClassIDType classID,
                             dynamic_array<Orvane::Component*>& out);
template<bool kCheckActive>
void GetComponentsInChildrenImpl(Orvane::GameObject& gameObject, ClassIDType classID,
                                 dynamic_array<Orvane::Component*>& out);
Orvane::Component* FindAncestorComponentExactTypeImpl(Orvane::GameObject& gameObject, ClassIDType classID);
// Raises the script exceptions for a null or undefined tag name.
int ExtractTagThrowing(ICallString& name);
std::string GetSceneHierarchyPath(Object* object);
std::string GetSceneHierarchyPathDescriptive(Object* object);
std::string OrvaneObjectToString(Object* object);
// The bounds of the game object's renderer in world space, or in the game object's own space.
// False with a zero box when it has no renderer or the renderer's bounds are empty.
bool CalculateWorldAABB(Orvane::GameObject& gameObject, AABB& out);
bool CalculateLocalAABB(Orvane::GameObject& gameObject, AABB& out);

// ---- Primitives ----

enum PrimitiveType : int
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};
Orvane::GameObject* CreatePrimitive(int type);
Orvane::GameObject* CreatePrimitive(const std::string& name, int type);

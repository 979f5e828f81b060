#pragma once
// The rules on which components a game object may carry: the classes a component requires
// (added before it), the classes it conflicts with (refused) and the classes of which one game
// object may carry more than one. The tables are built on the first query from the class
// hierarchy registered then, and built again when the hierarchy changes.
#include "Runtime/BaseClasses/BaseObject.h"

#include <set>
#include <string>

namespace Orvane
{
class GameObject;
class Component;
} // namespace Orvane

using ComponentClassSet = std::set<ClassIDType>;

namespace ComponentRequirements
{
void StaticInitialize();
// Frees the tables and clears the built flag: a later query builds them again.
void StaticDestroy();
} // namespace ComponentRequirements

void InitComponentRequirements();
const ComponentClassSet& FindRequiredComponentsForComponent(ClassIDType classID);
const ComponentClassSet& FindConflictingComponents(ClassIDType classID);
bool DoesComponentAllowMultipleInclusion(ClassIDType classID);

// False when the game object already has a component derived from the class and the class
// allows one only, or when an existing component conflicts with it.
bool CanAddComponent(Orvane::GameObject& gameObject, ClassIDType classID);
// True for a non-abstract class; for an abstract one, false with the message naming the
// classes to add instead.
bool CheckForAbstractClass(Orvane::GameObject& gameObject, ClassIDType classID, std::string* error);
// Whether the script class may be added under its DisallowMultipleComponent rule; on refusal
// the disallowing class and the existing behaviour's class are set.
bool CanAddScript(Orvane::GameObject& gameObject, ScriptingClassPtr scriptClass, ScriptingClassPtr& disallowingClass,
                  ScriptingClassPtr& existingClass);
// The component's scripting class (its script class for a script behaviour) equals or derives
// from the class; false for a null class.
bool IsComponentSubclassOfMonoClass(const Orvane::Component& component, ScriptingClassPtr klass);
// The scripting class the script manager maps the engine class to; null without one.
ScriptingClassPtr ScriptingClassForClassID(ClassIDType classID);

#pragma once
// The one native search behind every script call that asks a game object for components by
// type: the first or all, on the object itself, in its children or in its parents, returned
// as managed wrappers in an array or filled into a list the script passes in. The type may
// stand for an engine component class, a script class or an interface.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>

namespace Orvane
{
class GameObject;
}

struct ScriptingGetComponentsArgs
{
    Orvane::GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr;       // the managed type object searched for
    ScriptingObjectPtr resultList = nullptr; // a managed generic list to fill, or null for an array
    bool recursive = false;
    bool single = false;
    bool includeInactive = false;
    int32_t direction = 0; // 0 into the children, 1 up through the parents, others find nothing
    bool useSearchTypeAsArrayReturnType = false;
};

struct CompareParameters
{
    enum Method : int
    {
        kDerivedClassID = 0,
        kExactClassID = 1,
        kScriptClass = 2,
        kInterface = 3,
    };
    int method = kDerivedClassID;
    int classID = 0;                   // methods 0 and 1
    ScriptingClassPtr klass = nullptr; // methods 2 and 3
};

// Raises the argument exception "Type cannot be null." for a null type. A single request
// answers the match's wrapper or null; otherwise a new array, or null after filling the list.
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args);
// The first component of a type on the game object itself; engine classes without a request
// and without allocating.
ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(Orvane::GameObject* gameObject,
                                                                      ScriptingObjectPtr type);
void DetermineSearchMethod(ScriptingObjectPtr type, CompareParameters* out);

namespace Scripting
{
// The component of a class given by name: an engine component class, a loaded script's class
// or a script component's full class name; null when none matches.
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Orvane::GameObject& gameObject,
                                                              const std::string& className);
} // namespace Scripting

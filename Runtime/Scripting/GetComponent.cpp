/*
 * Finds components on a game object, its children or its parents and answers with their managed
 * objects. A request's managed type is first turned into one of four compare methods, which
 * together with the single flag and the direction picks a template instantiation, so the loops
 * carry no run-time choice of method. The search collects native component pointers, and wrappers
 * are made once it has ended. A fast path asks the game object directly for engine classes and
 * falls back to the general request for other types. The lookup by class name is separate and
 * walks the component list itself.
 */
#include "Runtime/Scripting/GetComponent.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
using ComponentResults = dynamic_array<Orvane::Component*>;

// The engine-class word of a managed class: class ID << 2, bit 1 sealed, bit 0 set; 0 and the
// top four values mean no engine class.
bool EngineClassInformation(ScriptingClassPtr klass, int& classID, bool& sealed)
{
    // For class ID 4, sealed, the word is 4 << 2 | 2 | 1 = 19; then 19 >> 2 gives 4 back and 19 &
    // 2 is non-zero.
    const uint32_t word = static_cast<uint32_t>(scripting_class_get_orvaneclassinformation(klass));
    if (word == 0 || word >= 0xFFFFFFFCu)
        return false;
    classID = static_cast<int>(word >> 2);
    sealed = (word & 2u) != 0;
    return true;
}

// The cast is unchecked, so callers compare the class ID with kClassMonoBehaviour first. Answers
// null for a script component that has no managed instance, which the callers treat as no match.
ScriptingClassPtr ScriptClassOf(Orvane::Component* component)
{
    ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(component)->GetInstance();
    return instance != nullptr ? scripting_object_get_class(instance) : nullptr;
}

// The two class ID methods decide from the pair alone and don't touch the component. The script
// method rejects engine components early, while the interface method also tests them, through the
// managed class registered for their ID.
template<int kMethod>
bool ComponentMatches(const Orvane::GameObject::ComponentPair& pair, const CompareParameters& compare)
{
    if constexpr (kMethod == CompareParameters::kDerivedClassID)
        return Object::IsDerivedFromClassID(pair.classID, compare.classID);
    else if constexpr (kMethod == CompareParameters::kExactClassID)
        return pair.classID == compare.classID;
    else if constexpr (kMethod == CompareParameters::kScriptClass)
    {
        if (pair.classID != kClassMonoBehaviour)
            return false;
        ScriptingClassPtr klass = ScriptClassOf(pair.GetComponentPtr());
        return klass != nullptr && scripting_class_has_parent(klass, compare.klass);
    }
    else
    {
        ScriptingClassPtr klass = pair.classID == kClassMonoBehaviour ? ScriptClassOf(pair.GetComponentPtr())
                                                                      : Scripting::ClassIDToScriptingType(pair.classID);
        return klass != nullptr && scripting_class_is_subclass_of(klass, compare.klass);
    }
}

constexpr size_t kFirstResultsCapacity = 10;

void AppendComponentResult(ComponentResults& results, Orvane::Component* component)
{
    if (results.empty())
        results.reserve(kFirstResultsCapacity);
    results.push_back(component);
}
} // namespace

// The component list of one game object in attachment order; true when a single search found.
template<bool kSingle, int kMethod>
bool GetComponentsImplementation(Orvane::GameObject& gameObject, bool includeInactive, const CompareParameters& compare,
                                 ComponentResults& results)
{
    // An inactive object adds nothing here, but the walk to the parents still goes on past it.
    if (!includeInactive && !gameObject.IsActive())
        return false;
    bool found = false;
    for (const Orvane::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        if (!ComponentMatches<kMethod>(pair, compare))
            continue;
        AppendComponentResult(results, pair.GetComponentPtr());
        found = true;
        // Stopping at the first match means a single search leaves at most one entry in the
        // results, which the caller reads as results[0].
        if constexpr (kSingle)
            return true;
    }
    return found;
}

// Direction 1 climbs through the parents; the other branch descends into the children. Both begin
// with the given object itself, and a single search ends at the first object that yields a match.
template<bool kSingle, int kDirection, int kMethod>
bool GetComponentsImplementationRecurse(Orvane::GameObject& gameObject, bool includeInactive,
                                        const CompareParameters& compare, ComponentResults& results)
{
    if constexpr (kDirection == 1)
    {
        bool found = false;
        for (Orvane::GameObject* current = &gameObject; current != nullptr;)
        {
            found |= GetComponentsImplementation<kSingle, kMethod>(*current, includeInactive, compare, results);
            if (kSingle && found)
                return true;
            // The parent link lives in the transform, so the climb ends at an object without a
            // transform, at a root, or at a parent without a game object.
            Transform* transform = current->QueryComponentTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
        return found;
    }
    else
    {
        // Depth first in child order, with an explicit stack: deep hierarchies cost no call depth.
        dynamic_array<Orvane::GameObject*> pending(kMemTempAlloc);
        pending.push_back(&gameObject);
        bool found = false;
        while (!pending.empty())
        {
            Orvane::GameObject* current = pending.back();
            pending.pop_back();
            // Passes true because activity was already decided when a child was pushed. The start
            // object had no such check, so it is searched even when it is inactive.
            found |= GetComponentsImplementation<kSingle, kMethod>(*current, true, compare, results);
            if (kSingle && found)
                return true;
            Transform* transform = current->QueryComponentTransform();
            if (transform == nullptr)
                continue;
            // Children go on the stack last to first so that the first is popped first. With
            // children A and B, B is pushed, then A; A and its whole subtree are searched before
            // B.
            for (int i = transform->GetChildrenCount(); i-- > 0;)
            {
                Orvane::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
                // Unless inactive objects are wanted, a child that is itself inactive is not
                // pushed, which leaves out its entire subtree. Testing the child's own flag is
                // enough, since the walk reaches a child through parents that passed the same
                // test.
                if (child != nullptr && (includeInactive || child->IsSelfActive()))
                    pending.push_back(child);
            }
        }
        return found;
    }
}

namespace
{
using SearchFunction = bool (*)(Orvane::GameObject&, bool, const CompareParameters&, ComponentResults&);

// Maps the run-time method to a compiled search. The case numbers are the values of
// CompareParameters::Method, with kInterface as the default, so a change to that enum must be
// repeated here and in SelectWalk.
template<bool kSingle>
SearchFunction SelectSingleObjectSearch(int method)
{
    switch (method)
    {
    case 0:
        return &GetComponentsImplementation<kSingle, 0>;
    case 1:
        return &GetComponentsImplementation<kSingle, 1>;
    case 2:
        return &GetComponentsImplementation<kSingle, 2>;
    default:
        return &GetComponentsImplementation<kSingle, 3>;
    }
}

template<bool kSingle, int kDirection>
SearchFunction SelectWalk(int method)
{
    switch (method)
    {
    case 0:
        return &GetComponentsImplementationRecurse<kSingle, kDirection, 0>;
    case 1:
        return &GetComponentsImplementationRecurse<kSingle, kDirection, 1>;
    case 2:
        return &GetComponentsImplementationRecurse<kSingle, kDirection, 2>;
    default:
        return &GetComponentsImplementationRecurse<kSingle, kDirection, 3>;
    }
}

// The direction matters for recursive requests only. A null answer for an unknown direction makes
// the caller go on with empty results.
SearchFunction SelectSearch(const ScriptingGetComponentsArgs& args, int method)
{
    if (!args.recursive)
        return args.single ? SelectSingleObjectSearch<true>(method) : SelectSingleObjectSearch<false>(method);
    if (args.direction == 0)
        return args.single ? SelectWalk<true, 0>(method) : SelectWalk<false, 0>(method);
    if (args.direction == 1)
        return args.single ? SelectWalk<true, 1>(method) : SelectWalk<false, 1>(method);
    return nullptr;
}

ScriptingClassPtr EngineComponentClass()
{
    if (ScriptingClassPtr klass = Scripting::ClassIDToScriptingType(kClassComponent))
        return klass;
    return FindScriptingClassForClassName("Component");
}

// The list must be a managed generic list whose elements are references, because its fields are
// written directly. Its array is reused when it is long enough, otherwise replaced by one of
// exactly the needed length.
void FillScriptingList(ScriptingObjectPtr list, const ComponentResults& results, ScriptingClassPtr elementClass)
{
    auto& fields = *static_cast<System::Collections::Generic::ListBase*>(list);
    const intptr_t count = static_cast<intptr_t>(results.size());
    if (fields._items == nullptr || scripting_array_length_safe(fields._items.Get()) < count)
        fields._items = ScriptRef<MonoArray>(scripting_array_new(elementClass, sizeof(void*), count));
    MonoArray* items = fields._items.Get();
    if (items == nullptr)
        return;
    const intptr_t length = scripting_array_length_safe(items);
    for (intptr_t i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(items, i,
                                                      Scripting::ScriptingWrapperFor(results[static_cast<size_t>(i)]));
    // Clears what an earlier fill left behind, so the list doesn't keep old wrappers alive. With 3
    // results in an array of 8, slots 0 to 2 are written and 3 to 7 set to null.
    for (intptr_t i = count; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(items, i, nullptr);
    fields._size = static_cast<int32_t>(count);
    // Managed enumerators compare this number, so one that is open across the fill notices that
    // the list changed.
    ++fields._version;
}
} // namespace

void DetermineSearchMethod(ScriptingObjectPtr type, CompareParameters* out)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    int classID = 0;
    bool sealed = false;
    if (klass != nullptr && EngineClassInformation(klass, classID, sealed))
    {
        // Nothing can derive from a sealed class, so comparing IDs for equality suffices and
        // spares the derivation test.
        out->method = sealed ? CompareParameters::kExactClassID : CompareParameters::kDerivedClassID;
        out->classID = classID;
        out->klass = nullptr;
        return;
    }
    out->method = scripting_class_is_interface(klass) ? CompareParameters::kInterface : CompareParameters::kScriptClass;
    out->classID = 0;
    out->klass = klass;
}

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args)
{
    if (args.type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    CompareParameters compare;
    DetermineSearchMethod(args.type, &compare);

    // Room for the usual few results on the stack: a query allocates only when it finds more.
    Orvane::Component* firstResults[kFirstResultsCapacity];
    ComponentResults results(kMemTempAlloc);
    results.assign_external(firstResults, kFirstResultsCapacity);
    // The buffer's slots are uninitialised; clearing makes the search start from an empty list, so
    // that only pushed pointers are read later.
    results.clear();
    // A search of one object ignores includeInactive and looks at inactive objects too. Without a
    // game object the results stay empty: null for a single request, an emptied list or an array
    // of length 0.
    if (SearchFunction search = SelectSearch(args, compare.method); search != nullptr && args.gameObject != nullptr)
        search(*args.gameObject, args.recursive ? args.includeInactive : true, compare, results);

    // Comes before the list case, so a single request leaves a passed list untouched.
    if (args.single)
        return results.empty() ? nullptr : Scripting::ScriptingWrapperFor(results[0]);

    ScriptingClassPtr elementClass = args.useSearchTypeAsArrayReturnType
                                         ? scripting_class_from_systemtypeinstance(args.type)
                                         : EngineComponentClass();
    if (args.resultList != nullptr)
    {
        FillScriptingList(args.resultList, results, elementClass);
        return nullptr;
    }
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(results.size());
    for (Orvane::Component* component : results)
        wrappers.push_back(Scripting::ScriptingWrapperFor(component));
    return Scripting::CreateScriptingArrayFromScriptingObjects(wrappers.data(), static_cast<int>(wrappers.size()),
                                                               elementClass);
}

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(Orvane::GameObject* gameObject,
                                                                      ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    int classID = 0;
    bool sealed = false;
    if (gameObject != nullptr && klass != nullptr && EngineClassInformation(klass, classID, sealed))
    {
        // A sealed class is looked up by exact ID; any other also accepts components of derived
        // classes.
        Orvane::Component* component = sealed ? gameObject->QueryComponentExactTypeImplementation(classID)
                                              : gameObject->QueryComponentImplementation(classID);
        return component != nullptr ? Scripting::ScriptingWrapperFor(component) : nullptr;
    }
    // Script classes and interfaces take the general search. Leaving recursive false and
    // resultList null confines it to this object and makes it answer the wrapper directly.
    ScriptingGetComponentsArgs args;
    args.gameObject = gameObject;
    args.type = type;
    args.single = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

namespace Scripting
{
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Orvane::GameObject& gameObject,
                                                              const std::string& className)
{
    const ClassIDType classID = Object::StringToClassID(className);
    // A name that belongs to an engine component class is settled here: if the object has no such
    // component the answer is null, and scripts of that name are not tried.
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, kClassComponent))
    {
        Orvane::Component* component = gameObject.QueryComponentImplementation(classID);
        return component != nullptr ? ScriptingWrapperFor(component) : nullptr;
    }

    ScriptingClassPtr wanted = nullptr;
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        if (MonoScript* script = manager->GetMonoScriptManager().FindRuntimeScript(className))
            wanted = script->GetClass();
    if (wanted == nullptr)
    {
        if (className.empty())
            return nullptr;
        // No loaded script supplied a class, so the class is taken from the first script component
        // whose full class name equals the text.
        for (const Orvane::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
        {
            if (!Object::IsDerivedFromClassID(pair.classID, kClassMonoBehaviour))
                continue;
            auto* behaviour = static_cast<MonoBehaviour*>(pair.GetComponentPtr());
            if (behaviour->GetScriptFullClassName() == className)
            {
                wanted = behaviour->GetClass();
                break;
            }
        }
    }
    if (wanted == nullptr)
        return nullptr;
    // A second pass is needed because a component of a derived class may come earlier. With
    // Derived before Base attached, asking for Base answers the Derived instance. Components
    // without a managed instance are passed over.
    for (const Orvane::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        if (!Object::IsDerivedFromClassID(pair.classID, kClassMonoBehaviour))
            continue;
        ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(pair.GetComponentPtr())->GetInstance();
        if (instance != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(instance), wanted))
            return instance;
    }
    return nullptr;
}
} // namespace Scripting

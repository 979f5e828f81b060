/*
 * Adds components to game objects under a set of rules, and builds new game objects from lists of
 * class names. A name is resolved to a native class or a runtime script, then
 * CollectComponentsWithoutAdding plans the request, recursing into whatever that class requires
 * and, through CollectScriptRules, into what a script requires. Two lists carry the plan:
 * pendingList records an entry as soon as its own checks pass, so later checks see it, while
 * addList receives it only after its requirements and so gives the creation order. AddComponent
 * then walks addList with AddComponentUnchecked.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <strings.h>

namespace
{
// A bit mask tested with &, so other hide flags set beside it do not change the result.
constexpr int kHideFlagNotEditable = 8;

// Accepts a null error so that callers need no test of their own. It replaces the whole text,
// which matters to AddComponent when it gathers several messages.
void SetAddError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

// Gives null for a missing manager or a null class. Callers take null to mean that no script is
// known, and go on without one.
MonoScript* FindRuntimeScriptForClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && klass != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
}

// The refusal text of a script that cannot be attached, null when it can.
const char* ScriptTypeRefusal(const MonoScript& script)
{
    const int type = script.GetScriptType();
    // Tested before the editor check, so an editor script with a mismatched file name is reported
    // for its name.
    if (type == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in "
               "the script!";
    // Comes before the switch because an editor script may have type 0, which the switch would
    // accept.
    if (script.IsEditorScript())
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
               "outside the 'Editor' folder.";
    // Each refusal text holds exactly one %s, which CollectScriptRules fills with the script's
    // name. A new text must keep to that.
    switch (type)
    {
    case 0:
        return nullptr;
    case -5:
        return "Can't add script behaviour %s. The script can't be an interface!";
    case -4:
        return "Can't add script behaviour %s. The script class can't be abstract!";
    case -1:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished "
               "and try again.";
    case -6:
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default:
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

// A planned entry satisfies a required script type.
bool PlannedEntrySatisfies(const AddComponentData& entry, ScriptingClassPtr type)
{
    // A native entry has no script class, so its managed class is found from the class ID. This
    // lets a planned native component satisfy a requirement as well.
    ScriptingClassPtr klass =
        entry.scriptClass != nullptr ? entry.scriptClass : ScriptingClassForClassID(entry.classID);
    return klass != nullptr && scripting_class_is_subclass_of(klass, type);
}

bool ExistingComponentSatisfies(const Orvane::GameObject& gameObject, ScriptingClassPtr type)
{
    // Tests the components already on the object. Null slots are passed over.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Orvane::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsComponentSubclassOfMonoClass(*component, type))
            return true;
    }
    return false;
}

// The class of one element of the managed array of required types, null for a null entry.
ScriptingClassPtr RequiredTypeAt(ScriptingArrayPtr types, intptr_t index)
{
    // An array element is a reference to a managed type object, hence the pointer-sized stride and
    // the extra indirection before the class can be read.
    auto** slot = static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(types, index, sizeof(void*)));
    return *slot != nullptr ? scripting_class_from_systemtypeinstance(*slot) : nullptr;
}

// The script half of the planning. It calls back into CollectComponentsWithoutAdding for each
// unmet requirement, and relies on the caller having put scriptClass in pendingList first. After a
// false return the lists may hold a partial plan, which is to be dropped.
bool CollectScriptRules(Orvane::GameObject& gameObject, ScriptingClassPtr scriptClass,
                        dynamic_array<AddComponentData>& addList, dynamic_array<AddComponentData>& pendingList,
                        std::string* error)
{
    // A class with no runtime script skips the type refusal but still goes through the rules
    // below.
    if (MonoScript* script = FindRuntimeScriptForClass(scriptClass))
    {
        if (const char* refusal = ScriptTypeRefusal(*script))
        {
            // A script made at run time has no asset name: its class name stands in.
            const std::string name = script->GetName()[0] != '\0' ? script->GetName() : script->GetScriptClassName();
            SetAddError(error, Format(refusal, name.c_str()));
            return false;
        }
    }

    // Filled in by CanAddScript for the message. If the two differ, the longer text also names the
    // disallowing class.
    ScriptingClassPtr disallowing = nullptr;
    ScriptingClassPtr existing = nullptr;
    if (!CanAddScript(gameObject, scriptClass, disallowing, existing))
    {
        // Tested here so that the class names are fetched only when somebody wants the text.
        if (error != nullptr)
        {
            const char* added = scripting_class_get_name(scriptClass);
            const char* present = scripting_class_get_name(existing);
            if (disallowing == existing)
                *error = Format("Can't add '%s' to %s because a '%s' is already added to the game object!", added,
                                gameObject.GetName(), present);
            else
                *error = Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                                "GameObject can only contain one '%s' component.",
                                added, gameObject.GetName(), present, scripting_class_get_name(disallowing));
        }
        return false;
    }

    ScriptingArrayPtr types = scripting_cast_object_to_array(MonoBehaviour::RequiredComponentsOf(scriptClass));
    // A null array counts as zero required types, so a script without requirements passes straight
    // through.
    const intptr_t count = types != nullptr ? scripting_array_length_safe(types) : 0;
    for (intptr_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr type = RequiredTypeAt(types, i);
        // A null entry in the array is skipped and does not refuse the request.
        if (type == nullptr)
            continue;
        bool satisfied = false;
        // The plan is searched first, and it already contains the requesting script. If A requires
        // B and B requires A, B finds A here and the recursion ends. The loop finishes before the
        // recursive call below, which may grow the list.
        for (const AddComponentData& entry : pendingList)
            satisfied = satisfied || PlannedEntrySatisfies(entry, type);
        if (satisfied || ExistingComponentSatisfies(gameObject, type))
            continue;

        // These defaults describe a script requirement. The native branch changes just the class
        // ID and leaves the script class null.
        ClassIDType plannedClass = kClassMonoBehaviour;
        ScriptingClassPtr plannedScript = nullptr;
        const char* nameSpace = scripting_class_get_namespace(type);
        const ClassIDType nativeClass = Object::StringToClassID(scripting_class_get_name(type));
        // A type is native only if its namespace matches, ignoring case, its name is a known class
        // ID, and that class is a component. A class that merely shares a native name in another
        // namespace is looked up as a script.
        if (nameSpace != nullptr && strcasecmp(nameSpace, "OrvaneEngine") == 0 && nativeClass != -1 &&
            Object::IsDerivedFromClassID(nativeClass, kClassComponent))
        {
            plannedClass = nativeClass;
        }
        else
        {
            MonoScript* requiredScript = FindRuntimeScriptForClass(type);
            // A required type that is neither a native component nor a known script is left out of
            // the plan without an error.
            if (requiredScript == nullptr)
                continue;
            plannedScript = requiredScript->GetClass();
        }
        // The abstract check comes first and the || stops there, so planning is not entered for a
        // class that failed it. Any failure ends the whole request.
        if (!CheckForAbstractClass(gameObject, plannedClass, error) ||
            !CollectComponentsWithoutAdding(gameObject, plannedClass, plannedScript, addList, pendingList, error))
            return false;
    }
    return true;
}
} // namespace

// ---- Adding components ----

bool CollectComponentsWithoutAdding(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                    dynamic_array<AddComponentData>& addList,
                                    dynamic_array<AddComponentData>& pendingList, std::string* error)
{
    // The native name, so for a script the messages in this function say MonoBehaviour's class
    // name, not the script's. Each check below runs before the push to pendingList, so a refused
    // class leaves no entry of its own.
    const char* className = Object::ClassIDToString(classID);
    if (gameObject.IsDestroying())
    {
        SetAddError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!Object::IsDerivedFromClassID(classID, kClassComponent))
    {
        SetAddError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    if (Orvane::Component* existing = gameObject.FindConflictingComponentPtr(classID))
    {
        SetAddError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                                  "component!",
                                  className, gameObject.GetName(), existing->GetClassName()));
        return false;
    }
    // Planned components are not on the game object yet, so the check above cannot see them and
    // they need this pass.
    const ComponentClassSet& conflicts = FindConflictingComponents(classID);
    for (const AddComponentData& pending : pendingList)
    {
        for (ClassIDType conflict : conflicts)
        {
            // A planned class derived from the conflicting one counts too. The message then names
            // the conflicting base class, not the planned class.
            if (Object::IsDerivedFromClassID(pending.classID, conflict))
            {
                SetAddError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                          "component!",
                                          className, gameObject.GetName(), Object::ClassIDToString(conflict)));
                return false;
            }
        }
    }
    if (!CanAddComponent(gameObject, classID))
    {
        SetAddError(error, Format("Can't add component '%s' to %s because such a component is already added to the "
                                  "game object!",
                                  className, gameObject.GetName()));
        return false;
    }
    // Both conditions are needed: an object with the flag that is not persistent gets past this
    // check.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0)
    {
        SetAddError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and "
                                  "can only be modified through an AssetPostprocessor.",
                                  className, gameObject.GetName()));
        return false;
    }
    // Catches an abstract class requested directly. Required classes have already been through
    // CheckForAbstractClass before they arrive here.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti != nullptr && rtti->isAbstract)
    {
        SetAddError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type "
                                  "that is derived from '%s' instead.",
                                  className, className));
        return false;
    }

    // Must come before the requirements are walked. If A requires B and B requires A, pendingList
    // grows to A, B, the second visit stops because A is planned, and addList ends as B, A.
    // Without this push the two would recurse without end.
    pendingList.push_back(AddComponentData{classID, scriptClass});

    // Required native classes, in ascending class ID (the set's order).
    for (ClassIDType required : FindRequiredComponentsForComponent(classID))
    {
        // A component of a derived class already on the object satisfies the requirement. The same
        // holds for planned entries below.
        if (gameObject.CountDerivedComponents(required) != 0)
            continue;
        bool planned = false;
        for (const AddComponentData& pending : pendingList)
            planned = planned || Object::IsDerivedFromClassID(pending.classID, required);
        if (planned)
            continue;
        if (!CheckForAbstractClass(gameObject, required, error) ||
            !CollectComponentsWithoutAdding(gameObject, required, nullptr, addList, pendingList, error))
            return false;
    }

    // Runs before the addList push below, so that whatever the script requires is created ahead of
    // the script.
    if (classID == kClassMonoBehaviour && !CollectScriptRules(gameObject, scriptClass, addList, pendingList, error))
        return false;

    // Added after its requirements, so the original request is the last entry. AddComponent
    // depends on this for its return value.
    addList.push_back(AddComponentData{classID, scriptClass});
    return true;
}

// Plans first and creates only from a complete plan. A refusal during planning returns null before
// anything is produced.
Orvane::Component* AddComponent(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                std::string* error)
{
    dynamic_array<AddComponentData> addList(kMemTempAlloc);
    dynamic_array<AddComponentData> pendingList(kMemTempAlloc);
    if (!CollectComponentsWithoutAdding(gameObject, classID, scriptClass, addList, pendingList, error))
        return nullptr;
    Orvane::Component* created = nullptr;
    // The loop covers the whole plan and overwrites created each time, so the result is that of
    // the last entry, the requested component.
    for (const AddComponentData& entry : addList)
    {
        if (error == nullptr)
        {
            created = AddComponentUnchecked(gameObject, entry.classID, entry.scriptClass, nullptr);
            continue;
        }
        // Creation replaces the text it is given, so each entry writes to its own string, which is
        // then appended. Messages from several entries are all kept, as is any text the caller
        // left in error.
        std::string creationError;
        created = AddComponentUnchecked(gameObject, entry.classID, entry.scriptClass, &creationError);
        *error += creationError;
    }
    return created;
}

Orvane::Component* AddComponent(Orvane::GameObject& gameObject, const char* className, std::string* error)
{
    std::string name = className != nullptr ? className : "";
    constexpr const char kEnginePrefix[] = "OrvaneEngine.";
    // Only a leading prefix is removed. sizeof counts the terminating null, so 14 - 1 = 13
    // characters go and "OrvaneEngine.Light" becomes "Light".
    if (name.rfind(kEnginePrefix, 0) == 0)
        name.erase(0, sizeof(kEnginePrefix) - 1);
    const ClassIDType classID = Object::StringToClassID(name);
    // Native components win over a script of the same name.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, kClassComponent))
        return AddComponent(gameObject, classID, nullptr, error);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Also reached when the name is a native class that is not a component, so a script with that
    // name can still be added.
    if (MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(name) : nullptr)
        return AddComponent(gameObject, kClassMonoBehaviour, script->GetClass(), error);
    if (classID == -1)
        SetAddError(error, Format("Can't add component because class '%s' doesn't exist!", name.c_str()));
    else
        SetAddError(error, Format("Can't add component because '%s' is not derived from Component.", name.c_str()));
    return nullptr;
}

// Looks up the runtime script and forwards. For a native class both the class and the script stay
// null.
Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID,
                                         ScriptingClassPtr scriptClass, std::string* error)
{
    MonoScript* script = scriptClass != nullptr ? FindRuntimeScriptForClass(scriptClass) : nullptr;
    return AddComponentUnchecked(gameObject, classID, scriptClass, script, error);
}

Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID,
                                         ScriptingClassPtr scriptClass, MonoScript* script, std::string* error)
{
    const char* className = Object::ClassIDToString(classID);
    // Tests the exact type, so a component of a class derived from Transform does not trigger this
    // refusal.
    if (classID == kClassTransform && gameObject.QueryComponentExactTypeImplementation(kClassTransform) != nullptr)
    {
        SetAddError(error, Format("Can't add a %s component because one is already added.", className));
        return nullptr;
    }
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* component = dynamic_object_cast<Orvane::Component>(object);
    if (component == nullptr)
    {
        // An object was produced but is not a component. Nothing else holds it, so it is destroyed
        // here.
        if (object != nullptr)
            DestroySingleObject(object);
        SetAddError(error, Format("Can't add component because the component '%s' can't be produced.", className));
        return nullptr;
    }
    component->Reset();
    gameObject.AddComponentInternal(component);

    if (classID == kClassMonoBehaviour)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(component);
        // Taken before the script is set, because the component may be gone afterwards and could
        // not be asked.
        const int instanceID = behaviour->GetInstanceID();
        // The script takes precedence. The bare class is used only when no script was found for
        // it.
        if (script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(script));
        else if (scriptClass != nullptr)
            behaviour->SetClass(scriptClass);
        // The script's construction may have destroyed its own component.
        if (Object::IDToPointer(instanceID) != component)
            return nullptr;
    }

    // Repeats the reset from before the component was attached, this time with a behaviour's
    // script or class in place.
    component->Reset();
    component->SmartReset();
    // The first argument tells the two classes apart: true for Transform, false for RectTransform.
    if (classID == kClassTransform || classID == kClassRectTransform)
        gameObject.EnsureUniqueTransform(classID == kClassTransform, true);

    // Receivers of the message may destroy the component, so its ID is saved first and looked up
    // afterwards. The stale pointer is compared but not dereferenced, and awakening happens only
    // if it is still the same object.
    const int instanceID = component->GetInstanceID();
    MessageData data;
    data.SetObject(component, kClassComponent);
    gameObject.SendMessageAny(kDidAddComponent, data);
    if (Object::IDToPointer(instanceID) != component)
        return nullptr;
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// ---- Creating game objects ----

void SetNameAndResetGameObject(Orvane::GameObject& gameObject, const std::string& name)
{
    // The name is set after the reset and before awakening, so the object already has its name
    // when it awakens.
    gameObject.Reset();
    gameObject.SetName(name.c_str());
    gameObject.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void ActivateGameObject(Orvane::GameObject& gameObject, const std::string& name)
{
    // Activation follows only once the object has been reset, named and awakened.
    SetNameAndResetGameObject(gameObject, name);
    gameObject.Activate();
}

// The caller starts and ends rest. This function consumes it, so the caller must not read further
// arguments from it.
void AddComponentsFromVAList(Orvane::GameObject& gameObject, const char* firstClassName, va_list rest)
{
    // A null first name is itself the end of the list, so no further argument may be read.
    if (firstClassName == nullptr)
        return;
    std::string error;
    // Every argument is read as const char*, so the list must end with a null pointer of that
    // type. A failed name does not stop the ones after it.
    for (const char* className = firstClassName; className != nullptr; className = va_arg(rest, const char*))
    {
        // Cleared for each name because AddComponent appends creation messages, and a previous
        // failure would otherwise show up in the next log entry.
        error.clear();
        if (AddComponent(gameObject, className, &error) == nullptr)
            ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
    }
}

void AddComponents(Orvane::GameObject& gameObject, const char* firstClassName, ...)
{
    va_list rest;
    va_start(rest, firstClassName);
    AddComponentsFromVAList(gameObject, firstClassName, rest);
    va_end(rest);
}

namespace
{
Orvane::GameObject& NewGameObject(int hideFlags)
{
    auto* go =
        static_cast<Orvane::GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    // Set before the callers reset, name and awaken the object.
    go->SetHideFlags(hideFlags);
    return *go;
}
} // namespace

Orvane::GameObject& CreateGameObject(const std::string& name, const char* componentClassName, ...)
{
    Orvane::GameObject& go = NewGameObject(0);
    // The object is activated before its components are added, so they join an object that is
    // already active.
    ActivateGameObject(go, name);
    va_list components;
    // componentClassName must stay the last named parameter, since va_start begins with the
    // argument after it.
    va_start(components, componentClassName);
    AddComponentsFromVAList(go, componentClassName, components);
    va_end(components);
    return go;
}

Orvane::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                                  const char* componentClassName, ...)
{
    Orvane::GameObject& go = NewGameObject(hideFlags);
    // Both branches reset, name and awaken the object. They differ only in the Activate call, made
    // before any component is added.
    if (activate)
        ActivateGameObject(go, name);
    else
        SetNameAndResetGameObject(go, name);
    va_list components;
    va_start(components, componentClassName);
    AddComponentsFromVAList(go, componentClassName, components);
    va_end(components);
    return go;
}

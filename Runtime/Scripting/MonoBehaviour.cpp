/*
 * Binds an engine behaviour component to the managed object of its script and forwards engine
 * events to that object's methods. Choosing a script acquires a shared cache for its class, takes
 * the method table from it and connects a managed instance; later calls look methods up by slot in
 * that table. Adding the behaviour to the managers links it into the per-frame, GUI and render
 * lists and runs the awake step, while the start step waits for a delayed call or the first
 * per-frame call, whichever comes first. Script code may destroy its own behaviour, so callers
 * keep the instance alive and check that it is still connected before they touch the behaviour
 * again. Serialization runs in two halves: the engine data first, whose script reference creates
 * the instance, then the script's own fields read over that instance.
 */
#include "Runtime/Scripting/MonoBehaviour.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(MonoBehaviour, false)

namespace
{

// The empty method that Method returns when there is no table, so that it can return a reference
// in both cases.
const ScriptingMethodMono kNoScriptMethod;

// The per-frame calls hold no counted reference to the instance they call (an atomic
// increment and decrement per behaviour and frame). Instead, while one runs, an instance
// that its behaviour lets go of (destroyed or rebuilt by a script) is kept until the
// outermost per-frame call returns, so a script never outlives its own object mid-call.
int gPerFrameCallDepth = 0;
// Holds one counted reference per entry. An instance added twice was retained twice and is
// released twice, so duplicates need no check.
std::vector<ScriptingObjectPtr> gInstancesKeptForPerFrameCalls;

// Counts nested per-frame calls. If an update makes a script call that runs another behaviour's
// update, the depth goes 1, 2, 1, 0, and the kept instances are released at 0, when no raw
// instance pointer of an outer call is in use any more.
class PerFrameCallScope
{
public:
    PerFrameCallScope() { ++gPerFrameCallDepth; }
    ~PerFrameCallScope()
    {
        // The decrement comes first in the condition and so happens on each exit, also when there
        // is nothing to release.
        if (--gPerFrameCallDepth != 0 || gInstancesKeptForPerFrameCalls.empty())
            return;
        std::vector<ScriptingObjectPtr> kept;
        // The shared list is emptied before the first Release. The loop then walks a local vector
        // that nothing else can change, and a per-frame scope opened by a release starts with an
        // empty list.
        kept.swap(gInstancesKeptForPerFrameCalls);
        for (ScriptingObjectPtr instance : kept)
            instance->Release();
    }
    PerFrameCallScope(const PerFrameCallScope&) = delete;
    PerFrameCallScope& operator=(const PerFrameCallScope&) = delete;
};

// Has to run before the behaviour drops its own reference, since the Retain here is what carries
// the instance over. Outside a per-frame call it does nothing, because the other script calls hold
// a ScriptRef to the instance.
void KeepInstanceForPerFrameCalls(ScriptingObjectPtr instance)
{
    if (gPerFrameCallDepth == 0 || instance == nullptr)
        return;
    instance->Retain();
    gInstancesKeptForPerFrameCalls.push_back(instance);
}

// Null without a script manager, so a caller has to rule out a null class before it compares with
// this.
ScriptingClassPtr CommonIEnumeratorClass()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;
}

void LogBehaviourError(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, instanceID);
}

void LogBehaviourWarning(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

// The registered script asset of a class.
MonoScript* FindRegisteredRuntimeScript(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
}

// Element type codes of ECMA-335 that the optional argument is matched against.
enum : int
{
    kElementBoolean = 0x02,
    kElementI4 = 0x08,
    kElementR4 = 0x0c,
    kElementR8 = 0x0d,
    kElementString = 0x0e,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementObject = 0x1c,
};

// The code comes from the object's runtime class, not from a declared type: a boxed 32-bit integer
// gives 0x08 even when it was passed as a plain object.
int ElementTypeOfObject(ScriptingObjectPtr object)
{
    return scripting_type_get_type(scripting_class_get_type(scripting_object_get_class(object)));
}

// A boxed number read as a double; false for other objects.
bool ReadBoxedNumber(ScriptingObjectPtr object, int elementType, double& value)
{
    // Integers and floats widen to double without loss, so one variable can carry the three number
    // types to the later conversion. On false, value is left as it was.
    const void* data = scripting_object_unbox(object);
    if (data == nullptr)
        return false;
    switch (elementType)
    {
    case kElementI4:
        value = *static_cast<const int32_t*>(data);
        return true;
    case kElementR4:
        value = *static_cast<const float*>(data);
        return true;
    case kElementR8:
        value = *static_cast<const double*>(data);
        return true;
    default:
        return false;
    }
}
} // namespace

// The five list nodes point back at this object, which is why they must be unlinked before it goes
// away.
MonoBehaviour::MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Normally gone already through deactivation; a behaviour destroyed while listed unlinks.
#ifndef NDEBUG
    if (m_UpdateNode.IsInList() || m_FixedUpdateNode.IsInList() || m_LateUpdateNode.IsInList())
        printf_console("MonoBehaviour destroyed while still in an update list; unlinked.\n");
#endif
    UnlinkListNodes();
    // Coroutines are detached before the members go, so that none is left pointing at a destroyed
    // behaviour.
    DetachCoroutines();
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    if (m_AudioCustomFilter != nullptr)
    {
        if (IAudio* audio = GetIAudio())
            audio->DeleteAudioCustomFilter(m_AudioCustomFilter);
        m_AudioCustomFilter = nullptr;
    }
}

// Creates the filter on first use, and then only when the script has the audio read method and the
// game object is active. Once the filter exists, neither condition is tested again. Null means
// that there is no audio module or no filter to make.
FMOD::DSP* MonoBehaviour::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        if (!HasMethod(kMethodAudioFilterRead) || !IsGameObjectActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioCustomFilter);
}

// Unlike GetOrCreateDSP this creates nothing: a behaviour without a filter yields null.
FMOD::DSP* MonoBehaviour::GetDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetDSPFromAudioCustomFilter(m_AudioCustomFilter)
                                                              : nullptr;
}

// Goes through GetOrCreateDSP and so could create a filter. AddToManager and RemoveFromManager
// therefore test m_AudioCustomFilter before they call it.
void MonoBehaviour::SetByPassOnDSP(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    if (FMOD::DSP* dsp = GetOrCreateDSP())
        audio->SetBypassOnDSP(dsp, bypass);
}

// ---- Small queries ----

const ScriptingMethodMono& MonoBehaviour::Method(int slot) const
{
    // The slot is not range checked. Slots below kFixedMethodSlotCount are the fixed script
    // methods, and a message's handler sits at kFixedMethodSlotCount plus its message ID.
    return m_Methods != nullptr ? m_Methods[slot] : kNoScriptMethod;
}

bool MonoBehaviour::HasMethod(int slot) const
{
    return m_Methods != nullptr && !m_Methods[slot].IsNull();
}

// Reads the managed wrapper and nothing of the behaviour, so it can be asked after a script call
// that may have destroyed the behaviour. The caller must keep the instance alive meanwhile,
// through a ScriptRef or a PerFrameCallScope.
bool MonoBehaviour::IsInstanceConnected(ScriptingObjectPtr instance)
{
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

// Without a cache the result is -1, which stands for no script type.
int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : -1;
}

bool MonoBehaviour::IsScriptableObject() const
{
    const int type = GetScriptType();
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

// True for a state machine behaviour that is not shared between animators and is itself a
// persistent asset. Such an object gets no awake, update, render or message calls. The first half
// is a flag set with the cache, so the per-frame test does not go through the cache.
bool MonoBehaviour::IsInertStateAsset() const
{
    return m_IsUnsharedStateMachine && IsPersistent();
}

namespace
{
// A text of the script asset when m_Script names a loaded one (nothing is loaded); looked up
// under the creation lock, as loading threads create objects meanwhile.
bool ReadLoadedScriptText(PPtr<MonoScript> reference, std::string (*read)(const MonoScript&), std::string& text)
{
    LockObjectCreation();
    auto* script = dynamic_object_cast<MonoScript>(Object::IDToPointer(reference.GetInstanceID()));
    // The text is copied while the lock is held, so the result stays valid even if the script
    // asset goes away afterwards.
    if (script != nullptr)
        text = read(*script);
    UnlockObjectCreation();
    return script != nullptr;
}

// The camera (exactly that class) on the behaviour's game object, if any.
Camera* CameraOfGameObject(const MonoBehaviour& behaviour)
{
    Orvane::GameObject* go = behaviour.GetGameObjectPtr();
    // The query matches the exact class, which makes the static cast correct; a component of a
    // class derived from Camera is not found.
    return go != nullptr ? static_cast<Camera*>(go->QueryComponentExactTypeImplementation(Camera::kClassID)) : nullptr;
}

bool MethodHasAttribute(const ScriptingMethodMono& method, ScriptingClassPtr attribute)
{
    return attribute != nullptr && method.method != nullptr && scripting_method_has_attribute(method.method, attribute);
}

// AddToManager and RemoveFromManager both build their filter here, so the one to remove carries
// the same component, function and flags as the one that was added, provided the method table has
// not changed in between.
ImageFilters::ImageFilter ImageFilterOf(MonoBehaviour& behaviour, const ScriptingMethodMono& method)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ImageFilters::ImageFilter filter;
    filter.component = &behaviour;
    filter.renderFunc = &MonoBehaviour::RenderImageFilter;
    filter.transformsToLDR = MethodHasAttribute(method, core.imageEffectTransformsToLDR);
    filter.afterOpaque = MethodHasAttribute(method, core.imageEffectOpaque);
    return filter;
}
} // namespace

std::string MonoBehaviour::GetScriptClassName() const
{
    std::string name;
    // The loaded script asset takes precedence over the cached class. If the asset is not loaded
    // the class still supplies a name, and with neither the result is empty.
    if (ReadLoadedScriptText(
            m_Script, [](const MonoScript& script) { return script.GetScriptClassName(); }, name))
        return name;
    if (ScriptingClassPtr klass = GetClass())
        return scripting_class_get_name(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    std::string name;
    if (ReadLoadedScriptText(
            m_Script, [](const MonoScript& script) { return script.GetScriptFullClassName(); }, name))
        return name;
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const char* nameSpace = scripting_class_get_namespace(klass);
    const std::string className = scripting_class_get_name(klass);
    // Namespace "Game" and class "Player" give "Game.Player"; a null or empty namespace gives just
    // "Player", without a leading dot.
    return nameSpace == nullptr || nameSpace[0] == '\0' ? className : std::string(nameSpace) + "." + className;
}

// A behaviour on a game object shares that object's name, and m_Name serves one that has none,
// such as a scriptable object. The pointer into m_Name is valid until that string next changes.
const char* MonoBehaviour::GetName() const
{
    if (Orvane::GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // With a game object the new name goes there and m_Name is left alone. A null name is turned
    // into an empty string for m_Name, as a std::string cannot be assigned from null.
    if (Orvane::GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// ---- Instance and script ----

void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetCachedScriptingObject() != nullptr)
    {
        // Must come before the cached object is cleared: an update that is still running inside
        // this instance holds no reference of its own.
        KeepInstanceForPerFrameCalls(GetCachedScriptingObject());
        SetCachedScriptingObject(nullptr);
    }
    // m_Methods points into the cache's method table, so it is cleared before the cache that owns
    // the table is released.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
    m_IsUnsharedStateMachine = false;
}

void MonoBehaviour::SetupScriptingCache(ScriptingClassPtr klass, MonoScript* script)
{
    // A behaviour keeps the cache it has. To change class, ReleaseMonoInstance has to run first,
    // as RebuildMonoInstance makes sure.
    if (m_ScriptCache != nullptr)
        return;
    // A script asset overrides the class that was passed in; klass counts only when script is
    // null.
    if (script != nullptr)
        klass = script->GetClass();
    // Found or made and retained in one step: behaviours are also produced on the loading
    // thread, and without a script manager the new cache's first reference is this one.
    MonoScriptCache* cache = AcquireMonoScriptCache(klass, this);
    m_ScriptCache = cache;
    m_IsUnsharedStateMachine = cache->IsStateMachineBehaviour() && !cache->IsSharedBetweenAnimators();
}

void MonoBehaviour::RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    // From here the behaviour has no instance until one is connected below. An invalid script type
    // leaves it with a cache but without methods, and a failed creation leaves it with methods but
    // without an instance. Callers therefore test for the instance as well as for the method.
    ReleaseMonoInstance();
    SetupScriptingCache(klass, script);
    const int type = m_ScriptCache->GetScriptType();
    if (!IsValidScriptType(type))
    {
        if (IsWorldPlaying())
            LogBehaviourWarning(FormatScriptTypeError(type, GetScriptFullClassName()), GetInstanceID());
        return;
    }
    // A raw pointer into the cache's table. It stays usable because this behaviour holds a
    // reference to the cache until it clears the pointer.
    m_Methods = m_ScriptCache->GetMethods().data();
    if (instance != nullptr)
    {
        // An instance handed in is connected as it stands. Its constructor is not run here, unlike
        // that of an instance created below.
        Scripting::ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    ScriptingObjectPtr created = scripting_object_new(m_ScriptCache->GetClass());
    if (created == nullptr)
    {
        if (IsWorldPlaying())
            LogBehaviourWarning(
                Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                GetInstanceID());
        return;
    }
    // The instance is connected before its constructor runs, so code in the constructor already
    // finds the engine object behind it.
    Scripting::ConnectScriptingWrapperToObject(created, this);
    ScriptingExceptionPtr exception = nullptr;
    scripting_object_invoke_default_constructor(created, &exception);
    // A throwing constructor is logged, but the instance stays connected and in use. The instance
    // ID is read from the managed object, because the constructor is script code and may have
    // destroyed this behaviour.
    if (exception != nullptr)
        Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(created), std::string());
}

// Removal comes first, while the old method table still exists: it calls the old script's removal
// methods and takes out the old image filter. Adding again afterwards links the lists that the new
// script's methods ask for.
void MonoBehaviour::RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, m_Script);
    if (IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::SetScript(PPtr<MonoScript> script, ScriptingObjectPtr instance)
{
    // Compares instance IDs, so naming the same script again rebuilds nothing and keeps the
    // managed object with its field values. Reading serialized data relies on this: the second
    // read of a behaviour goes over the existing instance.
    if (script.GetInstanceID() == m_Script.GetInstanceID())
    {
        DoScriptRebuildWarning();
        return;
    }
    // The reference is stored even if it resolves to no script. The rebuild then runs with a null
    // class, and m_Script still names the asset that was asked for.
    m_Script = script;
    MonoScript* resolved = m_Script;
    RebuildMonoInstanceFromScriptChange(resolved != nullptr ? resolved->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    // A class with a registered script asset goes through SetScript, so that m_Script names the
    // asset and is saved with the behaviour.
    if (MonoScript* script = FindRegisteredRuntimeScript(klass))
    {
        const int type = script->GetScriptType();
        // Accepts the script types from the plain behaviour up to the editor scriptable object as
        // one range, so the enumerators in between count as valid too.
        if (type >= kScriptTypeMonoBehaviourDerived && type <= kScriptTypeEditorScriptableObjectDerived &&
            script->GetClass() != nullptr)
        {
            SetScript(PPtr<MonoScript>(script), instance);
            return;
        }
        const char* name = scripting_class_get_name(klass);
        if (script->GetClass() != nullptr)
            LogBehaviourError(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                                     "ScriptableObject.",
                                     name),
                              GetInstanceID());
        else
            LogBehaviourError(
                Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name),
                GetInstanceID());
    }
    // Reached for a class without a registered script, and also after either of the errors above.
    // m_Script is left as it was.
    RebuildMonoInstanceFromScriptChange(klass, instance);
}

// Used while loading. It stores the reference by ID and builds the instance directly, without the
// manager removal and re-adding that SetScript does, and it takes the script pointer from the
// caller instead of resolving the reference.
void MonoBehaviour::ProduceWithScript(int scriptInstanceID, MonoScript* script)
{
    m_Script = PPtr<MonoScript>::FromInstanceID(scriptInstanceID);
    RebuildMonoInstance(script != nullptr ? script->GetClass() : nullptr, nullptr, script);
}

namespace
{
// The manager produces only classes derived from the script component and passes only
// script assets.
void ProduceLoadedBehaviourScript(Object& behaviour, int scriptInstanceID, Object* script)
{
    static_cast<MonoBehaviour&>(behaviour).ProduceWithScript(scriptInstanceID, static_cast<MonoScript*>(script));
}

int LoadedBehaviourScriptInstanceID(Object& behaviour)
{
    // The kind is tested before the cast, because this hook can be handed objects that are no
    // behaviours; those give 0.
    return behaviour.IsDerivedFrom(kClassMonoBehaviour)
               ? static_cast<MonoBehaviour&>(behaviour).GetScript().GetInstanceID()
               : 0;
}
} // namespace

// Takes over which script the other behaviour runs, not its field values. The null instance makes
// the rebuild create a separate managed object instead of sharing the other one. The class is used
// when the script reference resolves to nothing.
void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    MonoScript* script = other.m_Script;
    if (script != nullptr)
        SetScript(other.m_Script, nullptr);
    else
        SetClass(other.GetClass(), nullptr);
}

void MonoBehaviour::DoScriptRebuildWarning()
{
    // Silent while a class is present and outside play, so setting an unchanged, working script
    // logs nothing.
    if (GetClass() != nullptr || !IsWorldPlaying())
        return;
    Orvane::GameObject* go = GetGameObjectPtr();
    const char* name = go != nullptr && go->GetName() != nullptr ? go->GetName() : "<null>";
    LogBehaviourWarning(Format("The referenced script on this Behaviour (Game Object '%s') is missing!", name),
                        GetInstanceID());
}

// ---- Calls ----

ScriptingMethodMono MonoBehaviour::FindMethod(const char* name) const
{
    // Without a managed instance the result is an empty method, even when the class is known, as
    // there would be nothing to call it on.
    if (GetInstance() == nullptr)
        return ScriptingMethodMono();
    return Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::InstanceOnly);
}

// The result tells whether the method was found, not whether it succeeded: an exception is logged
// by the overload below and its result is dropped here.
bool MonoBehaviour::CallMethodInactive(const char* name)
{
    ScriptingMethodMono method =
        Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::NoArguments);
    if (method.IsNull())
        return false;
    CallMethodInactive(method);
    return true;
}

bool MonoBehaviour::CallMethodInactive(ScriptingMethodMono method)
{
    // Holds the managed object through the call. The script may destroy this behaviour, and its
    // reference to the object with it.
    ScriptRef<MonoObject> instance(GetInstance());
    ScriptingInvocation invocation(method);
    // A static method is called without an object.
    invocation.object = method.instance ? instance.Get() : nullptr;
    invocation.logContext = GetInstanceID();
    invocation.logException = true;
    invocation.AdjustArgumentsToMatchMethod();
    invocation.InvokeChecked();
    // False means that the script threw, which CallAwake uses to disable the behaviour. This reads
    // the local invocation and not the behaviour, which may be gone by now.
    return invocation.exception == nullptr;
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodMono method, ScriptingObjectPtr returned)
{
    ScriptingClassPtr returnClass = scripting_class_from_type(scripting_method_get_returntype(method.method));
    // The declared return type has to be exactly the enumerator interface; a method declared to
    // return a class that implements it starts no coroutine. The null test keeps a missing return
    // class from matching the null that CommonIEnumeratorClass gives without a manager.
    if (returnClass == nullptr || returnClass != CommonIEnumeratorClass())
        return nullptr;
    return CreateCoroutine(returned, method);
}

// Calls a method with at most one argument and starts a coroutine if it returns an enumerator. The
// argument is passed as it is when the types fit, converted when both are numbers, and otherwise
// handed to a managed helper. Null is returned when the call failed, when the script destroyed the
// behaviour, and when there is no coroutine.
Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, ScriptingObjectPtr argument)
{
    ScriptRef<MonoObject> instance(GetInstance());
    const int instanceID = GetInstanceID();
    ScriptingInvocation invocation(method);
    invocation.object = instance.Get();
    invocation.logContext = instanceID;
    invocation.logException = false;

    const int parameterCount = scripting_method_get_argument_count(method.method);
    // Declared outside the branches because the invocation is given the address of number, which
    // must stay valid until Invoke has returned.
    double number = 0.0;
    float single = 0.0f;
    int integer = 0;
    if (parameterCount > 0)
    {
        const char* methodName = scripting_method_get_name(method.method);
        // A method without parameters skips this block, so an argument passed to it is silently
        // dropped. A null argument is reported as a missing parameter, even for a method that
        // takes one object.
        if (argument == nullptr || parameterCount > 1)
        {
            const std::string head =
                Format("Failed to call function %s of class %s\n", methodName, GetScriptClassName().c_str());
            const char* tail = argument == nullptr
                                   ? "Calling function %s with no parameters but the function requires %d."
                                   : "Calling function %s with 1 parameter but the function requires %d.";
            LogBehaviourError(head + Format(tail, methodName, parameterCount), instanceID);
            return nullptr;
        }
        ScriptingTypePtr parameterType = scripting_method_get_nth_argumenttype(method.method, 0);
        const int parameter = scripting_type_get_type(parameterType);
        ScriptingClassPtr parameterClass = scripting_class_from_type(parameterType);
        ScriptingClassPtr argumentClass = scripting_object_get_class(argument);
        const int given = ElementTypeOfObject(argument);
        bool matched = false;
        // The codes from 0x02 to 0x0d cover the boolean, character and number types. An equal type
        // is passed unconverted. Otherwise integer, float and double convert among each other: a
        // boxed 3 reaches a float parameter as 3.0, and a boxed 3.9 reaches an integer parameter
        // as 3. A boxed integer for a boolean parameter matches neither case and goes to the
        // managed helper.
        if (parameter >= kElementBoolean && parameter <= kElementR8)
        {
            if (given == parameter && scripting_object_unbox(argument) != nullptr)
            {
                invocation.arguments.AddStruct(scripting_object_unbox(argument));
                matched = true;
            }
            else if (ReadBoxedNumber(argument, given, number) &&
                     ((parameter == kElementR8 && (given == kElementR4 || given == kElementI4)) ||
                      (parameter == kElementR4 && (given == kElementR8 || given == kElementI4)) ||
                      (parameter == kElementI4 && (given == kElementR8 || given == kElementR4))))
            {
                if (parameter == kElementR8)
                    invocation.arguments.AddStruct(&number);
                else if (parameter == kElementR4)
                {
                    single = static_cast<float>(number);
                    invocation.arguments.AddFloat(single);
                }
                else
                {
                    integer = static_cast<int>(number); // toward zero
                    invocation.arguments.AddInt(integer);
                }
                matched = true;
            }
        }
        else if (parameter == kElementString)
            matched = given == kElementString;
        else if (parameter == kElementValueType)
            matched = argumentClass == parameterClass && scripting_object_unbox(argument) != nullptr;
        else if (parameter == kElementClass)
            matched = scripting_class_is_subclass_of(argumentClass, parameterClass);
        else if (parameter == kElementObject)
            matched = true;
        // Numbers were added above, so their count is already 1. What is left are strings, value
        // types and objects, of which value types are passed by their unboxed data and the others
        // as references.
        if (matched && invocation.arguments.GetCount() == 0)
        {
            if (parameter == kElementValueType)
                invocation.arguments.AddStruct(scripting_object_unbox(argument));
            else
                invocation.arguments.AddObject(argument);
        }
        if (!matched)
        {
            // The managed side converts what the engine cannot.
            invocation.method = GetCoreScriptingClasses().setupCoroutineInvokeMember;
            // The helper is called without an object and gets the instance as its first argument.
            // Only the invocation is redirected: method still names the script's own method, whose
            // return type decides about the coroutine below.
            invocation.object = nullptr;
            invocation.arguments.AddObject(instance.Get());
            invocation.arguments.AddObject(scripting_string_new(methodName));
            invocation.arguments.AddObject(argument);
        }
    }

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        // The ID is asked of the managed object, as the throwing script may have destroyed the
        // behaviour.
        Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(instance.Get()), std::string());
        return nullptr;
    }
    // Comes before HandleCoroutineReturnValue, which uses this behaviour to create the coroutine.
    if (result == nullptr || !IsInstanceConnected(instance.Get()))
        return nullptr;
    return HandleCoroutineReturnValue(method, result);
}

void MonoBehaviour::CallAwake()
{
    // Set before the script runs, so that an activation or load step triggered from inside the
    // awake method does not run it a second time. It is set even when the script has no such
    // method.
    m_DidAwake = true;
    if (!HasMethod(kMethodAwake))
        return;
    ScriptRef<MonoObject> instance(GetInstance());
    const bool succeeded = CallMethodInactive(Method(kMethodAwake));
    // A behaviour whose awake threw is disabled, unless the script has also destroyed it, in which
    // case there is nothing left to disable.
    if (!succeeded && IsInstanceConnected(instance.Get()))
        SetEnabled(false);
}

void MonoBehaviour::CallLazyStart()
{
    if (m_DidStart)
        return;
    // Set before the calls, so a start method that leads back here, for example by rendering, does
    // not start twice. The delayed call, the updates, the GUI and the render calls come through
    // here, and the first of them does the work.
    m_DidStart = true;
    ScriptRef<MonoObject> instance(GetInstance());
    if (HasMethod(kMethodCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(Method(kMethodCoroutineMain), nullptr);
        // The first method may have destroyed the behaviour, so this is checked before the method
        // table is read again.
        if (!IsInstanceConnected(instance.Get()))
            return;
    }
    if (HasMethod(kMethodCoroutineStart))
        InvokeMethodOrCoroutineChecked(Method(kMethodCoroutineStart), nullptr);
}

void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    // The cast holds because AddToManager queues this call with a behaviour as its object.
    static_cast<MonoBehaviour*>(object)->CallLazyStart();
}

// ---- Life cycle ----

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
        go->SetSupportedMessagesDirty();
    ScriptRef<MonoObject> instance(GetInstance());
    if (instance.Get() == nullptr)
    {
        // Without a managed instance there is no script to call, and the base class does its part
        // alone.
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool inert = IsInertStateAsset();
    if ((mode & kAnimationAwakeFromLoad) != 0 && IsGameObjectActive() && !inert &&
        HasMethod(kMethodOnDidApplyAnimationProperties))
    {
        CallMethodInactive(Method(kMethodOnDidApplyAnimationProperties));
        if (!IsInstanceConnected(instance.Get()))
            return;
    }
    // An enabled behaviour on an active game object is skipped here, because AddToManager does its
    // awake. This branch serves the rest: disabled behaviours on active objects, and assets
    // without a game object.
    if (!(!inert && GetEnabled() && IsGameObjectActive()))
    {
        const bool awakeForGameObject = !inert && !m_DidAwake && IsGameObjectActive();
        bool awakeAsAsset = false;
        if (!m_DidAwake && m_ScriptCache != nullptr)
        {
            // A state machine behaviour awakes as an asset if it is shared between animators or is
            // not persistent. An unshared persistent one is inert and stays silent. Other scripts
            // awake this way when they are scriptable objects.
            if (m_ScriptCache->IsStateMachineBehaviour())
                awakeAsAsset = m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent();
            else
                awakeAsAsset = IsScriptableObject();
        }
        if (awakeAsAsset || awakeForGameObject)
        {
            CallAwake();
            if (!IsInstanceConnected(instance.Get()))
                return;
            // An asset gets its enable method right after its awake; a disabled behaviour that
            // awoke for its game object does not.
            if (awakeAsAsset && HasMethod(kMethodAddToManager))
            {
                CallMethodInactive(Method(kMethodAddToManager));
                if (!IsInstanceConnected(instance.Get()))
                    return;
            }
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

void MonoBehaviour::AddBehaviourCallbacksToManagers()
{
    MonoScript* script = m_Script;
    // A missing script asset gives order 0, so a behaviour made from a class alone sorts like one
    // with the default order.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // A list is joined only when the script has the matching method, so behaviours without it cost
    // nothing per frame.
    if (HasMethod(kMethodUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kMethodFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kMethodLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kMethodRenderObject))
        GetRenderManager().AddOnRenderObject(m_RenderObjectNode);
    if (HasMethod(kMethodGUI))
    {
        if (IIMGUI* imgui = GetIIMGUI())
        {
            m_GUIDisplayTarget = imgui->QueryGUIDisplayTarget(GetClass());
            imgui->AddGUIScript(m_GUINode);
        }
        else
            printf_console(
                "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }
}

// The order matters: queue the start, link the lists, awake, call the enable method, then turn on
// the audio and image filters. The script may destroy or disable the behaviour in between, so the
// steps after a script call check both before going on.
void MonoBehaviour::AddToManager()
{
    ScriptRef<MonoObject> instance(GetInstance());
    if (instance.Get() == nullptr || IsInertStateAsset())
        return;
    // Queued before script code runs. If an update or render call comes first, it does the start
    // itself, and the delayed call then finds m_DidStart set and returns.
    if (HasMethod(kMethodCoroutineStart) || HasMethod(kMethodCoroutineMain))
        CallDelayed(&MonoBehaviour::DelayedStartCall, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr,
                    DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame |
                        DelayedCallManager::kDelayedCallFrameStart);
    AddBehaviourCallbacksToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        // A throwing awake has disabled the behaviour by now, so this check also covers that case
        // and the enable method is not called.
        if (!IsInstanceConnected(instance.Get()) || !GetEnabled())
            return;
    }
    if (HasMethod(kMethodAddToManager) && IsGameObjectActive())
    {
        ScriptingInvocationNoArgs invocation(Method(kMethodAddToManager));
        invocation.object = instance.Get();
        invocation.logContext = GetInstanceID();
        invocation.Invoke();
        if (!IsInstanceConnected(instance.Get()) || !GetEnabled())
            return;
    }
    // A script filter runs only while its behaviour is updated.
    if (m_AudioCustomFilter != nullptr)
        SetByPassOnDSP(false);
    if (HasMethod(kMethodRenderImageFilter))
    {
        // The filter belongs to a camera on the same game object; without one the script's image
        // method is not registered.
        if (Camera* camera = CameraOfGameObject(*this))
            camera->AddImageFilter(ImageFilterOf(*this, Method(kMethodRenderImageFilter)));
    }
}

void MonoBehaviour::UnlinkListNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

// Unlinking comes first, so no list still leads here while the script's removal methods run. The
// image filter is taken out before those methods too, as they may destroy the behaviour.
void MonoBehaviour::RemoveFromManager()
{
    UnlinkListNodes();
    if (m_AudioCustomFilter != nullptr)
        SetByPassOnDSP(true);
    ScriptRef<MonoObject> instance(GetInstance());
    if (instance.Get() != nullptr && HasMethod(kMethodRenderImageFilter))
    {
        if (Camera* camera = CameraOfGameObject(*this))
            camera->RemoveImageFilter(ImageFilterOf(*this, Method(kMethodRenderImageFilter)));
    }
    if (IsInertStateAsset() || !IsInstanceConnected(instance.Get()))
        return;
    // A script that was never awoken gets no removal call either, which keeps the calls paired.
    if (m_DidAwake)
    {
        // The two slots are called in this order, with a check after each call, because the first
        // may destroy the behaviour and the table that the second is read from.
        for (int slot : {int(kMethodRemoveFromManager), int(kMethodRemoveFromManagerInternal)})
        {
            if (!HasMethod(slot))
                continue;
            CallMethodInactive(Method(slot));
            if (!IsInstanceConnected(instance.Get()))
                return;
        }
    }
    if (HasMethod(kMethodCoroutineStart) || HasMethod(kMethodCoroutineMain))
    {
        // A behaviour removed before its start does not start while it is out of the managers.
        // Adding it again queues a new call.
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallDelayed(PPtr<Object>(this), &MonoBehaviour::DelayedStartCall, nullptr, nullptr);
    }
}

void MonoBehaviour::Deactivate(Orvane::DeactivateOperation operation)
{
    // Coroutines are stopped before the base class deactivates the component.
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Script code below may ask to destroy the same behaviour again. The flag turns that into an
    // error message instead of a second round of calls.
    if (m_IsBeingDestroyed)
    {
        LogBehaviourError("DestroyImmediate should not be called on the same game object when destroying a "
                          "MonoBehaviour",
                          GetInstanceID());
        return;
    }
    m_IsBeingDestroyed = true;
    ScriptRef<MonoObject> instance(GetInstance());
    // Without an awake the script never came to life, so it gets no destroy call.
    if (instance.Get() == nullptr || !m_DidAwake)
        return;
    // Scriptable objects are not taken out through the managers on destruction, so their removal
    // methods are called here, ahead of the destroy method.
    if (IsScriptableObject())
    {
        for (int slot : {int(kMethodRemoveFromManager), int(kMethodRemoveFromManagerInternal)})
        {
            if (!IsInstanceConnected(instance.Get()))
                return;
            if (HasMethod(slot))
                CallMethodInactive(Method(slot));
        }
    }
    if (IsInstanceConnected(instance.Get()) && HasMethod(kMethodOnDestroy))
        CallMethodInactive(Method(kMethodOnDestroy));
}

// Returns whether the instance is still connected after the removal methods have run; false means
// that one of them destroyed the object and the caller must not use it. With no script or no
// instance there is nothing to call and the result is true.
bool MonoBehaviour::WillUnloadScriptableObject()
{
    ScriptRef<MonoObject> instance(GetInstance());
    if (m_Script.IsNull() || instance.Get() == nullptr)
        return true;
    const bool stateMachine = m_ScriptCache != nullptr && m_ScriptCache->IsStateMachineBehaviour();
    // The same choice as for awakeAsAsset in AwakeFromLoad, so objects that awoke as assets are
    // the ones called here.
    const bool calls =
        stateMachine ? (m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent()) : IsScriptableObject();
    if (calls)
    {
        for (int slot : {int(kMethodRemoveFromManager), int(kMethodRemoveFromManagerInternal)})
        {
            if (!IsInstanceConnected(instance.Get()))
                break;
            if (HasMethod(slot))
                CallMethodInactive(Method(slot));
        }
    }
    return IsInstanceConnected(instance.Get());
}

void MonoBehaviour::MainThreadCleanup()
{
    // The object model detaches the instance right after this.
    KeepInstanceForPerFrameCalls(GetCachedScriptingObject());
    UnlinkListNodes();
    DetachCoroutines();
    // The same teardown as in ReleaseMonoInstance, the table pointer before the cache, except that
    // the cached object is left for the object model to detach.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
    m_IsUnsharedStateMachine = false;
    Behaviour::MainThreadCleanup();
}

void MonoBehaviour::SmartReset()
{
    Behaviour::SmartReset();
    // The script's Reset is looked up by name and runs outside play only.
    if (GetInstance() != nullptr && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

// Defaults are applied before the awake step, so the script's awake sees the reset values and does
// not have them overwritten afterwards.
void MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour, bool awake)
{
    behaviour.Reset();
    behaviour.SmartReset();
    if (awake)
        behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- Per-frame calls ----

void MonoBehaviour::CallUpdateMethod(int slot)
{
    // A raw pointer without a reference. The scope opened below is what keeps it usable once the
    // script makes the behaviour let go of it.
    ScriptingObjectPtr raw = GetInstance();
    if (raw == nullptr || IsInertStateAsset())
        return;
    // Opened before the start calls, so that an instance released by them can still be passed to
    // IsInstanceConnected.
    PerFrameCallScope scope;
    if (!m_DidStart)
    {
        CallLazyStart();
        if (!IsInstanceConnected(raw))
            return;
    }
    // Indexes the table without the null test of Method, relying on RebuildMonoInstance setting
    // m_Methods before it connects an instance.
    const ScriptingMethodMono& method = m_Methods[slot];
    // Added to the lists implies an active game object (deactivation removes it first), so
    // the game object is read only for a behaviour called from elsewhere.
    if (method.IsNull() || (!IsAddedToManager() && !IsGameObjectActive()))
        return;
    // What ScriptingInvocationNoArgs does, without building one: this runs once per
    // behaviour and frame. The script may destroy this object, so nothing of it is read after.
    const int instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    // The direct function pointer is used when there is one; otherwise the runtime's general call
    // does the same with no arguments. Both report an exception through the last parameter.
    if (method.fastMonoMethod != nullptr)
        method.fastMonoMethod(raw, &exception);
    else
        mono_runtime_invoke(method.method, raw, nullptr, &exception);
    if (exception != nullptr) [[unlikely]]
        Scripting::LogException(exception, instanceID, std::string());
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kMethodUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kMethodLateUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kMethodFixedUpdate);
}

void MonoBehaviour::RenderImageFilter(Orvane::Component* component, RenderTexture* source, RenderTexture* destination)
{
    auto* behaviour = static_cast<MonoBehaviour*>(component);
    // This is a plain callback stored in the camera's filter, so it repeats the checks that the
    // other entry points make on their own behaviour.
    if (behaviour == nullptr || behaviour->IsInertStateAsset())
        return;
    ScriptRef<MonoObject> instance(behaviour->GetInstance());
    if (instance.Get() == nullptr)
        return;
    // Rendering can come before the first update, so the start calls may have to run here. They
    // can also destroy the behaviour, hence the check that follows.
    behaviour->CallLazyStart();
    if (!IsInstanceConnected(instance.Get()) || !behaviour->HasMethod(kMethodRenderImageFilter))
        return;
    ScriptingInvocation invocation(behaviour->Method(kMethodRenderImageFilter));
    invocation.object = instance.Get();
    invocation.logContext = behaviour->GetInstanceID();
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(destination));
    invocation.Invoke();
}

void MonoBehaviour::InvokeOnRenderObject()
{
    ScriptRef<MonoObject> instance(GetInstance());
    if (instance.Get() == nullptr)
        return;
    CallLazyStart();
    // Checked after the start calls, which may have destroyed the behaviour or deactivated its
    // game object.
    if (!IsInstanceConnected(instance.Get()) || !HasMethod(kMethodRenderObject) || !IsGameObjectActive())
        return;
    ScriptingInvocationNoArgs invocation(Method(kMethodRenderObject));
    invocation.object = instance.Get();
    invocation.logContext = GetInstanceID();
    invocation.Invoke();
}

bool MonoBehaviour::DoGUI(int layoutType, int skin, int displayIndex)
{
    IIMGUI* imgui = GetIIMGUI();
    ScriptRef<MonoObject> instance(GetInstance());
    // False tells the caller that no GUI method ran.
    if (imgui == nullptr || instance.Get() == nullptr || !HasMethod(kMethodGUI))
        return false;
    CallLazyStart();
    // The start calls may have destroyed the behaviour.
    if (!IsInstanceConnected(instance.Get()))
        return false;
    // OnGUI may destroy its own behaviour and go on drawing controls, whose IDs come from this
    // list: it lives until the pass is over.
    GetObjectGUIState();
    const std::shared_ptr<ObjectGUIState> ids = m_ObjectGUIState;
    return imgui->MonoBehaviourDoGUI(displayIndex, *ids, layoutType, skin, Method(kMethodGUI),
                                     PPtr<MonoBehaviour>(this));
}

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    // Made on first use and then kept, so control IDs are drawn from the same list from one GUI
    // pass to the next.
    if (m_ObjectGUIState == nullptr)
        m_ObjectGUIState = std::make_shared<ObjectGUIState>();
    return *m_ObjectGUIState;
}

// ---- Engine messages ----

namespace
{
// Whether a handler's parameter is a plain object, which takes a message's value only boxed: a
// value passed as it stands would have its address read as an object.
bool DeclaresPlainObject(ScriptingClassPtr parameter)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The comparison is exact: a parameter of a more specific class is not a plain object. A null
    // parameter, from a handler without arguments, gives false as well.
    return parameter != nullptr && manager != nullptr && parameter == manager->GetCommonClasses().systemObject;
}

// An integer message reaches a script as its handler declares the parameter. A message whose
// integer stands for a legacy network player hands a handler declaring the player type a real
// player value (held in `player`, which the call reads by address); a handler declaring a
// plain object gets the value boxed as the message's named type (the integer's own type when
// the engine library has none); any other handler gets the integer.
void AddIntMessageArgument(ScriptingArguments& arguments, ScriptingClassPtr parameter, const MessageIdentifier& message,
                           int value, OrvaneEngine::Layout::NetworkPlayer& player)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const bool namesPlayer = message.scriptParamName != nullptr &&
                             std::strcmp(message.scriptParamName, "NetworkPlayer") == 0 &&
                             core.networkPlayer != nullptr;
    // Filled for any integer message, but used only when the message names the player type and the
    // handler's parameter asks for it.
    player.index = value;
    if (namesPlayer && parameter == core.networkPlayer)
    {
        arguments.AddStruct(&player);
        return;
    }
    if (!DeclaresPlainObject(parameter))
    {
        arguments.AddInt(value);
        return;
    }
    // Not null here: DeclaresPlainObject returned true above, which it does only with a manager.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (namesPlayer)
    {
        arguments.AddObject(scripting_value_box(core.networkPlayer, &player));
        return;
    }
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    ScriptingClassPtr named =
        message.scriptParamName != nullptr && common.orvaneEngineImage != nullptr
            ? scripting_class_from_name(common.orvaneEngineImage, "OrvaneEngine", message.scriptParamName)
            : nullptr;
    // For a plain object parameter, the value 3 is boxed as the type the message names, so the
    // script can cast it back to that type. Without a name, or when the engine library has no such
    // class, it is boxed as a 32-bit integer.
    arguments.AddObject(scripting_value_box(named != nullptr ? named : common.int32, &value));
}

// A boolean or float message: the value, or for a plain object parameter the value boxed as its
// own type.
void AddBoolMessageArgument(ScriptingArguments& arguments, ScriptingClassPtr parameter, bool value)
{
    if (!DeclaresPlainObject(parameter))
    {
        arguments.AddBoolean(value);
        return;
    }
    // The managed boolean is one byte.
    const uint8_t managed = value ? 1 : 0;
    // The manager needs no test, since DeclaresPlainObject has already found it.
    arguments.AddObject(scripting_value_box(GetScriptingManagerPtr()->GetCommonClasses().boolean, &managed));
}

void AddFloatMessageArgument(ScriptingArguments& arguments, ScriptingClassPtr parameter, float value)
{
    if (!DeclaresPlainObject(parameter))
    {
        arguments.AddFloat(value);
        return;
    }
    arguments.AddObject(scripting_value_box(GetScriptingManagerPtr()->GetCommonClasses().floatSingle, &value));
}
} // namespace

void MonoBehaviour::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    // The receiver was passed as a Component pointer, so it is cast back to exactly that before
    // the cast down. Going from void straight to MonoBehaviour would skip a base class offset if
    // there is one.
    auto* behaviour = static_cast<MonoBehaviour*>(static_cast<Orvane::Component*>(receiver));
    ScriptRef<MonoObject> instance(behaviour->GetInstance());
    if (instance.Get() == nullptr || behaviour->IsInertStateAsset())
        return;
    const int slot = kFixedMethodSlotCount + messageID;
    if (!behaviour->HasMethod(slot))
        return;
    const Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    // A disabled behaviour still receives messages that lack this option.
    if (!behaviour->GetEnabled() &&
        (handler.MessageIDToMessageIdentifier(messageID).options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    const ScriptingMethodMono& method = behaviour->Method(slot);
    ScriptingInvocation invocation(method);
    invocation.object = instance.Get();
    invocation.logContext = behaviour->GetInstanceID();
    // Null for a handler without parameters. The value is then added below in its plain form, and
    // AdjustArgumentsToMatchMethod fits the arguments to the handler before the call.
    ScriptingClassPtr parameterClass =
        scripting_method_get_argument_count(method.method) > 0
            ? scripting_class_from_type(scripting_method_get_nth_argumenttype(method.method, 0))
            : nullptr;
    // A value argument passed by address lives here until the call returns.
    OrvaneEngine::Layout::NetworkPlayer player{};
    switch (data.type)
    {
    case MessageIdentifier::kNoParameter:
        break;
    case MessageIdentifier::kInt:
        AddIntMessageArgument(invocation.arguments, parameterClass, handler.MessageIDToMessageIdentifier(messageID),
                              data.GetInt(), player);
        break;
    case MessageIdentifier::kBool:
        AddBoolMessageArgument(invocation.arguments, parameterClass, data.GetBool());
        break;
    case MessageIdentifier::kFloat:
        AddFloatMessageArgument(invocation.arguments, parameterClass, data.GetFloat());
        break;
    case MessageIdentifier::kScriptObject:
    {
        ScriptingObjectPtr argument = data.scriptingObjectData;
        ScriptingClassPtr argumentClass = scripting_object_get_class(argument);
        // An argument of the wrong class is reported and the call dropped, because the invocation
        // would pass the reference on as if it were of the declared class.
        if (parameterClass != nullptr && argumentClass != nullptr &&
            !scripting_class_is_subclass_of(argumentClass, parameterClass))
        {
            LogBehaviourError(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                     scripting_method_get_name(method.method), scripting_class_get_name(parameterClass),
                                     scripting_class_get_name(argumentClass)),
                              behaviour->GetInstanceID());
            return;
        }
        invocation.arguments.AddObject(argument);
        break;
    }
    case MessageIdentifier::kCollision:
        // The 3D physics module makes the script's view of the record (none without it).
        invocation.arguments.AddObject(
            GetIPhysics() != nullptr ? GetIPhysics()->ConvertContactToMono(reinterpret_cast<Collision*>(data.data))
                                     : nullptr);
        break;
    case MessageIdentifier::kCollision2D:
        // The 2D physics module makes the script's view of the record (none without it).
        invocation.arguments.AddObject(GetIPhysics2D() != nullptr ? GetIPhysics2D()->ConvertCollision2DToScripting(
                                                                        reinterpret_cast<Collision2D*>(data.data))
                                                                  : nullptr);
        break;
    default:
        // The remaining message types carry an engine object pointer, which reaches the script as
        // its managed wrapper.
        invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(reinterpret_cast<Object*>(data.data)));
        break;
    }
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A handler that returns an enumerator becomes a coroutine. The connection is checked first,
    // since the handler may have destroyed the behaviour that would run it.
    if (exception == nullptr && result != nullptr && IsInstanceConnected(instance.Get()))
        behaviour->HandleCoroutineReturnValue(method, result);
}

bool MonoBehaviour::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    auto* behaviour = static_cast<MonoBehaviour*>(static_cast<Orvane::Component*>(receiver));
    // Uses the same slot as HandleNotifications but leaves out the enabled and inert checks, so
    // true does not promise that the script will be called.
    return behaviour->GetInstance() != nullptr && behaviour->HasMethod(kFixedMethodSlotCount + messageID);
}

int MonoBehaviour::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    const Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    struct MessageBit
    {
        const char* name;
        int bit;
    };
    // Several names share a bit: 2 stands for collision enter or exit, and 256 for the three 2D
    // collision messages. A script with OnCollisionEnter and OnTriggerStay gives 2 | 512 = 514.
    static const MessageBit kMessageBits[] = {
        {"OnCollisionStay", 1},     {"OnCollisionEnter", 2}, {"OnCollisionExit", 2},      {"OnWillRenderObject", 16},
        {"OnAnimatorMove", 64},     {"OnAnimatorIK", 128},   {"OnCollisionEnter2D", 256}, {"OnCollisionExit2D", 256},
        {"OnCollisionStay2D", 256}, {"OnTriggerStay", 512},
    };
    int mask = 0;
    for (const MessageBit& entry : kMessageBits)
    {
        const int messageID = handler.MessageNameToID(entry.name);
        // A name the handler does not know gives a negative ID, which must not be turned into a
        // slot, as it would land among the fixed methods.
        if (messageID >= 0 && HasMethod(kFixedMethodSlotCount + messageID))
            mask |= entry.bit;
    }
    return mask;
}

// The managed helper is passed the class's type object. Null comes back for a null class and when
// the helper was not found.
ScriptingObjectPtr MonoBehaviour::RequiredComponentsOf(ScriptingClassPtr klass)
{
    const ScriptingMethodMono& method = GetCoreScriptingClasses().attributeHelperEngineGetRequiredComponents;
    if (klass == nullptr || method.IsNull())
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(scripting_class_get_object(klass));
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

ScriptingObjectPtr MonoBehaviour::RequiredComponentsOf(const MonoBehaviour& behaviour)
{
    return RequiredComponentsOf(behaviour.GetClass());
}

// ---- Class ----

void MonoBehaviour::InitializeClass()
{
    // Lets data stored under an older field name be read into the field that now has the last name
    // given.
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    Orvane::GameObject::RegisterAllMessagesHandler(kClassMonoBehaviour, &MonoBehaviour::HandleNotifications,
                                                   &MonoBehaviour::CanHandleNotifications);
    // Managed coroutine and operation wrappers call these when they are finalised, to give up the
    // native object they hold.
    OrvaneEngine::Coroutine::s_Finalize = &Coroutine::CleanupCoroutineGC;
    OrvaneEngine::AsyncOperation::s_Finalize = [](void* native) { static_cast<AsyncOperation*>(native)->Release(); };
    // Both hooks are needed for loading: one asks an object which script it refers to, the other
    // hands the behaviour that script so it can build its instance. CleanupClass clears them
    // again.
    PersistentManager::SetProduceBehaviourScriptHook(&ProduceLoadedBehaviourScript);
    SetBehaviourScriptInstanceIDHook(&LoadedBehaviourScriptInstanceID);
    InitializeMonoBehaviourAnimationBindingInterface();
}

void MonoBehaviour::CleanupClass()
{
    PersistentManager::SetProduceBehaviourScriptHook(nullptr);
    SetBehaviourScriptInstanceIDHook(nullptr);
    // The coroutine and operation finalisers stay: wrappers may be finalised after the engine
    // is gone, and what they hold is freed then.
    CleanupMonoBehaviourAnimationBindingInterface();
}

void RegisterClass_MonoBehaviour()
{
    RegisterInitializeClassCallback(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass,
                                    &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
}

// ---- Transfer of the engine half ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

// Returns the script reference instead of storing it. SetScript compares the new reference with
// m_Script, so writing the member here would make it see no change and build no instance.
template<class TransferFunction>
PPtr<MonoScript> MonoBehaviour::TransferEngineData(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    return script;
}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    // The returned reference is dropped, so reading through this function alone does not change
    // the script. The redirected transfers below pass it to SetScript.
    TransferEngineData(transfer);
}

INSTANTIATE_TEMPLATE_TRANSFER(MonoBehaviour)

// The script half follows the engine half: it exists only once the script reference has
// given the behaviour its managed instance, and it is read over that instance.
template<class TransferFunction>
void MonoBehaviour::TransferScriptHalf(TransferFunction& transfer)
{
    // Without an instance or a cache the script half is left out and the engine half stands alone.
    ScriptingObjectPtr instance = GetInstance();
    if (instance != nullptr && m_ScriptCache != nullptr)
        TransferScriptingObject(transfer, instance, GetClass(), m_ScriptCache);
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)
{
    TransferEngineData(transfer);
    TransferScriptHalf(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    // SetScript finishes before the script half starts, because it creates the instance and cache
    // that the fields are read into. If the script is unchanged, the existing instance is filled
    // again.
    SetScript(TransferEngineData(transfer), nullptr);
    TransferScriptHalf(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    SetScript(TransferEngineData(transfer), nullptr);
    TransferScriptHalf(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    // The engine and script halves are wrapped in one root node, so the script's fields appear
    // beside the engine's instead of in a nested type.
    transfer.BeginTransfer("Base", "MonoBehaviour", reinterpret_cast<char*>(this), 0);
    TransferEngineData(transfer);
    TransferScriptHalf(transfer);
    transfer.EndTransfer();
}

void MonoBehaviour::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    // Returns without EndTransfer, as no node was opened when the root was not found.
    if (transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, true) == SafeBinaryRead::kNotFound)
        return;
    SetScript(TransferEngineData(transfer), nullptr);
    // Renamed script fields are looked up under the script class's name (kept until the end).
    std::string className;
    if (GetInstance() != nullptr && m_ScriptCache != nullptr)
    {
        className = GetScriptClassName();
        // Set after SetScript, which decides the class, and before the script fields, whose
        // renames depend on it. The string is declared outside this block because its pointer is
        // in use until EndTransfer.
        transfer.OverrideRootTypeName(className.c_str());
        TransferScriptHalf(transfer);
    }
    transfer.EndTransfer();
}

void MonoBehaviour::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)
{
    // Visits object references, so the name is not transferred here.
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    // While references are only being collected, the script stays as it is. When remapped values
    // are written back, the script is set first, so the script half goes over the instance that
    // belongs to the new reference.
    if (transfer.IsWriteBack())
        SetScript(script, nullptr);
    TransferScriptHalf(transfer);
}

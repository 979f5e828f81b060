/*
 * Builds and shares the per-class script caches: what kind of script a class is, and which of its
 * methods answer the engine's fixed callbacks and messages. A class is turned into an identifier,
 * the identifier into a hash key, and the script manager finds the cache under that key or has it
 * built here; with no manager, a new cache is made for the caller. Building classifies the class
 * first and fills the method table only for usable script classes. The name and validator tables
 * and the RPC callback are global and are read during a build, so changing them does not alter
 * caches already built.
 */
#include "Runtime/Scripting/MonoScriptCache.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash2.h"

#include <cstring>
#include <map>

namespace
{
constexpr uint32_t kScriptCacheHashSeed = 0xd00dd00d;

ScriptingMethodMono RenderImageFilterValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                      Object* object);
ScriptingMethodMono SerializeNetViewValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                     Object* object);
ScriptingMethodMono NetworkInstantiateValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                       Object* object);
ScriptingMethodMono AudioFilterReadValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                    Object* object);

// Indexed by method slot, in step with the validator table below. "Start" and "Main" stand twice,
// because one pair of slots refuses coroutines and the other accepts them. Slots with an empty
// name are passed over when a cache is filled.
const char* gMethodNames[kMethodNameTableSize] = {"Update",
                                                  "LateUpdate",
                                                  "FixedUpdate",
                                                  "Awake",
                                                  "Start",
                                                  "Main",
                                                  "OnRenderObject",
                                                  "OnEnable",
                                                  "OnDisable",
                                                  "OnDisableINTERNAL",
                                                  "Start",
                                                  "Main",
                                                  "OnRenderImage",
                                                  "OnDrawGizmos",
                                                  "OnGUI",
                                                  "OnValidate",
                                                  "OnSerializeNetworkView",
                                                  "OnNetworkInstantiate",
                                                  "OnDestroy",
                                                  "OnAudioFilterRead",
                                                  "OnDidApplyAnimationProperties",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  ""};

// Entry n checks the method named by entry n above, so the two tables must be reordered together:
// 12 is OnRenderImage, 16 OnSerializeNetworkView, 17 OnNetworkInstantiate and 19
// OnAudioFilterRead. A null entry means the general rule: no parameters, and no coroutine outside
// the coroutine slots.
ValidateMethodCallback gValidateMethodCallbacks[kMethodNameTableSize] = {nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         &RenderImageFilterValidateCallback,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         &SerializeNetViewValidateCallback,
                                                                         &NetworkInstantiateValidateCallback,
                                                                         nullptr,
                                                                         &AudioFilterReadValidateCallback,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr,
                                                                         nullptr};

// While this is null, a build does not look for RPC methods.
MonoRPCCallback gMonoRPCCallback = nullptr;

int ScriptCacheErrorInstanceID(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Errors of a cache build are tagged with the script manager so that a reload clears them.
int ScriptCacheErrorIdentifier()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogScriptCacheError(const std::string& message, Object* object, int identifier)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, ScriptCacheErrorInstanceID(object), identifier);
}

const char* ScriptCacheClassName(ScriptingClassPtr klass)
{
    const char* name = mono_class_get_name(klass);
    return name != nullptr ? name : "";
}

ScriptingMethodMono RenderImageFilterValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                      Object* object)
{
    const ScriptingClassPtr renderTexture = GetCoreScriptingClasses().renderTexture;
    // The check logs the reason for a refusal itself. The empty method returned then is the same
    // value an unfilled slot holds.
    if (Check2MethodParameters(method, klass, renderTexture, renderTexture, object, GetScriptingManagerPtr()))
        return method;
    return ScriptingMethodMono();
}

ScriptingMethodMono SerializeNetViewValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                     Object* object)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // One argument is checked as the stream alone. Any other count goes to the two-parameter
    // check, so a method with three parameters is told that it needs exactly two.
    const bool passed = scripting_method_get_argument_count(method.method) == 1
                            ? CheckMethodParameters(method, klass, &core.bitStream, 1, object, GetScriptingManagerPtr())
                            : Check2MethodParameters(method, klass, core.bitStream, core.networkMessageInfo, object,
                                                     GetScriptingManagerPtr());
    return passed ? method : ScriptingMethodMono();
}

ScriptingMethodMono NetworkInstantiateValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                       Object* object)
{
    const ScriptingClassPtr info = GetCoreScriptingClasses().networkMessageInfo;
    if (CheckMethodParameters(method, klass, &info, 1, object, GetScriptingManagerPtr()))
        return method;
    return ScriptingMethodMono();
}

ScriptingMethodMono AudioFilterReadValidateCallback(ScriptingMethodMono method, ScriptingClassPtr klass, Object* object)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The expected classes come from the manager's common classes, so without a manager the method
    // is refused and nothing is logged.
    if (manager == nullptr)
        return ScriptingMethodMono();
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (Check2MethodParameters(method, klass, common.floatSingleArray, common.int32, object, manager))
        return method;
    return ScriptingMethodMono();
}

// The class's methods then its parents', up to and including the engine's Object.
std::vector<ScriptingMethodMono> CollectScriptCacheMethods(ScriptingClassPtr klass)
{
    std::vector<ScriptingMethodMono> all;
    const ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        // The most derived class comes first in the list; the override rule in
        // FillScriptCacheMethods depends on this order.
        scripting_class_get_methods(current, all);
        // Stops after the engine's Object has been added, which keeps the methods of classes above
        // it out of the table. A class that does not descend from it is followed up to its root.
        if (current == engineObject)
            break;
    }
    return all;
}

struct ScriptCacheCStringLess
{
    // Compares the text. The default order of const char* keys would compare addresses, and a
    // lookup with a name from another table would miss. The map does not copy the names either, so
    // they must outlive it.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using ScriptCacheMethodMap = std::map<const char*, ScriptingMethodMono, ScriptCacheCStringLess>;

bool IsSystemObjectClass(ScriptingClassPtr klass)
{
    // False without a manager as well, so then no parameter is accepted for being the system
    // object class.
    ScriptingManager* manager = GetScriptingManagerPtr();
    return klass != nullptr && manager != nullptr && klass == manager->GetCommonClasses().systemObject;
}

ScriptingClassPtr ScriptCacheParameterClass(ScriptingMethodPtr method, int index)
{
    return scripting_class_from_type(scripting_method_get_nth_argumenttype(method, index));
}

// The message's single parameter against the class the message sends; empty when accepted,
// else the expected type's name.
bool ScriptMessageParameterAccepted(ScriptingClassPtr parameter, const MessageIdentifier& message,
                                    std::string& expected)
{
    const char* expectedName = message.scriptParamName;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (expectedName != nullptr && manager != nullptr)
    {
        ScriptingClassPtr named =
            scripting_class_from_name(manager->GetCommonClasses().orvaneEngineImage, "OrvaneEngine", expectedName);
        // The class found by name must be the parameter's class exactly; a base or derived class
        // falls through to the tests below.
        if (named != nullptr && named == parameter)
            return true;
    }
    // A parameter of the system object class is accepted for whatever the message sends.
    if (IsSystemObjectClass(parameter))
        return true;
    const int classID = message.parameterClassId;
    // Ids from 100000 up have no native class to compare by inheritance: kScriptObject takes any
    // parameter class, and another id must equal the one the manager gives for the parameter's
    // class.
    if (classID >= 100000)
    {
        if (classID == MessageIdentifier::kScriptObject ||
            (manager != nullptr && manager->ClassIDForScriptingClass(parameter) == classID))
            return true;
        expected = expectedName != nullptr ? expectedName : "";
        return false;
    }
    // A negative id is not looked up and gives null, which leads to the refusal at the end.
    const char* nativeName = classID >= 0 ? Object::ClassIDToString(classID) : nullptr;
    if (nativeName != nullptr)
    {
        // A negative result means that the parameter's class has no native counterpart, and the
        // message is refused with the native name as the expected type.
        const int native = Scripting::GetClassIDFromScriptingClass(parameter);
        if (native >= 0 && Object::IsDerivedFromClassID(native, classID))
            return true;
        expected = nativeName;
        return false;
    }
    expected = expectedName != nullptr ? expectedName : "";
    return false;
}

void FillScriptCacheMethods(MonoScriptCache& cache, std::vector<ScriptingMethodMono>& slots, ScriptingClassPtr klass,
                            Object* object)
{
    const std::vector<ScriptingMethodMono> all = CollectScriptCacheMethods(klass);
    ScriptCacheMethodMap byName;
    // Walks from the base classes down, so that a derived method overwrites its parent's. If B
    // derives from A and both have Update, the list is B.Update, A.Update; A's is stored first,
    // then replaced by B's. Of overloads within one class, the one listed first stays. Static
    // methods are left out and cannot hide an instance method.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (scripting_method_is_instance(it->method))
            byName[scripting_method_get_name(it->method)] = *it;

    const std::string className = ScriptCacheClassName(klass);
    const int identifier = ScriptCacheErrorIdentifier();
    ScriptingManager* manager = GetScriptingManagerPtr();
    const ScriptingClassPtr iEnumerator = manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;
    for (int slot = 0; slot < kFixedMethodSlotCount; ++slot)
    {
        const char* name = gMethodNames[slot];
        if (name[0] == '\0')
            continue;
        auto found = byName.find(name);
        if (found == byName.end())
            continue;
        const ScriptingMethodMono method = found->second;
        // A validator decides alone: the parameter and coroutine rules below are not applied to
        // its slot, and its result is stored even when it is empty.
        if (gValidateMethodCallbacks[slot] != nullptr)
        {
            slots[slot] = gValidateMethodCallbacks[slot](method, klass, object);
            continue;
        }
        // Slots without a validator take only methods with no parameters; otherwise the slot stays
        // empty and an error is logged.
        if (scripting_method_get_argument_count(method.method) != 0)
        {
            LogScriptCacheError("Script error (" + className + "): " + name + "() can not take parameters.", object,
                                identifier);
            continue;
        }
        ScriptingClassPtr returned = scripting_class_from_type(scripting_method_get_returntype(method.method));
        // A Start returning the enumerator type fills only the coroutine slot; its plain slot is
        // skipped without an error, since the method is still used. An Update of that kind is an
        // error. A Start returning anything else passes for both slots and fills both. Without a
        // manager iEnumerator is null and this test never applies.
        if (returned != nullptr && returned == iEnumerator && slot != kMethodCoroutineStart &&
            slot != kMethodCoroutineMain)
        {
            if (slot != kMethodStart && slot != kMethodMain)
                LogScriptCacheError("Script error (" + className + "): " + name + "() can not be a coroutine.", object,
                                    identifier);
            continue;
        }
        slots[slot] = method;
    }

    const Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    // Message slots follow the fixed ones: message 3 is stored at kFixedMethodSlotCount + 3. The
    // message id is therefore part of the table's layout, and a reader must add the same offset.
    for (int i = 0; i < handler.GetMessageCount(); ++i)
    {
        const MessageIdentifier message = handler.MessageIDToMessageIdentifier(i);
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        auto found = byName.find(handler.MessageIDToName(i));
        if (found == byName.end())
            continue;
        const ScriptingMethodMono method = found->second;
        const std::string head = std::string("Script error: ") + handler.MessageIDToName(i) + "\n";
        const std::string tail = "The message will be ignored.";
        const int parameters = scripting_method_get_argument_count(method.method);
        std::string expected;
        // A method without parameters is accepted even if the message sends one. With exactly one
        // parameter, the message must send something and the types must agree.
        if (parameters == 0)
            slots[kFixedMethodSlotCount + i] = method;
        else if (parameters >= 2)
            LogScriptCacheError(head + "The message must have 0 or 1 parameters.\n" + tail, object, identifier);
        else if (handler.MessageIDToParameter(i) == 0)
            LogScriptCacheError(head + "The message may not have any parameters.\n" + tail, object, identifier);
        else if (ScriptMessageParameterAccepted(ScriptCacheParameterClass(method.method, 0), message, expected))
            slots[kFixedMethodSlotCount + i] = method;
        else
            LogScriptCacheError(head + "This message parameter has to be of type: " + expected + "\n" + tail, object,
                                identifier);
    }

    const ScriptingClassPtr rpc = GetCoreScriptingClasses().rPC;
    // Searches the full list, not the map by name, so overridden versions and overloads are
    // reported too and the callback can receive the same name more than once.
    if (gMonoRPCCallback != nullptr && rpc != nullptr)
        for (const ScriptingMethodMono& method : all)
            if (scripting_method_is_instance(method.method) && scripting_method_has_attribute(method.method, rpc))
                gMonoRPCCallback(scripting_method_get_name(method.method));
    (void)cache;
}
} // namespace

void MonoScriptCache::Retain()
{
    // The reference is taken before the manager is asked, so the cache is already held while it is
    // being registered.
    m_RefCount.fetch_add(1, std::memory_order_acq_rel);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A cache made while there was no manager enters the manager's table here, at a later Retain.
    // If the key already has an entry, that entry is left alone.
    if (manager != nullptr && manager->GetMonoScriptCache(m_ScriptKey) == nullptr)
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // Once the count is down another thread may free the cache: nothing of it is read after.
    const uint32_t key = m_ScriptKey;
    const MonoScriptCache* self = this;
    // fetch_sub returns the count before the subtraction. From 2 it leaves 1, and the manager is
    // told below; from 1 it leaves 0, and the cache is deleted here without a notice to the
    // manager.
    const int remaining = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        delete this;
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->NotifyScriptCacheRelease(key, self);
}

MonoScriptCache::~MonoScriptCache()
{
    // The cache owns the published serialization data, which must not be used once the last
    // reference is gone.
    DeleteCachedSerializationData(m_SerializationCache.load(std::memory_order_acquire));
}

CachedSerializationData* MonoScriptCache::PublishSerializationCache(CachedSerializationData* built)
{
    CachedSerializationData* expected = nullptr;
    // Several threads may build the data at once, and the first to publish wins. The strong form
    // matters: a spurious failure of the weak one would leave expected null, so the new data would
    // be deleted and null returned.
    if (m_SerializationCache.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
        return built;
    // The loser's data is destroyed and the winner's returned, so a caller must go on with the
    // returned pointer and not with the one it passed in.
    DeleteCachedSerializationData(built);
    return expected;
}

uint32_t GenerateMonoScriptCacheHash(const std::string& identifier)
{
    // Equal identifiers give equal keys, which is what lets scripts of the same class find one
    // cache.
    return MurmurHash2A(identifier.data(), identifier.size(), kScriptCacheHashSeed);
}

void AppendNestedClassName(ScriptingClassPtr klass, std::string& out)
{
    // Nesting is bounded by the registry's classes; a declaring type never repeats.
    std::vector<ScriptingClassPtr> chain;
    // Collects from the inside out, then writes in reverse: Inner within Middle within Outer gives
    // "Outer+Middle+Inner". The text is appended, so the caller clears the string first. The limit
    // of 64 also ends the walk if the declaring types ever formed a loop.
    for (ScriptingClassPtr current = klass; current != nullptr && chain.size() < 64;
         current = scripting_class_get_declaring_type(current))
        chain.push_back(current);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (it != chain.rbegin())
            out += '+';
        out += ScriptCacheClassName(*it);
    }
}

void GetScriptClassIdComponents(ScriptingClassPtr klass, std::string& assembly, std::string& nameSpace,
                                std::string& name)
{
    const char* assemblyName = scripting_class_get_assemblyname(klass);
    assembly = assemblyName != nullptr ? assemblyName : "";
    ScriptingClassPtr outermost = klass;
    // The namespace is read from the outermost class, because .NET metadata records it there and
    // not on nested types.
    for (int depth = 0; depth < 64 && scripting_class_get_declaring_type(outermost) != nullptr; ++depth)
        outermost = scripting_class_get_declaring_type(outermost);
    const char* ns = scripting_class_get_namespace(outermost);
    nameSpace = ns != nullptr ? ns : "";
    name.clear();
    AppendNestedClassName(klass, name);
}

std::string BuildScriptClassId(ScriptingClassPtr klass)
{
    // All unresolved classes get the same identifier, and so the same key.
    if (klass == nullptr)
        return "ClassNotFound";
    std::string assembly, nameSpace, name;
    GetScriptClassIdComponents(klass, assembly, nameSpace, name);
    // Class Inner nested in Outer, in namespace "Demo" of assembly "Game", gives
    // "Game:Demo:Outer+Inner".
    return Format("%s:%s:%s", assembly.c_str(), nameSpace.c_str(), name.c_str());
}

MonoScriptCache* CreateMonoScriptCache(const std::string& identifier, ScriptingClassPtr klass, Object* object)
{
    auto* cache = new MonoScriptCache(GenerateMonoScriptCacheHash(identifier), klass);
    // The order of the tests decides the reported type: null comes first because the others query
    // the class, and a class both abstract and generic is reported as abstract. Each early return
    // leaves the method table unfilled, so the script type has to be looked at before a slot is
    // read.
    if (klass == nullptr)
    {
        cache->m_ScriptType = kScriptTypeNothingAssigned;
        return cache;
    }
    if (scripting_class_is_abstract(klass))
    {
        cache->m_ScriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    if (scripting_class_is_generic(klass) || scripting_class_is_inflated(klass))
    {
        cache->m_ScriptType = kScriptTypeClassIsGeneric;
        return cache;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // A base class missing from the core classes is skipped; if both are null, every class that
    // gets here counts as not derived.
    if (core.monoBehaviour != nullptr && scripting_class_has_parent(klass, core.monoBehaviour))
        cache->m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (core.scriptableObject != nullptr && scripting_class_has_parent(klass, core.scriptableObject))
        cache->m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->m_ScriptType = kScriptTypeClassNotDerivedFromMonoBehaviour;
        return cache;
    }
    // Sized before the fill, which writes by index and does not grow the table: the fixed slots,
    // then one for each registered message, all empty at first.
    cache->m_Methods.assign(kFixedMethodSlotCount + Orvane::GameObject::GetMessageHandler().GetMessageCount(),
                            ScriptingMethodMono());
    FillScriptCacheMethods(*cache, cache->m_Methods, klass, object);
    cache->m_IsStateMachineBehaviour =
        core.stateMachineBehaviour != nullptr && scripting_class_has_parent(klass, core.stateMachineBehaviour);
    cache->m_IsSharedBetweenAnimators = core.sharedBetweenAnimatorsAttribute != nullptr &&
                                        scripting_class_has_attribute(klass, core.sharedBetweenAnimatorsAttribute);
    return cache;
}

MonoScriptCache* AcquireMonoScriptCache(ScriptingClassPtr klass, Object* object)
{
    const std::string identifier = BuildScriptClassId(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return CreateMonoScriptCache(identifier, klass, object); // its first reference is the caller's
    // The callback refers to this function's locals, so the manager may run it during this call
    // but must not keep it.
    return manager->AcquireScriptCache(GenerateMonoScriptCacheHash(identifier),
                                       [&] { return CreateMonoScriptCache(identifier, klass, object); });
}

MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* object)
{
    const std::string identifier = BuildScriptClassId(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager nothing is looked up: two calls for one class give two separate caches,
    // each to be released by its caller.
    if (manager == nullptr)
        return CreateMonoScriptCache(identifier, klass, object);
    return manager->FindOrRegisterScriptCache(GenerateMonoScriptCacheHash(identifier),
                                              [&] { return CreateMonoScriptCache(identifier, klass, object); });
}

bool IsValidScriptType(int type)
{
    // Tests a range, so it depends on the order of the enumeration: a value placed between the two
    // ends counts as valid.
    return type >= kScriptTypeMonoBehaviourDerived && type <= kScriptTypeEditorScriptableObjectDerived;
}

std::string FormatScriptTypeError(int type, const std::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (type)
    {
    case kScriptTypeNotInitialized:
        return Format("The class named '%s' is not yet initialized!", name);
    case kScriptTypeClassNotDerivedFromMonoBehaviour:
        return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptTypeClassDoesNotExist:
        return Format("The class named '%s' does not exist!", name);
    case kScriptTypeClassIsAbstract:
        return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeClassIsInterface:
        return Format("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptTypeClassIsGeneric:
        return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptTypeNothingAssigned:
        return "The referenced script on this Behaviour is missing!";
    // Types without a message, the valid ones among them, give an empty text.
    default:
        return std::string();
    }
}

void RegisterValidateMethodCallback(int slot, ValidateMethodCallback validator, const char* methodName)
{
    if (slot < 0 || slot >= kMethodNameTableSize)
        return;
    // Only the pointer is stored, so the name must stay alive as long as the table uses it. A null
    // name becomes empty, which makes the fill pass over the slot even if a validator is set. An
    // existing entry is replaced, and a slot outside the table is ignored.
    gMethodNames[slot] = methodName != nullptr ? methodName : "";
    gValidateMethodCallbacks[slot] = validator;
}

void RegisterMonoRPC(MonoRPCCallback callback)
{
    // There is one callback for the process: a new one replaces the old, and null turns the
    // reporting off.
    gMonoRPCCallback = callback;
}

const char* GetScriptMethodName(int slot)
{
    // An index out of range gives the same empty text as an unnamed slot, so the result is never
    // null.
    return slot >= 0 && slot < kMethodNameTableSize ? gMethodNames[slot] : "";
}

bool CheckMethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                           int count, Object* object, Object* manager)
{
    const int identifier = manager != nullptr ? manager->GetInstanceID() : 0;
    const char* className = ScriptCacheClassName(klass);
    const char* methodName = scripting_method_get_name(method.method);
    // The count is tested first, because the loop below reads the method's arguments by index up
    // to count.
    if (scripting_method_get_argument_count(method.method) != count)
    {
        const std::string head = Format("Script error (%s): %s.\n", className, methodName);
        LogScriptCacheError(Format("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count,
                                   "The function will be ignored."),
                            object, identifier);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = ScriptCacheParameterClass(method.method, i);
        // The method receives the expected class, so its declared parameter may be more general
        // but not more specific: the expected class must have the declared one as a parent. Where
        // the expected class is null, only a parameter of the system object class passes.
        if (IsSystemObjectClass(declared) ||
            (expected[i] != nullptr && declared != nullptr && scripting_class_has_parent(expected[i], declared)))
            continue;
        std::string names;
        // One wrong parameter is enough to refuse the method, but the message names the whole
        // expected list: for classes A and B it reads "A and B".
        for (int n = 0; n < count; ++n)
        {
            if (n != 0)
                names += " and ";
            names += expected[n] != nullptr ? ScriptCacheClassName(expected[n]) : "";
        }
        LogScriptCacheError(Format("Script error(%s): %s.\n", className, methodName) +
                                "The function parameters have to be of type: " + names + "." + "\n" +
                                "The function will be ignored.",
                            object, identifier);
        return false;
    }
    return true;
}

bool Check2MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, Object* object, Object* manager)
{
    // Position in the array is position in the signature: a is checked against the first
    // parameter, b against the second.
    const ScriptingClassPtr expected[] = {a, b};
    return CheckMethodParameters(method, klass, expected, 2, object, manager);
}

bool Check3MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, ScriptingClassPtr c, Object* object, Object* manager)
{
    const ScriptingClassPtr expected[] = {a, b, c};
    return CheckMethodParameters(method, klass, expected, 3, object, manager);
}

bool Check4MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, ScriptingClassPtr c, ScriptingClassPtr d, Object* object,
                            Object* manager)
{
    const ScriptingClassPtr expected[] = {a, b, c, d};
    // The count must match the array's length, since the check reads expected[0] to expected[count
    // - 1], here 0 to 3.
    return CheckMethodParameters(method, klass, expected, 4, object, manager);
}

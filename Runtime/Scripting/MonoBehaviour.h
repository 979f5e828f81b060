#pragma once
// MonoBehaviour: the engine half of every script component and scriptable object (one
// without a game object). It owns the connection to its managed instance, takes its class's
// method table from the script cache, and turns engine events into script calls: Awake,
// OnEnable, the lazy first Start, the per-frame updates through the update lists, engine
// messages, OnDisable and OnDestroy. It also runs the coroutines of its script.
//
// A script may destroy its own object from any call. Every step that follows a script call
// therefore tests again that the managed instance is still connected (its native pointer
// is set) and stops otherwise, without touching the object.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <memory>
#include <string>

class MonoScript;
class MonoScriptCache;
class Coroutine;
class RenderTexture;
struct MessageData;

class AudioCustomFilter;
class ObjectGUIState;
namespace FMOD
{
class DSP;
}

class MonoBehaviour : public Behaviour
{
    ORVANE_DECLARE_OBJECT(MonoBehaviour, Behaviour, kClassMonoBehaviour, "MonoBehaviour")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // ---- Object and component ----
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool GetNeedsPerObjectTypeTree() const override { return true; }
    int CalculateSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    // ---- Behaviour ----
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // One GUI call on display displayIndex after the lazy start; whether it used the event.
    // Without the immediate-mode GUI module, an instance or an OnGUI method: false.
    bool DoGUI(int layoutType, int skin, int displayIndex);
    // The control ids of the behaviour's GUI, made on first use.
    ObjectGUIState& GetObjectGUIState();

    // ---- Script filter ----
    // The script filter's DSP, the filter made first through the audio module when the script
    // has "OnAudioFilterRead" and the game object is active; null without one.
    FMOD::DSP* GetOrCreateDSP();
    // The DSP of a filter already made; null otherwise.
    FMOD::DSP* GetDSP() const;
    void SetByPassOnDSP(bool bypass);
    // The audio module's clean-up deletes the filters it made: the behaviour then has none and
    // makes a new one through the next module.
    void ForgetAudioCustomFilter(const AudioCustomFilter* filter)
    {
        if (m_AudioCustomFilter == filter)
            m_AudioCustomFilter = nullptr;
    }

    // ---- Instance and script ----
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void SetScript(PPtr<MonoScript> script, ScriptingObjectPtr instance = nullptr);
    // The persistent manager's production of a loaded behaviour: the script reference as read
    // (resolved to its instance ID) and a managed instance of the script's class, none when
    // the script is missing.
    void ProduceWithScript(int scriptInstanceID, MonoScript* script);
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void SetScriptingDataFrom(const MonoBehaviour& other);
    void RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void DoScriptRebuildWarning();
    void ReleaseMonoInstance();
    void SetupScriptingCache(ScriptingClassPtr klass, MonoScript* script);

    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const;
    int GetScriptType() const;
    bool IsScriptableObject() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    // Persistent state-machine script without the shared attribute: never called.
    bool IsInertStateAsset() const;
    // The instance exists and its native pointer is set.
    static bool IsInstanceConnected(ScriptingObjectPtr instance);

    ScriptingMethodMono FindMethod(const char* name) const;
    bool CallMethodInactive(const char* name);
    // True when no managed exception occurred.
    bool CallMethodInactive(ScriptingMethodMono method);
    // Calls with an optional argument; a returned enumerator runs as a coroutine.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, ScriptingObjectPtr argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodMono method, ScriptingObjectPtr returned);

    bool WillUnloadScriptableObject();
    // The managed array the engine library's attribute helper answers for the class's type
    // (its required component types); null without that method or a class.
    static ScriptingObjectPtr RequiredComponentsOf(ScriptingClassPtr klass);
    static ScriptingObjectPtr RequiredComponentsOf(const MonoBehaviour& behaviour);
    static void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour, bool awake);

    // ---- Dispatch ----
    void InvokeOnRenderObject();
    // The camera's image-filter callback: the lazy start, then the script's image-rendering
    // method with the two textures (destination null: the screen).
    static void RenderImageFilter(Orvane::Component* behaviour, RenderTexture* source, RenderTexture* destination);
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);

    // ---- Coroutines ----
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodMono method);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    static ScriptingObjectPtr CreateManagedWrapperForCoroutine(Coroutine* coroutine);
    size_t GetActiveCoroutineCountForTests() const { return m_ActiveCoroutines.size_slow(); }
    // Calls visit with the managed enumerator of each running coroutine: what a waiting
    // coroutine references stays alive through the unused-asset collection. Allocates nothing.
    void VisitCoroutineEnumerators(void (*visit)(ScriptingObjectPtr enumerator, void* userData), void* userData) const;

    int GetGUIDisplayTarget() const { return m_GUIDisplayTarget; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    // Set by the destroy notification: a second destruction of the behaviour is refused.
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }

    static void InitializeClass();
    static void CleanupClass();

    // The engine half: the behaviour fields, the script reference and the own name. Returns
    // the script reference as read (or as held, for writers).
    template<class TransferFunction>
    PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template<class TransferFunction>
    void TransferScriptHalf(TransferFunction& transfer);

    friend class Coroutine;

    void CallAwake();
    void CallLazyStart();
    void CallUpdateMethod(int slot);
    void AddBehaviourCallbacksToManagers();
    void UnlinkListNodes();
    void DoStopCoroutine(Coroutine* coroutine);
    // Cancels the matching continuations, then stops the first listed coroutine that matches.
    void StopFirstCoroutine(bool (*matches)(void* coroutine, void* key), void* key);
    // Leaves every coroutine without a behaviour (before the object goes).
    void DetachCoroutines();
    const ScriptingMethodMono& Method(int slot) const;
    bool HasMethod(int slot) const;
    static void DelayedStartCall(Object* object, void* userData);

    // What a per-frame call reads comes first, so it shares cache lines with the object's
    // header.
    const ScriptingMethodMono* m_Methods = nullptr; // the cache's table while the type is valid
    BehaviourListNode m_UpdateNode;
    bool m_DidStart = false;
    bool m_IsUnsharedStateMachine = false; // from the cache: a state-machine class, not shared
    bool m_DidAwake = false;
    bool m_UseGUILayout = true;
    bool m_IsBeingDestroyed = false;
    int m_GUIDisplayTarget = 1;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    PPtr<MonoScript> m_Script;
    MonoScriptCache* m_ScriptCache = nullptr;
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    std::string m_Name;
    AudioCustomFilter* m_AudioCustomFilter = nullptr; // the audio module's
    // Shared: a GUI pass holds the list while OnGUI runs, which may destroy the behaviour.
    std::shared_ptr<ObjectGUIState> m_ObjectGUIState;
};

void RegisterClass_MonoBehaviour();

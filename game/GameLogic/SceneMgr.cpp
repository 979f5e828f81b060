/*
 * Turns a scene id, from a caller or a bridge message, into a background load: table lookup and
 * name check first, then the bundle, then a coroutine that drives the engine's operation. Progress
 * goes from that coroutine through SceneLoadProgress to a static listener list shared by all
 * loaders. Awake moves the bridge registration from the previous loader to the new one, and the
 * destructor gives it up.
 */
#include "game/GameLogic/SceneMgr.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/SceneConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/SceneManager.h"

#include <algorithm>

namespace GameLogic
{
namespace
{
using LoadSceneDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgLoadScene>;
constexpr int16_t kLoadSceneId = 1;

Network::MessageHandlerMgr& BridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}
} // namespace

bool SceneLoadProgress::Step(float progress)
{
    // NaN compares false everywhere: it counts as not yet loaded, reported as 0.
    if (progress < kActivateAt || progress != progress)
    {
        // A progress of 0.5 is passed on as 0.5 and the caller keeps polling; 0.9 skips this
        // branch, is reported as 1.0 and ends the polling.
        SceneMgr::SetLoadingPercentage(progress == progress ? progress : 0.0f);
        return true;
    }
    SceneMgr::SetLoadingPercentage(1.0f);
    return false;
}

SceneMgr::~SceneMgr()
{
    Unlisten();
    // A loader that was already replaced must not clear the pointer to its successor.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void SceneMgr::Unlisten()
{
    // The flag makes a second call harmless: a replaced loader is unlistened in Awake and again in
    // its destructor.
    if (!m_Listening)
        return;
    m_Listening = false;
    // The delegate is bound to the same function and the same m_Listener as in Awake, so that it
    // matches the registered one. Without a receiver there is no table to remove it from.
    if (CppInterface::CppMsgReceiver* receiver = VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists())
        receiver->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgLoadScene>(
            kLoadSceneId, LoadSceneDelegate::Bind<&Listener::OnLoadScene>(&m_Listener));
}

void SceneMgr::Awake()
{
    // The last awakened loader takes the native library's requests.
    if (s_Instance != nullptr && s_Instance != this)
        s_Instance->Unlisten();
    s_Instance = this;
    // A repeated Awake on the same loader must not register the delegate twice.
    if (!m_Listening)
    {
        m_Listening = true;
        BridgeTable().RegisterDelegate<CppMsg::CppMsgLoadScene>(
            kLoadSceneId, LoadSceneDelegate::Bind<&Listener::OnLoadScene>(&m_Listener));
    }
    // WithoutUi() is true from here until a LoadScene call passes its checks and stores the
    // caller's choice.
    if (!m_WithoutUi)
        m_WithoutUi = true;
}

void SceneMgr::AddProgressListener(ProgressListener listener)
{
    if (listener != nullptr)
        s_Progress.push_back(listener);
}

void SceneMgr::RemoveProgressListener(ProgressListener listener)
{
    // Searches from the back, so the latest of several equal entries goes: removing A from A, B, A
    // leaves A, B. The step by std::next is needed because base() points one element past the one
    // found.
    const auto found = std::find(s_Progress.rbegin(), s_Progress.rend(), listener);
    if (found != s_Progress.rend())
        s_Progress.erase(std::next(found).base());
}

void SceneMgr::SetLoadingPercentage(float progress)
{
    // A listener may leave while it is called.
    const std::vector<ProgressListener> listeners = s_Progress;
    // Because the copy is walked, a listener removed during a report may still be called in it,
    // and one added during a report first hears the next.
    for (ProgressListener listener : listeners)
        listener(progress);
}

void SceneMgr::LoadScene(uint32_t sceneId, OrvaneEngine::LoadSceneMode mode, bool withoutUi)
{
    LogModule::LogDebug("SceneMgr: loading the scene {0}", sceneId);
    const GameContents* contents = Singleton<GameContents>::Get();
    // Missing contents or a missing scene table end up as an unknown id.
    const DataConfig::Scene* scene =
        contents != nullptr && contents->scene ? contents->scene->GetSceneInfoByTypeId(sceneId) : nullptr;
    if (scene == nullptr)
    {
        LogModule::Error("SceneMgr: no scene of the id {0}", sceneId);
        return;
    }
    // The name comes with the downloaded tables: it names a bundle file and must stay one.
    const std::string name = scene->resName.value_or(std::string());
    if (!Base::PahtUtils::IsPlainComponent(name))
    {
        LogModule::Error("SceneMgr: the scene {0} names no plain scene '{1}'; not loaded", sceneId, name);
        return;
    }
    // Both checks are behind us, so state may change now. The running scene and the UI flag stay
    // set even if the bundle then fails to load.
    Singleton<AppLogic::AppManager>::Instance()->SetRunningScene(sceneId);
    m_WithoutUi = withoutUi;
    if (ResManager::InstanceIfExists() == nullptr || !ResManager::LoadAsssetScene(name + kSceneBundleSuffix))
        return;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(LoadSceneAsync(name, mode));
}

void SceneMgr::RecvCppLoadSceneMsg(std::shared_ptr<CppMsg::CppMsgLoadScene> msg)
{
    if (!msg)
        return;
    LoadScene(static_cast<uint32_t>(msg->nSceneId), OrvaneEngine::LoadSceneMode::Single, msg->bWithoutUi);
}

// The name is taken by value because the coroutine outlives the caller's string across its waits.
System::Collections::EnumeratorRoutine SceneMgr::LoadSceneAsync(std::string name, OrvaneEngine::LoadSceneMode mode)
{
    co_yield OrvaneEngine::WaitForSeconds(kStartDelaySeconds);
    if (ResManager* resources = ResManager::InstanceIfExists())
        resources->ReleaseResources(std::string());
    ScriptRef<OrvaneEngine::AsyncOperation> operation = OrvaneEngine::SceneManager::LoadSceneAsync(name, mode);
    // Without an operation the routine ends and the listeners hear nothing of this load.
    if (!operation)
        co_return;
    // Activation is held back before the first progress is read, so the scene cannot appear before
    // the listeners have heard 1.0.
    operation->set_allowSceneActivation(false);
    while (SceneLoadProgress::Step(operation->get_progress()))
        co_yield nullptr;
    operation->set_allowSceneActivation(true);
}

void SceneMgr::LoadLevel(const std::string& name, OrvaneEngine::LoadSceneMode mode)
{
    OrvaneEngine::SceneManager::LoadScene(name, mode);
}

void SceneMgr::ResetForTests()
{
    s_Instance = nullptr;
    s_Progress.clear();
}

MonoClass* SceneMgr::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "SceneMgr")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SceneMgr>()
        .Method<&SceneMgr::Awake>("Awake")
        .Method<&SceneMgr::OnDestroy>("OnDestroy");
}
} // namespace GameLogic

// The game's scene loader, a component on the entry object: it loads a scene of the scene
// table by id (its asset bundle, then the scene in the background while the loading panel
// hears the progress), and takes load requests from the native library (bridge id 1).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgLoadScene;
}
} // namespace CppMsg

namespace OrvaneEngine
{
enum class LoadSceneMode : int;
}

namespace GameLogic
{
// The loading progress as the listeners see it: values below 0.9 as they come, then exactly
// 1.0 once, when the scene may be activated.
class SceneLoadProgress
{
public:
    static constexpr float kActivateAt = 0.9f;
    // Reports the progress; false once the load is ready for activation (1.0 was reported).
    static bool Step(float progress);
};

class SceneMgr : public OrvaneEngine::MonoBehaviour
{
public:
    // Loaded in Awake, added to whatever is loaded.
    static constexpr const char* kStartScene = "GameStart";
    // The bundle of a scene is its name with this suffix.
    static constexpr const char* kSceneBundleSuffix = ".level";
    static constexpr float kStartDelaySeconds = 0.1f;

    ~SceneMgr() override;
    // The last awakened one.
    static SceneMgr* Instance() { return s_Instance; }
    void Awake();
    void OnDestroy() {}

    // Loads the scene of a scene-table id; an unknown id or a scene name that is no plain
    // path component is logged and changes nothing.
    void LoadScene(uint32_t sceneId, OrvaneEngine::LoadSceneMode mode, bool withoutUi);
    void RecvCppLoadSceneMsg(std::shared_ptr<CppMsg::CppMsgLoadScene> msg);
    System::Collections::EnumeratorRoutine LoadSceneAsync(std::string name, OrvaneEngine::LoadSceneMode mode);

    // The listeners of the loading progress (0..1); each is called once per report.
    using ProgressListener = void (*)(float);
    static void AddProgressListener(ProgressListener listener);
    static void RemoveProgressListener(ProgressListener listener);
    static void SetLoadingPercentage(float progress);

    static void LoadLevel(const std::string& name, OrvaneEngine::LoadSceneMode mode);

    bool WithoutUi() const { return m_WithoutUi; }

    static MonoClass* Register(MonoImage* image);
    static void ResetForTests();

private:
    // The bridge calls this plain member, so its table never holds the behaviour's script
    // object.
    struct Listener
    {
        SceneMgr* owner;
        void OnLoadScene(std::shared_ptr<CppMsg::CppMsgLoadScene> msg) { owner->RecvCppLoadSceneMsg(std::move(msg)); }
    };
    void Unlisten();

    Listener m_Listener{this};
    bool m_Listening = false;
    bool m_WithoutUi = false;
    static inline SceneMgr* s_Instance = nullptr;
    static inline std::vector<ProgressListener> s_Progress;
};
} // namespace GameLogic

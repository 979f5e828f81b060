#include "game/GameLogic/GameDataPool.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/Global/Singleton.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

namespace GameLogic
{
GameDataPool::GameDataPool()
{
    s_Instance = this;
}

GameDataPool::~GameDataPool()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

GameDataPool* GameDataPool::Instance()
{
    if (s_Instance != nullptr)
        return s_Instance;
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(kObjectName);
    return host.AddComponent<GameDataPool>().GetWrapper();
}

void GameDataPool::Awake()
{
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
    InitGameDataPool();
}

void GameDataPool::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void GameDataPool::InitGameDataPool()
{
    // The message handlers reach the history without an engine, so the process keeps it; the
    // pool owns its life cycle.
    m_GameDatas = {Singleton<ChatHistory>::Instance()};
    for (IGameData* data : m_GameDatas)
        data->GameInit();
}

void GameDataPool::ResetGameDataPool()
{
    for (IGameData* data : m_GameDatas)
        data->GameReset();
}

MonoClass* GameDataPool::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "GameDataPool")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GameDataPool>()
        .Method<&GameDataPool::Awake>("Awake")
        .Method<&GameDataPool::OnDestroy>("OnDestroy");
}
} // namespace GameLogic

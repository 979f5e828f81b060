// The game data that outlives scene changes and game sessions, on an object of its own that is
// kept across scene loads. Its stores are initialised once when it wakes and reset with it.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class IGameData;

class GameDataPool : public OrvaneEngine::MonoBehaviour
{
public:
    // The pool, made on its own object when there is none.
    static GameDataPool* Instance();
    static GameDataPool* InstanceIfExists() { return s_Instance; }
    GameDataPool();
    ~GameDataPool() override;
    void Awake();
    void OnDestroy();

    // Takes the stores (the chat history, kept by the process) and initialises each.
    void InitGameDataPool();
    void ResetGameDataPool();
    const std::vector<IGameData*>& GameDatas() const { return m_GameDatas; }

    static MonoClass* Register(MonoImage* image);
    static constexpr const char* kObjectName = "GameDataPool";

private:
    std::vector<IGameData*> m_GameDatas;
    static inline GameDataPool* s_Instance = nullptr;
};
} // namespace GameLogic

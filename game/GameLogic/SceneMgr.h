// The game's scene loader, a component on the entry object. Loading game scenes by scene id
// joins it with the game session; for now it is the instance the session reaches.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class SceneMgr : public OrvaneEngine::MonoBehaviour
{
public:
    ~SceneMgr() override;
    // The last awakened one.
    static SceneMgr* Instance() { return s_Instance; }
    void Awake() { s_Instance = this; }

    static MonoClass* Register(MonoImage* image);

private:
    static inline SceneMgr* s_Instance = nullptr;
};
} // namespace GameLogic

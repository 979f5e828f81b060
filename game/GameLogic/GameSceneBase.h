// The base behaviour of a game scene: the engine's life-cycle calls reach hooks a scene
// overrides. Starting a scene makes sure the application manager exists.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class GameSceneBase : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake() { OnAwake(); }
    void Start() { OnStart(); }
    void Update() { OnUpdate(); }

    static MonoClass* Register(MonoImage* image);

protected:
    virtual void OnAwake() {}
    virtual void OnStart();
    virtual void OnUpdate() {}
};
} // namespace GameLogic

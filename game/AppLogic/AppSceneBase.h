// The base of the scenes' behaviours: the engine's Awake, Update and OnDestroy become virtual
// operations a scene overrides.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace AppLogic
{
class AppSceneBase : public OrvaneEngine::MonoBehaviour
{
public:
    virtual void OnDestroy_SubClass() {}
    virtual void OnUpdate() {}
    virtual void OnAwake() {}

    void Awake() { OnAwake(); }
    void Update() { OnUpdate(); }
    void OnDestroy() { OnDestroy_SubClass(); }

    static MonoClass* Register(MonoImage* image);
    // The class in the image, registered when it is not yet (the parent of the scenes' classes).
    static MonoClass* ClassIn(MonoImage* image);
};
} // namespace AppLogic

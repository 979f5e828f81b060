// The loading panel of the game screens. What it shows while a scene loads comes with the game
// session's screens; until then it only knows whether it has been prepared.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

class GUILoadingPanel : public OrvaneEngine::MonoBehaviour
{
public:
    void Initialize() { m_Initialized = true; }
    bool IsInitialized() const { return m_Initialized; }

    static MonoClass* Register(MonoImage* image);

private:
    bool m_Initialized = false;
};

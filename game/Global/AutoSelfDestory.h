// Destroys its game object once its lifetime has passed.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

class AutoSelfDestory : public OrvaneEngine::MonoBehaviour
{
public:
    void Start() {}
    void Update();

    // The script class in the game's image.
    static MonoClass* Register(MonoImage* image);

    float m_LifeTime = 0.5f;
    float m_Elapsed = 0.0f;
};

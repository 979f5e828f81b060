// Turns its object to face the camera every frame: the camera's rotation applied over the
// local rotation the object started with.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Quaternion.h"

struct MonoImage;
struct MonoClass;

class Billboard : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Start();
    void Update();

    // The script class in the game's image.
    static MonoClass* Register(MonoImage* image);

    OrvaneEngine::CameraRef m_Camera;
    OrvaneEngine::Quaternion m_InitialRotation{0.0f, 0.0f, 0.0f, 0.0f};
};

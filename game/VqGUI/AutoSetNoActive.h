// Hides its object once it has been active for its duration of game time. The time is not
// reset when the object is shown again, so a re-shown object hides on its next frame.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

class AutoSetNoActive : public OrvaneEngine::MonoBehaviour
{
public:
    void Start() { elapsed = 0.0f; }
    void Update() { UpdateActive(); }
    void UpdateActive();

    float duration = 0.5f;
    float elapsed = 0.0f;

    static MonoClass* Register(MonoImage* image);
};

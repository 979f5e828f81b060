// Shown on request and hidden again after its duration of real time, so it also disappears
// while the game's time stands still.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::CommonControl
{
class DisappearAfterTime : public OrvaneEngine::MonoBehaviour
{
public:
    void Show();
    void Hide();
    void Update();

    float duration = 3.0f;

    static MonoClass* Register(MonoImage* image);

private:
    float m_ShownAt = 0.0f;
};
} // namespace VqGUI::CommonControl

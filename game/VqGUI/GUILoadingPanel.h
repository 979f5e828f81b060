// The loading panel of the game screens: its bar follows the progress of a game scene load,
// which the scene loader reports to the panel that was initialised last.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

class GUILoadingPanel : public OrvaneEngine::MonoBehaviour
{
public:
    ~GUILoadingPanel() override;
    // Bar at 0, the panel shown, and the scene loader's progress reaches the bar.
    void Initialize();
    bool IsInitialized() const { return m_Initialized; }
    void SetLoadingPercentage(float progress);
    void OnDestroy();
    // The bar's value ("Progress"), or -1 without a bar.
    float BarValue() const;

    static MonoClass* Register(MonoImage* image);

private:
    static void HearProgress(float progress);

    bool m_Initialized = false;
    bool m_Listening = false;
    static inline GUILoadingPanel* s_Listening = nullptr;
};

/*
 * Feeds scene-load progress to a slider through one static callback and one static pointer to the
 * listening panel. Initialize takes over that pointer and adds the callback; OnDestroy, which the
 * destructor also runs, undoes both.
 */
#include "game/VqGUI/GUILoadingPanel.h"

#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/SceneMgr.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Slider.h"

GUILoadingPanel::~GUILoadingPanel()
{
    // Repeating OnDestroy is harmless, since m_Listening is already false; without this call
    // s_Listening could point at a freed panel.
    OnDestroy();
}

void GUILoadingPanel::Initialize()
{
    m_Initialized = true;
    SetLoadingPercentage(0.0f);
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
    // The previous panel must drop out before this one registers, because both use the same static
    // callback.
    if (s_Listening != nullptr && s_Listening != this)
        s_Listening->OnDestroy();
    // A repeated Initialize resets the bar but does not add the callback twice.
    if (!m_Listening)
    {
        m_Listening = true;
        s_Listening = this;
        GameLogic::SceneMgr::AddProgressListener(&GUILoadingPanel::HearProgress);
    }
}

void GUILoadingPanel::HearProgress(float progress)
{
    if (s_Listening != nullptr)
        s_Listening->SetLoadingPercentage(progress);
}

void GUILoadingPanel::SetLoadingPercentage(float progress)
{
    if (auto* bar = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Slider>("Progress"))
        bar->set_value(progress);
}

float GUILoadingPanel::BarValue() const
{
    auto* bar = AppLogic::ScreenParts(const_cast<GUILoadingPanel*>(this)).Get<OrvaneEngine::UI::Slider>("Progress");
    return bar != nullptr ? bar->get_value() : -1.0f;
}

void GUILoadingPanel::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GameLogic::SceneMgr::RemoveProgressListener(&GUILoadingPanel::HearProgress);
    if (s_Listening == this)
        s_Listening = nullptr;
}

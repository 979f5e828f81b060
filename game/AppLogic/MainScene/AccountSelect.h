// A small drop-down of the account screens: its arrow slides the account panel down by the
// panel's own height to show it, and back up to hide it.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene
{
class AccountSelect : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kOpenArrow = "\xE2\x96\xB2";   // shown while the list is open
    static constexpr const char* kClosedArrow = "\xE2\x96\xBC"; // shown while it is closed
    static constexpr const char* kTweenName = "AccountSelect";
    static constexpr float kSlideSeconds = 0.5f;

    void Awake();
    void ArrowClicked();
    void ShowAccountList();
    void HideAccountList();
    void MoveDownAccountPanel();
    void MoveUpAccountPanel();
    void ChangeAccountPanelHeightCallback(OrvaneEngine::Vector2 position);
    // Each eased step of the slide, as a fraction of the way.
    void ChangeAccountPanelFraction(float fraction);

    bool IsListOpen() const { return m_ListOpen; }
    OrvaneEngine::Vector2 UpperPosition() const { return m_Upper; }
    OrvaneEngine::Vector2 LowerPosition() const { return m_Lower; }

    static MonoClass* Register(MonoImage* image);

private:
    void SlideTo(const OrvaneEngine::Vector2& target);
    void SetArrow(const char* text);

    OrvaneEngine::RectTransformRef m_Panel;
    OrvaneEngine::Vector2 m_Upper;
    OrvaneEngine::Vector2 m_Lower;
    OrvaneEngine::Vector2 m_SlideFrom;
    OrvaneEngine::Vector2 m_SlideTo;
    bool m_ListOpen = false;
};
} // namespace AppLogic::MainScene

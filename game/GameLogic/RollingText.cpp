/*
 * Scrolls a text that is wider than its viewport to the left, frame by frame, in a repeating
 * cycle: wait at the start, move, wait at the end, jump back. SetParts supplies the rectangles and
 * the text that SetData and Step work on. Step picks the phase from two accumulated waiting times
 * and the finished flag, all of which Reset clears.
 */
#include "game/GameLogic/RollingText.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>

namespace GameLogic
{
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::UI::StoredRect;

void RollingText::SetParts(const RectTransformRef& viewport, const RectTransformRef& textRect,
                           OrvaneEngine::UI::Text* text)
{
    m_Viewport = OrvaneEngine::UI::StoreRect(viewport);
    m_TextRect = OrvaneEngine::UI::StoreRect(textRect);
    m_Text = text;
}

void RollingText::SetData(const std::string& text)
{
    if (auto* shown = dynamic_cast<OrvaneEngine::UI::Text*>(m_Text.Get());
        shown != nullptr && OrvaneEngine::UI::AliveScript(shown))
        shown->set_text(text);
    // Runs even when the text part is gone, so new data restarts the cycle from the start wait.
    Reset();
}

void RollingText::Reset()
{
    const RectTransformRef rect = StoredRect(m_TextRect);
    if (rect)
    {
        OrvaneEngine::Vector2 position = rect.get_anchoredPosition();
        position.x = 0.0f;
        rect.set_anchoredPosition(position);
    }
    m_HasFinished = false;
    m_EndTime = 0.0f;
    m_StartTime = 0.0f;
}

bool RollingText::IsNeedRoll() const
{
    const RectTransformRef viewport = StoredRect(m_Viewport);
    const RectTransformRef rect = StoredRect(m_TextRect);
    if (!viewport || !rect)
        return false;
    // Strictly less: a text exactly as wide as the viewport stays still.
    return viewport.get_rect().get_width() < rect.get_rect().get_width();
}

float RollingText::TextX() const
{
    const RectTransformRef rect = StoredRect(m_TextRect);
    return rect ? rect.get_anchoredPosition().x : 0.0f;
}

bool RollingText::CheckIsRolledToEnd() const
{
    const RectTransformRef viewport = StoredRect(m_Viewport);
    const RectTransformRef rect = StoredRect(m_TextRect);
    if (!viewport || !rect)
        return true;
    // With a viewport of 200 and a text of 260 the end is at x = -60. The test is <= because a
    // frame's step can carry the text past that point.
    return TextX() <= -std::fabs(rect.get_rect().get_width() - viewport.get_rect().get_width());
}

void RollingText::LateUpdate()
{
    Step(OrvaneEngine::Time::get_deltaTime());
}

void RollingText::Step(float deltaTime)
{
    // A bad frame time from the clock would stall or fling the text.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f)
        return;
    if (m_StartTime < kWaitTime)
    {
        m_StartTime += deltaTime;
        return;
    }
    if (!IsNeedRoll())
    {
        // A text that fits counts as finished after the end wait and stays so, since this branch
        // never calls Reset.
        if (m_EndTime < kWaitTime)
            m_EndTime += deltaTime;
        if (m_EndTime >= kWaitTime)
            m_HasFinished = true;
        return;
    }
    // Must come before the end check: the text still stands at the end, so that branch would
    // return first and the cycle would never restart. The flag thus stays set from one step to the
    // next before it is cleared.
    if (m_HasFinished)
    {
        Reset();
        return;
    }
    if (CheckIsRolledToEnd())
    {
        m_EndTime += deltaTime;
        if (m_EndTime >= kWaitTime)
            m_HasFinished = true;
        return;
    }
    // Needs no null check, because IsNeedRoll has already returned false for a missing rectangle.
    const RectTransformRef rect = StoredRect(m_TextRect);
    OrvaneEngine::Vector2 position = rect.get_anchoredPosition();
    position.x -= kSpeed * deltaTime;
    rect.set_anchoredPosition(position);
}

MonoClass* RollingText::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "RollingText")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<RollingText>()
        .Method<&RollingText::LateUpdate>("LateUpdate");
}
} // namespace GameLogic

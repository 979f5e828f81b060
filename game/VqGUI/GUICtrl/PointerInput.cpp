/*
 * Answers the gesture controls' questions from the engine's input and screen, and holds the single
 * pointer that Pointer() hands to callers. That pointer starts as the engine's and stays so until
 * SetPointerForTests swaps it, so callers should ask Pointer() anew and not keep the reference.
 */
#include "game/VqGUI/GUICtrl/PointerInput.h"

#include "scripting-api/Input.h"
#include "scripting-api/Screen.h"

namespace VqGUI::GUICtrl
{
namespace
{
constexpr int kTouchBegan = 0;
constexpr int kTouchEnded = 3;

const PointerInput kEngineInput;
const PointerInput* s_Pointer = &kEngineInput;

// The count is tested first, so touch 0 is read only when a touch exists.
bool Touch0In(int phase)
{
    return OrvaneEngine::Input::get_touchCount() >= 1 && OrvaneEngine::Input::GetTouch(0).phase == phase;
}
} // namespace

bool PointerInput::MouseDown() const
{
    return OrvaneEngine::Input::GetMouseButtonDown(0);
}

bool PointerInput::MouseUp() const
{
    return OrvaneEngine::Input::GetMouseButtonUp(0);
}

bool PointerInput::Touch0Began() const
{
    return Touch0In(kTouchBegan);
}

bool PointerInput::Touch0Ended() const
{
    return Touch0In(kTouchEnded);
}

int PointerInput::TouchCount() const
{
    return OrvaneEngine::Input::get_touchCount();
}

OrvaneEngine::Vector2 PointerInput::Position() const
{
    const OrvaneEngine::Vector3 mouse = OrvaneEngine::Input::get_mousePosition();
    return OrvaneEngine::Vector2(mouse.x, mouse.y);
}

int PointerInput::ScreenWidth() const
{
    return OrvaneEngine::Screen::get_width();
}

int PointerInput::ScreenHeight() const
{
    return OrvaneEngine::Screen::get_height();
}

const PointerInput& Pointer()
{
    return *s_Pointer;
}

void SetPointerForTests(const PointerInput* pointer)
{
    // Only the address is kept: the given pointer must stay alive until it is replaced.
    s_Pointer = pointer != nullptr ? pointer : &kEngineInput;
}
} // namespace VqGUI::GUICtrl

/*
 * Passes each read straight to the script Input or Time, behind virtual methods that a test source
 * can override. Callers fetch the source through CurrentUIInput at each use, so a replacement
 * takes effect on the next call.
 */
#include "scripting-api/UI/EventSystems/UIInput.h"

#include "scripting-api/Time.h"

namespace OrvaneEngine::EventSystems
{
namespace
{
// Not owned: the installed source must stay alive until it is replaced or reset to null.
UIInput* s_Override = nullptr;
}

Vector2 UIInput::mousePosition()
{
    const Vector3 position = Input::get_mousePosition();
    // The script position has three components; the UI works with x and y only.
    return Vector2(position.x, position.y);
}

Vector2 UIInput::mouseScrollDelta()
{
    return Input::get_mouseScrollDelta();
}

bool UIInput::GetMouseButtonDown(int button)
{
    return Input::GetMouseButtonDown(button);
}

bool UIInput::GetMouseButtonUp(int button)
{
    return Input::GetMouseButtonUp(button);
}

bool UIInput::GetButtonDown(const std::string& name)
{
    return Input::GetButtonDown(name);
}

float UIInput::GetAxisRaw(const std::string& name)
{
    return Input::GetAxisRaw(name);
}

int UIInput::touchCount()
{
    return Input::get_touchCount();
}

Touch UIInput::GetTouch(int index)
{
    return Input::GetTouch(index);
}

float UIInput::unscaledTime()
{
    return Time::get_unscaledTime();
}

UIInput& CurrentUIInput()
{
    static UIInput s_ScriptInput;
    return s_Override != nullptr ? *s_Override : s_ScriptInput;
}

void SetUIInputForTests(UIInput* input)
{
    s_Override = input;
}
} // namespace OrvaneEngine::EventSystems

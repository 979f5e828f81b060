#pragma once
// The input the UI's modules read each frame: the script Input (mouse, buttons, axes,
// touches) and the unscaled clock. Tests put a scripted source in its place.
#include "scripting-api/Input.h"
#include "scripting-api/Vector2.h"

#include <string>

namespace OrvaneEngine::EventSystems
{
class UIInput
{
public:
    virtual ~UIInput() = default;
    virtual Vector2 mousePosition();
    virtual Vector2 mouseScrollDelta();
    virtual bool GetMouseButtonDown(int button);
    virtual bool GetMouseButtonUp(int button);
    virtual bool GetButtonDown(const std::string& name);
    virtual float GetAxisRaw(const std::string& name);
    virtual int touchCount();
    virtual Touch GetTouch(int index);
    virtual float unscaledTime();
};

// The script input unless a test installed another source.
UIInput& CurrentUIInput();
// Null restores the script input; the caller keeps ownership.
void SetUIInputForTests(UIInput* input);
} // namespace OrvaneEngine::EventSystems

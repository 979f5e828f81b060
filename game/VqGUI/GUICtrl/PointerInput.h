// The pointer as the gesture controls read it: a press is mouse button 0 going down this frame
// or touch 0 beginning; a release is the button going up or touch 0 ending; the position is
// the mouse position in screen pixels. Tests put a scripted pointer in place of the engine's
// input.
#pragma once
#include "scripting-api/Vector2.h"

namespace VqGUI::GUICtrl
{
class PointerInput
{
public:
    virtual ~PointerInput() = default;
    virtual bool MouseDown() const;
    virtual bool MouseUp() const;
    // At least one touch, and touch 0 in that phase.
    virtual bool Touch0Began() const;
    virtual bool Touch0Ended() const;
    virtual int TouchCount() const;
    virtual OrvaneEngine::Vector2 Position() const;
    virtual int ScreenWidth() const;
    virtual int ScreenHeight() const;

    bool Pressed() const { return MouseDown() || Touch0Began(); }
    bool Released() const { return MouseUp() || Touch0Ended(); }
};

class ScriptedPointer : public PointerInput
{
public:
    bool MouseDown() const override { return mouseDown; }
    bool MouseUp() const override { return mouseUp; }
    bool Touch0Began() const override { return touchBegan; }
    bool Touch0Ended() const override { return touchEnded; }
    int TouchCount() const override { return touchCount; }
    OrvaneEngine::Vector2 Position() const override { return position; }
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    // One frame's state: a move with nothing pressed or released.
    void MoveTo(float x, float y)
    {
        mouseDown = mouseUp = touchBegan = touchEnded = false;
        position = OrvaneEngine::Vector2(x, y);
    }

    bool mouseDown = false;
    bool mouseUp = false;
    bool touchBegan = false;
    bool touchEnded = false;
    int touchCount = 0;
    OrvaneEngine::Vector2 position;
    int width = 1080;
    int height = 1920;
};

const PointerInput& Pointer();
// Null puts the engine's input back.
void SetPointerForTests(const PointerInput* pointer);
} // namespace VqGUI::GUICtrl

// Tells a long press, a release and a tap of a cell apart. A press held longer than 0.3 s of
// the touches' clock (real time on a device, GuiClock::TouchTime) is a long press, reported once while the finger is still down; every release is
// reported at the next update, followed by a tap when the press was short and the UI saw a
// click. A release after a long press is never a tap: the long press forgets its start.
#pragma once

namespace VqGUI::ItemGui
{
enum class TouchEvent : int
{
    Press = 0,
    Release = 1,
    Click = 2,
};

class TouchRecogniser
{
public:
    static constexpr float kLongPressSeconds = 0.3f;

    void Down(float now)
    {
        pressed = true;
        released = false;
        clicked = false;
        pressTime = now;
    }
    void Up()
    {
        pressed = false;
        released = true;
    }
    void Tap() { clicked = true; }
    void Reset() { *this = TouchRecogniser(); }

    // One update: calls report(event) for what happened since the last one. clickAllowed says
    // whether a short press may still count as a tap (the owner's own conditions).
    template<class Report>
    void Update(float now, bool clickAllowed, Report&& report)
    {
        if (pressed)
        {
            if (now - pressTime > kLongPressSeconds)
            {
                pressed = false;
                pressTime = -1.0f;
                report(TouchEvent::Press);
            }
            return;
        }
        if (!released)
            return;
        // A long press left pressTime at -1: whatever the clock, that is no tap.
        const bool shortPress = pressTime >= 0.0f && now - pressTime <= kLongPressSeconds;
        const bool tap = shortPress && clicked && clickAllowed;
        released = false;
        clicked = false;
        pressTime = -1.0f;
        report(TouchEvent::Release);
        if (tap)
            report(TouchEvent::Click);
    }

    bool pressed = false;
    bool released = false;
    bool clicked = false;
    float pressTime = -1.0f;
};
} // namespace VqGUI::ItemGui

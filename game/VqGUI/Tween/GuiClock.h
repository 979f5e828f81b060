// The clocks the GUI kit reads: real time since start-up (screen durations keep running while
// the game is paused), game time and the frame's delta time (animations). Tests put a clock of
// their own in place so a control's timing does not hang on the machine's.
#pragma once

namespace VqGUI
{
class GuiClock
{
public:
    virtual ~GuiClock() = default;
    virtual float RealTimeSinceStartup() const;
    virtual float GameTime() const;
    virtual float FrameDeltaTime() const;
    // The clock a press is timed by: the touches' own, real time on a device; the source given
    // to SetTouchClock when the touches come from elsewhere (the run command's input script).
    virtual float TouchTime() const;
};

// A clock a test moves by hand; Advance moves every clock and makes the step the frame time.
class ManualGuiClock : public GuiClock
{
public:
    float RealTimeSinceStartup() const override { return realTime; }
    float GameTime() const override { return gameTime; }
    float FrameDeltaTime() const override { return deltaTime; }
    float TouchTime() const override { return touchTime; }
    void Advance(float seconds)
    {
        realTime += seconds;
        gameTime += seconds;
        touchTime += seconds;
        deltaTime = seconds;
    }

    float realTime = 100.0f;
    float gameTime = 10.0f;
    float touchTime = 1.0f;
    float deltaTime = 0.0f;
};

const GuiClock& Clock();
// The engine clock's touch time comes from source (seconds, any origin); null puts real time back.
void SetTouchClock(float (*source)());
// Null puts the engine's clocks back.
void SetClockForTests(const GuiClock* clock);
} // namespace VqGUI

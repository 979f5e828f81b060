#pragma once
// The run command's timed input (--input FILE): one touch event a line,
//   FRAME PHASE ID X Y [tap=N] [type=direct|indirect|stylus] [force=F] [maxforce=F] [radius=R]
// FRAME counts the app's input steps from 1, PHASE is began, moved, stationary, ended or
// cancelled, ID names the touch from its began to its ended or cancelled, X and Y are points
// in the window (origin top-left). Blank lines and lines starting with '#' are skipped. A line
// that does not parse, or that breaks the order (a frame before the previous line's, a move
// of a touch that has not begun, a second began of a live touch), is refused with its line
// number and the rest still plays.
// Keyboard lines type on the on-screen keyboard in the same frame order:
//   FRAME key text=TEXT      (TEXT is the rest of the line, UTF-8, spaces kept)
//   FRAME return | done | cancel | backspace
// the device's back key:
//   FRAME back
// and a key of a hardware keyboard by its engine key code (1 to 511), pressed or released:
//   FRAME keydown CODE | keyup CODE
// and a hold on the app's own log, for steps that need an answer from outside (a server):
//   FRAME wait TEXT          (TEXT is the rest of the line)
// holds the script at FRAME until the app has logged a line holding TEXT (since the script
// started); while held, the script's frame number does not advance, so the lines after it keep
// their distance from the logged event however long the answer took.
#include "Platform/Application/Touch.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class TouchScriptKey : int
{
    kNone = 0, // a touch line
    kText,
    kReturn,
    kDone,
    kCancel,
    kBackspace,
    kBack,
    kKeyDown,
    kKeyUp,
    kWait,
};

struct TouchScriptEvent
{
    int frame = 0;
    TouchScriptKey key = TouchScriptKey::kNone;
    // What a key line types; what a wait line waits to see logged.
    std::string text;
    // The key code of a keydown or keyup line.
    int keyCode = 0;
    int phase = kTouchRecordBegan;
    int id = 0;
    TouchPoint point;
    int tapCount = 1;
    int type = kTouchRecordDirect;
    float force = 0;
    float maximumPossibleForce = 0;
    float radius = 0;
};

namespace TouchScript
{
// Largest script accepted; longer files are refused whole.
constexpr size_t kMaxFileSize = 4 * 1024 * 1024;
// Frames beyond this are refused (a billion frames is years at 60 Hz).
constexpr int kMaxFrame = 1000000000;
// Key codes a keydown or keyup line may name (the input manager's key table).
constexpr int kMaxKeyCode = 511;

// The events in file order; refused lines add "line N: ..." to errors.
std::vector<TouchScriptEvent> Parse(std::string_view text, std::vector<std::string>* errors = nullptr);
} // namespace TouchScript

// Plays parsed events into touch records, one input step at a time.
class TouchScriptPlayer
{
public:
    // One event: the touches that changed, and every touch the system knows of.
    using Sink = std::function<void(const TouchSet& touches, const TouchSet& allTouches)>;

    TouchScriptPlayer(std::vector<TouchScriptEvent> events, const TouchView* view);

    // The next input step: every touch event of its frame goes to the sink, one call each, with
    // the touch's timestamp at the frame's 60 Hz time; keyboard lines go to the headless
    // keyboard in their place among them. Returns the step's frame number.
    int PlayNextFrame(const Sink& sink);
    bool Finished() const { return m_Next >= m_Events.size(); }
    // Where back lines go (the platform layer has no key codes of its own); without a sink
    // they do nothing.
    void SetBackKeySink(std::function<void()> sink) { m_Back = std::move(sink); }
    // Where keydown and keyup lines go: the key code and whether it is now down.
    void SetKeyStateSink(std::function<void(int, bool)> sink) { m_KeyState = std::move(sink); }
    // Whether the app has logged a line holding the text; without it a wait line holds for good.
    void SetLoggedCheck(std::function<bool(const std::string&)> logged) { m_Logged = std::move(logged); }
    // A wait line holds the script: the frames shown meanwhile are not the script's.
    bool Holding() const { return m_Holding; }
    // The time of the step last played, at 60 Hz from frame 1 (the time its touches carry):
    // the script's own clock, which a held step does not move.
    double Time() const { return m_Frame / 60.0; }
    // The texts of the script's wait lines.
    std::vector<std::string> WaitTexts() const;

private:
    void PlayKey(const TouchScriptEvent& event) const;

    std::vector<TouchScriptEvent> m_Events;
    const TouchView* m_View;
    size_t m_Next = 0;
    int m_Frame = 0;
    std::map<int, TouchRef> m_Live;
    std::function<void()> m_Back;
    std::function<void(int, bool)> m_KeyState;
    std::function<bool(const std::string&)> m_Logged;
    bool m_Holding = false;
};

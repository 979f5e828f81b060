#pragma once
// With a window, what a person does in it reaches the engine view as on a phone: the left
// mouse button is one direct finger (its position divided by the view's scale), typed text
// and the Return, Backspace and Escape keys go to the on-screen keyboard (Escape cancels);
// while no keyboard is up, the keys and typed text are the GUI's key events instead, as on a
// desktop. Closing the window terminates the application.
struct WindowInputEvent;

#include <vector>

// Forwards the main display window's events of this frame; nothing without a window.
void OrvaneForwardWindowInput();
// One frame's events in order. The mouse events that follow a press in the same frame wait for
// the next frame: the engine publishes one phase a touch a frame, so a move merged into the
// press's frame would move the press itself, and a drag would lose its first step.
void OrvaneForwardWindowInputEvents(const std::vector<WindowInputEvent>& events, float scale);
// One event as the forwarding handles it (tests feed events directly).
void OrvaneForwardWindowInputEvent(const WindowInputEvent& event, float scale);
// Tests only: no finger down.
void ResetWindowInputForTests();

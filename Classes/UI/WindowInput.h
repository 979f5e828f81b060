#pragma once
// With a window, what a person does in it reaches the engine view as on a phone: the left
// mouse button is one direct finger (its position divided by the view's scale), typed text
// and the Return, Backspace and Escape keys go to the on-screen keyboard (Escape cancels),
// and closing the window terminates the application.
struct WindowInputEvent;

// Forwards the main display window's events of this frame; nothing without a window.
void OrvaneForwardWindowInput();
// One event as the forwarding handles it (tests feed events directly).
void OrvaneForwardWindowInputEvent(const WindowInputEvent& event, float scale);
// Tests only: no finger down.
void ResetWindowInputForTests();

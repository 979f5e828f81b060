#pragma once
// The on-screen keyboard: one delegate owning a hidden single-line field (in a toolbar with
// Done and Cancel) and a multi-line text view; a request makes one of them first responder so
// the system keyboard comes up, keeps an editing strip just above the keyboard and records the
// text, the done and cancelled states and the keyboard's area. The engine polls; nothing is
// pushed to it. Main thread only.
#include <string>
#include <string_view>

namespace KeyboardDelegate
{
// Creates the delegate at launch; a second call keeps the one that exists.
void Initialize();
bool IsInitialized();
// Whether the keyboard's UI is up (shown and not hidden since).
bool IsShown();
void StartReorientation();
void FinishReorientation();
void ResetForTests();
} // namespace KeyboardDelegate

// A new request (engine keyboard type 0 to 7, flags, initial text or null, placeholder).
void OrvaneKeyboard_Create(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                           const char* text, const char* placeholder);
void OrvaneKeyboard_Show();
void OrvaneKeyboard_Hide();
void OrvaneKeyboard_SetText(const char* text);
// UTF-8; the initial text after Cancel.
std::string OrvaneKeyboard_GetText();
// The same text in the keyboard's own buffer, valid until the keyboard next changes (a call
// here or a platform event): for a caller that copies it at once.
std::string_view OrvaneKeyboard_ViewText();
bool OrvaneKeyboard_IsActive();
bool OrvaneKeyboard_IsDone();
bool OrvaneKeyboard_WasCanceled();
void OrvaneKeyboard_SetInputHidden(bool hidden);
bool OrvaneKeyboard_IsInputHidden();
// The keyboard's area in engine pixels, y from the top of the view; x is always 0.
void OrvaneKeyboard_GetRect(float* x, float* y, float* w, float* h);

// Whether the text holds an emoji, judged by the first two UTF-16 units of each composed
// sequence (a base with its combining marks, variation selectors, modifiers and joined parts).
bool StringContainsEmoji(const std::string& utf8);

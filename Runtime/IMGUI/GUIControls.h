#pragma once
// The controls the GUI draws natively: label, button and toggle. Each decides from the event
// type filtered for its control id (hot control, keyboard focus, clip area) and draws through
// its style in the repaint.
#include "Runtime/Math/Rect.h"

class GUIState;
class GUIStyle;
struct GUIContent;

namespace IMGUI
{
// The control-id hint of every button.
constexpr int kButtonHint = 2001146706;

void GUILabel(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style);
// True on a release inside the pressed button, or on space while it has keyboard focus.
bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style);
bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style, int controlID);
// The new value: flipped where a button would report a click.
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style, int controlID);
} // namespace IMGUI

#pragma once
// The library's immediate-mode controls as data: a component lays out each frame's page as a
// list first, then draws it, so a page can be read (and tested) without drawing, and a press
// changes only the next frame's page.
#include "scripting-api/Rect.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
struct NetworkGUIControl
{
    enum class Kind
    {
        Button,
        Label,
        TextField,
        Box,
    };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    // A button's action, or a text field's store of the edited text.
    std::function<void()> pressed;
    std::function<void(const std::string&)> edited;
};

// Appends a control and returns it, for its action to be set.
NetworkGUIControl& AddControl(std::vector<NetworkGUIControl>& page, NetworkGUIControl::Kind kind, float x, float y,
                              float w, float h, std::string text);
// Draws the page laid out before anything acts, and runs the actions of what was pressed.
void DrawControls(const std::vector<NetworkGUIControl>& page);
} // namespace OrvaneEngine::Networking

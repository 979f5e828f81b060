/*
 * Builds a page of immediate-mode controls as plain records, then draws them in list order and
 * runs the stored actions as it goes.
 */
#include "scripting-api/networking/components/NetworkGUIControls.h"

#include "scripting-api/GUI.h"

#include <utility>

namespace OrvaneEngine::Networking
{
// The returned reference points into the page's vector, so the action must be set before the next
// AddControl: a growing vector moves its elements.
NetworkGUIControl& AddControl(std::vector<NetworkGUIControl>& page, NetworkGUIControl::Kind kind, float x, float y,
                              float w, float h, std::string text)
{
    NetworkGUIControl control;
    control.kind = kind;
    control.rect = Rect(x, y, w, h);
    control.text = std::move(text);
    page.push_back(std::move(control));
    return page.back();
}

void DrawControls(const std::vector<NetworkGUIControl>& page)
{
    for (const NetworkGUIControl& control : page)
    {
        switch (control.kind)
        {
        case NetworkGUIControl::Kind::Button:
            // GUI::Button stands first in the condition, so a button without an action is still
            // drawn.
            if (GUI::Button(control.rect, control.text) && control.pressed)
                control.pressed();
            break;
        case NetworkGUIControl::Kind::Label:
            GUI::Label(control.rect, control.text);
            break;
        case NetworkGUIControl::Kind::TextField:
        {
            // The edited callback runs on every draw, even when the text did not change.
            const std::string edited = GUI::TextField(control.rect, control.text);
            if (control.edited)
                control.edited(edited);
            break;
        }
        case NetworkGUIControl::Kind::Box:
            GUI::Box(control.rect, control.text);
            break;
        }
    }
}
} // namespace OrvaneEngine::Networking

// What the item and creature windows share about the parts their prefabs wire into them: a
// part is a stored reference to a component that may be missing or destroyed; texts are set
// only on live text parts; the rectangle of a part is that of its object.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/RectTransformRef.h"

#include <string>

namespace GameLogic
{
class ImageLoading;
}

namespace VqGUI::ItemGui
{
using GUICtrl::IsShown;
using GUICtrl::LivePart;
using GUICtrl::OwnObject;
using GUICtrl::PartObject;
using GUICtrl::SetShown;

// Sets the text of a live text part; nothing for a missing one.
void SetPartText(const ScriptRef<MonoObject>& part, const std::string& text);
// The text of a live text part, empty for a missing one.
std::string PartText(const ScriptRef<MonoObject>& part);
// The rectangle of the part's object; empty when the part is missing.
OrvaneEngine::RectTransformRef PartRect(const ScriptRef<MonoObject>& part);
// The rectangle of a behaviour's own object.
OrvaneEngine::RectTransformRef OwnRect(OrvaneEngine::MonoBehaviour* self);
GameLogic::ImageLoading* PartIcon(const ScriptRef<MonoObject>& part);
// Lays the content out at once and returns the height it takes below its anchor.
float LaidOutHeight(const OrvaneEngine::RectTransformRef& content);
// Shows or hides a behaviour's own object.
void SetOwnShown(OrvaneEngine::MonoBehaviour* self, bool shown);
bool IsOwnShown(OrvaneEngine::MonoBehaviour* self);
} // namespace VqGUI::ItemGui

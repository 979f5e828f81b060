// What the item tip and the equipment tip share: the title, the rich body, the time-left line
// that refreshes once per second of game time while an item is shown, the icon, and the
// backdrop sized to the text. A tap on the tip closes it.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/FormatArgument.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ManagedClassBuilder;

namespace GameLogic
{
class Item;
}

namespace VqGUI::ItemGui
{
class ItemTipBase : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    static constexpr float kTimeRefreshSeconds = 1.0f;

    virtual void FlushItem(const std::shared_ptr<GameLogic::Item>& shown) = 0;
    // The hero's item of that id; an id the hero does not hold hides the tip.
    void FlushItem(uint32_t itemId);
    void FlushTime();
    void Update();
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnClose();
    void FlushSize();
    bool IsOpen() const;

    ScriptRef<MonoObject> title;
    ScriptRef<MonoObject> body;
    ScriptRef<MonoObject> deadLine;
    ScriptRef<MonoObject> background;
    ScriptRef<MonoObject> anchor;
    ScriptRef<MonoObject> icon;
    std::shared_ptr<GameLogic::Item> item;
    float timeAcc = 0.0f;

protected:
    // How much of the time line's height enters the backdrop: all of it, or (the equipment
    // tip) half when the line is hidden.
    virtual float TimeLineShare(float lineHeight) const { return lineHeight; }
    // Stores the item; false (the tip hidden) for none, else shows the tip with its icon.
    bool Begin(const std::shared_ptr<GameLogic::Item>& shown);
    void SetBody(const std::string& text);
    static void RegisterShared(ManagedClassBuilder& builder, MonoImage* image, int titleOffset, int bodyOffset,
                               int deadLineOffset, int backgroundOffset, int anchorOffset, int iconOffset);
};

// Sizes the backdrop to the height h and places it: a tall text moves it down by a third of
// its overflow over the tip's own rectangle (below the anchor); a short one leaves it at 0.
void PlaceBackdrop(const OrvaneEngine::RectTransformRef& backdrop, const OrvaneEngine::RectTransformRef& tip,
                   const OrvaneEngine::RectTransformRef& anchor, float h);
// A string-table text with its arguments.
std::string TipStr(int id, const std::vector<OrvaneEngine::FormatArgument>& args = {});
// The owner marks of an item (bits 1, 2, 0x1000000 and 0x2000000 of its own monopoly bits).
bool IsOwnerMarked(const GameLogic::Item& item);
} // namespace VqGUI::ItemGui

// The tip of an ordinary item (consumables, materials, coupons): the coloured name, the icon,
// the monopoly and stack lines and the description, with the time-left line.
#pragma once
#include "game/VqGUI/Item/ItemTipBase.h"

#include <string>
#include <utility>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class WndItemTip : public ItemTipBase
{
public:
    using ItemTipBase::FlushItem;
    void FlushItem(const std::shared_ptr<GameLogic::Item>& shown) override;
    // The title and the body the tip shows of an item.
    static std::pair<std::string, std::string> Compose(const GameLogic::Item& item);

    static MonoClass* Register(MonoImage* image);
};
} // namespace VqGUI::ItemGui

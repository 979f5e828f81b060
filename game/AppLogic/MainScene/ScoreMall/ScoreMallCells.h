// The rows of the points screens: a point record of the balance dialog, and a good of the
// points mall, which reports a tap with its item.
#pragma once

#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace AppLogic::MainScene::ScoreMall
{
struct ScoreInfoListItemData
{
    std::string description;
    std::string time; // Unix seconds
    int32_t points = 0;
};

class ScoreInfoListItemCellView : public VqGUI::Scroller::ScrollerCellView
{
public:
    void SetData(const ScoreInfoListItemData& record);
    static MonoClass* Register(MonoImage* image);
};

class ScoreMallItemCellView : public VqGUI::Scroller::ScrollerCellView
{
public:
    // Shows the item (activating the row when it is inactive).
    void SetData(const Integral::ScoreMallShopItemData& item);
    const Integral::ScoreMallShopItemData& Item() const { return m_Item; }
    void OnClicked();
    std::function<void(const Integral::ScoreMallShopItemData&)> itemSelected;

    static MonoClass* Register(MonoImage* image);

private:
    Integral::ScoreMallShopItemData m_Item;
};
} // namespace AppLogic::MainScene::ScoreMall

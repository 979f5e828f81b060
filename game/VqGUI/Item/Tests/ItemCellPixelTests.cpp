// One item cell drawn on Mesa through the GLES device: the frame, the icon, the count badge,
// the selection mark and the expiry mark land on their pixels, and an empty cell shows only
// its empty picture.
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Testing/CanvasPixelHost.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ItemCellPixelTests
{
using namespace GameWindowTesting;

class ItemCellPixelTest : public CellPixelTest<VqGUI::ItemGui::WndItemGrid>
{
protected:
    // A 60 x 60 cell in the middle: the empty picture and the frame fill it, the icon its middle,
    // the badge its lower right, the selection mark its upper left corner and the expiry mark its
    // upper right one.
    Parts CellParts() const override
    {
        using Grid = VqGUI::ItemGui::WndItemGrid;
        return {{{&Grid::emptyImage, {"Empty", 56, 56, kEmpty}},
                 {&Grid::frame, {"Frame", 56, 56, kFrame}},
                 {&Grid::icon, {"Icon", 32, 32, kPicture}},
                 {&Grid::amountBadge, {"Badge", 16, 10, kBadge, {18, -20}}},
                 {&Grid::selectMark, {"Sel", 10, 10, kSelect, {-22, 22}}},
                 {&Grid::expiredMark, {"Expired", 10, 10, kExpired, {22, 22}}}},
                "Icon"};
    }
};

TEST_F(ItemCellPixelTest, AStackShowsFrameIconBadgeAndSelectionAnEmptyCellOnlyItsPicture)
{
    // Rows count from the bottom: the cell spans 2..61 both ways, its centre is 32.
    cell->FlushItem(ItemBuilder(1000001).Amount(5, 20).Make(), 0);
    cell->SetSelect(true);
    const std::vector<Pixel> stack = Draw();
    KeepPNG(stack, kSize, kSize, "cell-stack.png");
    ExpectProbes(stack, {
                            {"icon, centre", 32, 32, kPicture},
                            {"frame, left of the icon", 8, 32, kFrame},
                            {"count badge, lower right", 50, 12, kBadge},
                            {"selection mark, upper left", 10, 54, kSelect},
                            {"no expiry mark: the frame", 54, 54, kFrame},
                            {"outside the cell", 1, 1, kBlack},
                        });
    cell->FlushItem(ItemBuilder(1000002).Deadline(GameLogic::ITEM_DEADLINE_EXPIRED).Make(), 1);
    ExpectProbes(Draw(), {
                             {"expiry mark, upper right", 54, 54, kExpired},
                             {"no selection after a fill: the frame", 10, 54, kFrame},
                             {"no badge for a single item: the frame", 50, 12, kFrame},
                         });
    cell->FlushItem(nullptr, 2);
    ExpectProbes(Draw(), {
                             {"empty picture, centre", 32, 32, kEmpty},
                             {"empty picture, lower right", 50, 12, kEmpty},
                             {"empty picture, upper left", 10, 54, kEmpty},
                         });
}
} // namespace ItemCellPixelTests

// One brooder cell drawn on Mesa through the GLES device: an egg shows its frame and picture,
// a hatched one its marker, the chosen one its selection mark; a locked place shows only its
// lock and an open one only its empty frame.
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "game/VqGUI/Testing/CanvasPixelHost.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EggCellPixelTests
{
using namespace GameWindowTesting;

class EggCellPixelTest : public CellPixelTest<VqGUI::Monster::WndEggGrid>
{
protected:
    // A 60 x 60 cell in the middle: the empty frame, the item frame and the lock fill it, the
    // picture its middle, the hatched marker its upper right and the selection its upper left
    // corner.
    Parts CellParts() const override
    {
        using Grid = VqGUI::Monster::WndEggGrid;
        return {{{&Grid::emptyFrame, {"Empty", 56, 56, kEmpty}},
                 {&Grid::itemFrame, {"Frame", 56, 56, kFrame}},
                 {&Grid::picture, {"Picture", 32, 32, kPicture}},
                 {&Grid::lockPicture, {"Lock", 56, 56, kLock}},
                 {&Grid::hatchedMarker, {"Hatched", 10, 10, kHatched, {22, 22}}},
                 {&Grid::selectedFrame, {"Sel", 10, 10, kSelect, {-22, 22}}}},
                "Picture"};
    }
};

TEST_F(EggCellPixelTest, AnEggItsMarkersALockAndAnOpenPlaceLandOnTheirPixels)
{
    // Rows count from the bottom: the cell spans 2..61 both ways, its centre is 32.
    const auto egg = ItemBuilder(1080001).Make(5);
    cell->FlushItem(egg, nullptr, true);
    cell->SetSelect();
    const std::vector<Pixel> hatched = Draw();
    KeepPNG(hatched, kSize, kSize, "egg-hatched.png");
    ExpectProbes(hatched, {
                              {"picture, centre", 32, 32, kPicture},
                              {"frame, left of the picture", 8, 32, kFrame},
                              {"hatched marker, upper right", 54, 54, kHatched},
                              {"selection, upper left", 10, 54, kSelect},
                              {"outside the cell", 1, 1, kBlack},
                          });
    // The same cell reused for an egg still hatching loses its marker.
    cell->FlushItem(egg, nullptr, false);
    cell->SetNoneSelect();
    ExpectProbes(Draw(), {
                             {"no hatched marker: the frame", 54, 54, kFrame},
                             {"no selection: the frame", 10, 54, kFrame},
                         });
    cell->FlushLock();
    const std::vector<Pixel> locked = Draw();
    KeepPNG(locked, kSize, kSize, "egg-locked.png");
    ExpectProbes(locked, {
                             {"lock, centre", 32, 32, kLock},
                             {"lock, upper right", 54, 54, kLock},
                         });
    cell->FlushNone();
    ExpectProbes(Draw(), {
                             {"empty frame, centre", 32, 32, kEmpty},
                             {"empty frame, upper left", 10, 54, kEmpty},
                         });
}
} // namespace EggCellPixelTests

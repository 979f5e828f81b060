/*
 * Gives pet window tests a ready scene: a canvas, a pet cell and an egg cell, each wired to its
 * child images and registered under a prefab path, so that a window loading its cells finds them.
 * On top of the host it adds a hero whose containers the windows read and a bridge recorder from
 * which Sent returns the messages of one type. SetUp runs the host first, because the clock,
 * prefabs and strings used afterwards belong to it, and TearDown releases the bridge and hero
 * before the host goes. The T functions and item builders produce expected texts and sample items.
 */
#pragma once
// The pet windows' tests: the game window host with a hero, the bridge recorder, the pet and
// egg cell prefabs wired to their own children, and the texts the windows show.
#include "GameMessages.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "game/VqGUI/Testing/BridgeRecorder.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PetWindowTesting
{
using namespace GameWindowTesting;

inline std::string T(int id)
{
    return FakeText(id, 0);
}
// The fake text of id formatted with the arguments.
inline std::string T(int id, std::initializer_list<std::string> args)
{
    // The result must match the host's fake formatting character for character. For example,
    // T(30400, {"1", "2", "5"}) gives the id between its two marks followed by (1,2,5), with no
    // spaces after the commas.
    std::string text = "\xC2\xAB" + std::to_string(id) + "\xC2\xBB(";
    bool first = true;
    for (const std::string& a : args)
    {
        text += (first ? "" : ",") + a;
        first = false;
    }
    return text + ")";
}

class PetWindowTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        hero = std::make_unique<TestHero>();
        bridge = std::make_unique<BridgeRecorder>();
        // A fixed time keeps results that depend on the clock the same on every run.
        clock->SetUtc(1700000000);
        Build("Canvas: Canvas size=750x1334\n");
        Build("PetCell: Image size=100x100\n"
              "  PetSel: Image\n"
              "  PetNormal: Image\n"
              "  PetPicture: Image\n"
              "  PetMask: Image\n");
        // The loader is attached before the cell because the wiring below stores its address in
        // the cell's picture field.
        GameLogic::ImageLoading& picture = AttachGame<GameLogic::ImageLoading>("PetPicture");
        AttachGame<VqGUI::Monster::PetItemGrid>("PetCell",
                                                [&](VqGUI::Monster::PetItemGrid& c)
                                                {
                                                    c.selectedFrame = &Get<OrvaneEngine::UI::Image>("PetSel");
                                                    c.normalFrame = &Get<OrvaneEngine::UI::Image>("PetNormal");
                                                    c.picture = &picture;
                                                    c.unusableMask = &Get<OrvaneEngine::UI::Image>("PetMask");
                                                });
        prefabs->Put("group/gui/item/PetItemGrid.prefab", Handle("PetCell"));
        // The child names follow the prefix rule of WireEggCell: the prefix "Egg" plus Sel, Empty,
        // Frame, Pic, Lock and Hatched. Renaming a child here without the matching suffix there
        // breaks the lookup.
        Build("EggCell: Image size=100x100\n"
              "  EggSel: Image\n"
              "  EggEmpty: Image\n"
              "  EggFrame: Image\n"
              "  EggPic: Image\n"
              "  EggLock: Image\n"
              "  EggHatched: Image\n");
        WireEggCell("Egg");
        // The brooder's own path constant is used, so the LoadAsset call in WndBrooder::Awake gets
        // this cell.
        prefabs->Put(VqGUI::Monster::WndBrooder::kCellPrefab, Handle("EggCell"));
        // The second number of each pair is how many arguments the text takes. It has to agree
        // with the window's formatting: 30400 gets hours, minutes and seconds, so 3, while the
        // count text 30450 gets count and capacity, so 2.
        strings->Set({{30161, 2}, {30162, 2}, {30450, 2}, {30512, 2}, {30451, 2}, {30513, 2}, {30400, 3}})
            .Set({{30401, 0}, {30139, 0}, {30403, 0}, {30404, 0}, {30405, 0}, {30406, 0}, {30407, 0}, {30408, 0}})
            .Set({{10077, 0}, {30066, 0}, {30067, 0}, {10156, 0}, {20040, 0}, {20041, 0}, {20048, 0}, {20049, 0}})
            .Set({{20042, 0}, {20043, 0}, {20044, 0}, {20045, 0}, {30110, 1}});
        hero->Capacity(GameLogic::ItemContainer::PetPackage, 12);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, while the host still stands.
        bridge.reset();
        hero.reset();
        GameWindowHost::TearDown();
    }
    // Wires the egg cell parts named prefix+Sel, ... on the object named prefix+"Cell".
    void WireEggCell(const std::string& prefix)
    {
        // A test can build a second set of parts under another prefix and wire it with the same
        // call, for instance for a detail cell; the objects must already exist.
        GameLogic::ImageLoading& picture = AttachGame<GameLogic::ImageLoading>(prefix + "Pic");
        AttachGame<VqGUI::Monster::WndEggGrid>(prefix + "Cell",
                                               [&](VqGUI::Monster::WndEggGrid& c)
                                               {
                                                   c.selectedFrame = &Get<OrvaneEngine::UI::Image>(prefix + "Sel");
                                                   c.emptyFrame = &Get<OrvaneEngine::UI::Image>(prefix + "Empty");
                                                   c.itemFrame = &Get<OrvaneEngine::UI::Image>(prefix + "Frame");
                                                   c.picture = &picture;
                                                   c.lockPicture = &Get<OrvaneEngine::UI::Image>(prefix + "Lock");
                                                   c.hatchedMarker = &Get<OrvaneEngine::UI::Image>(prefix + "Hatched");
                                               });
    }
    std::string TextOf(const std::string& name) const { return Get<OrvaneEngine::UI::Text>(name).get_text(); }
    static std::shared_ptr<GameLogic::Item> PetItem(uint32_t id, uint32_t quality = 300, uint32_t life = 10)
    {
        // Type and name both derive from the id, so different ids give distinguishable pets: id 5
        // becomes type 1074566 with the name Pet5.
        return ItemBuilder(1074561 + id).Name("Pet" + std::to_string(id)).Pet(30, quality).Life(life, 10).Make(id);
    }
    static std::shared_ptr<GameLogic::Item> Egg(uint32_t id, uint32_t secondsLeft)
    {
        auto egg = ItemBuilder(1080000 + id).Name("Egg" + std::to_string(id)).Make(id);
        // The setter runs first and its stored time is then overwritten with the plain value. With
        // 0 seconds left the overwrite is skipped, and the field stays as the setter made it.
        egg->SetEggHatchTime(secondsLeft);
        // The server's times carry a margin of their own; the tests name what is left.
        if (secondsLeft != 0)
            egg->AvailabeTime = secondsLeft;
        return egg;
    }
    template<class Msg>
    std::vector<std::shared_ptr<Msg>> Sent() const
    {
        return bridge->Sent<Msg>();
    }

    std::unique_ptr<TestHero> hero;
    std::unique_ptr<BridgeRecorder> bridge;
};
} // namespace PetWindowTesting

// The gui bundle's prefabs of the item and creature pieces, loaded as the app loads them: each
// holds its behaviour with every part wired to a part of its own.
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/ItemMenu.h"
#include "game/VqGUI/Item/VqItemPackage.h"
#include "game/VqGUI/Item/VqPetPackage.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Monster/WndMonsterTip.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Testing/BundlePrefabs.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ItemBundleTests
{
using namespace GameWindowTesting;
using namespace ResManagerTesting;

TEST_F(ResManagerTest, TheItemPiecesAreInTheGuiBundleWithEveryPartWired)
{
    // The script classes are registered before the first load because LoadedPrefab hands back
    // behaviours of these types.
    VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
    std::string error;
    // Without the release there is no bundle to load from, so the test stops here and prints the
    // reason the update gave.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    // One root serves the whole test and is filled anew by each load. The parts of a prefab must
    // therefore be checked against it before the next LoadedPrefab call.
    OrvaneEngine::GameObjectRef root;
    // The parts are read just when the load gave a behaviour, so a null result is not dereferenced
    // and the later prefabs still get their turn. The number in the failure text is the part's
    // distance from selectMark in the class, counted in ScriptRefs: 0 means selectMark itself.
    if (auto* cell = LoadedPrefab<VqGUI::ItemGui::WndItemGrid>("group/gui/item/WndItemGrid.prefab", root))
        for (const ScriptRef<MonoObject>* part :
             {&cell->selectMark, &cell->emptyImage, &cell->frame, &cell->icon, &cell->amountBadge, &cell->amountText,
              &cell->crystalText, &cell->levelText, &cell->expiredMark})
            EXPECT_TRUE(PartWithin(*part, root)) << "item cell part " << (part - &cell->selectMark);
    if (auto* cell = LoadedPrefab<VqGUI::Monster::PetItemGrid>("group/gui/item/PetItemGrid.prefab", root))
        for (const ScriptRef<MonoObject>* part :
             {&cell->selectedFrame, &cell->normalFrame, &cell->picture, &cell->rankBadge, &cell->starBackground,
              &cell->starText, &cell->labelBackground, &cell->labelText, &cell->unusableMask, &cell->feedMarker,
              &cell->soulBadge})
            EXPECT_TRUE(PartWithin(*part, root)) << "pet cell part";
    if (auto* menu = LoadedPrefab<VqGUI::ItemGui::ItemMenu>("group/gui/item/ItemMenu.prefab", root))
        for (const ScriptRef<MonoObject>* part : {&menu->button1, &menu->label1, &menu->button2, &menu->label2})
            EXPECT_TRUE(PartWithin(*part, root)) << "menu part";
    if (auto* package = LoadedPrefab<VqGUI::ItemGui::VqItemPackage>("group/gui/item/VqItemPackage.prefab", root))
    {
        EXPECT_TRUE(PartWithin(package->viewport, root));
        EXPECT_TRUE(PartWithin(package->grid, root));
    }
    if (auto* package = LoadedPrefab<VqGUI::ItemGui::VqPetPackage>("group/gui/item/VqPetPackage.prefab", root))
        EXPECT_TRUE(PartWithin(package->grid, root));
    if (auto* tip = LoadedPrefab<VqGUI::ItemGui::WndItemTip>("group/gui/tips/WndItemTip.prefab", root))
        for (const ScriptRef<MonoObject>* part :
             {&tip->title, &tip->body, &tip->deadLine, &tip->background, &tip->anchor, &tip->icon})
            EXPECT_TRUE(PartWithin(*part, root)) << "item tip part";
    if (auto* tip = LoadedPrefab<VqGUI::ItemGui::WndEquipTip>("group/gui/tips/WndEquipTip.prefab", root))
        for (const ScriptRef<MonoObject>* part :
             {&tip->title, &tip->body, &tip->quality, &tip->expBar, &tip->expBarText})
            EXPECT_TRUE(PartWithin(*part, root)) << "equipment tip part";
    if (auto* tip = LoadedPrefab<VqGUI::Monster::WndMonsterTip>("group/gui/tips/WndMonsterTip.prefab", root))
    {
        for (const ScriptRef<MonoObject>* part :
             {&tip->info, &tip->godInfo, &tip->initInfo, &tip->skillInfo, &tip->element, &tip->marks, &tip->nameText,
              &tip->qualityText, &tip->picture, &tip->content, &tip->background, &tip->anchor})
            EXPECT_TRUE(PartWithin(*part, root)) << "creature tip part";
        // skillInfo is held as a plain MonoObject, so it has to be cast before its own parts can
        // be reached. The cast also proves that the wired object is of the right class. As this is
        // the last prefab, stopping here skips no other check.
        auto* skills = dynamic_cast<VqGUI::Monster::WndMonsterTipSkillInfo*>(tip->skillInfo.Get());
        ASSERT_NE(skills, nullptr);
        // The icon belongs to a behaviour nested in the tip, yet it must still lie under the tip's
        // own root.
        EXPECT_TRUE(PartWithin(skills->talentIcon5, root));
    }
}

// The colour of a sprite's picture at its centre, in bytes; none without a readable texture.
std::optional<std::vector<int>> SpriteColour(const ::Sprite* sprite)
{
    if (sprite == nullptr)
        return std::nullopt;
    const Texture2D* texture = sprite->GetRenderData().texture;
    if (texture == nullptr)
        return std::nullopt;
    // The halves are whole numbers, so a 5 x 5 picture is read at (2, 2). The centre stays clear
    // of borders and, for a solid colour, stands for the whole picture.
    const ColorRGBAf c = texture->GetPixel(0, texture->GetDataWidth() / 2, texture->GetDataHeight() / 2);
    // The conversion to int cuts off the fraction, so half a step is added first. A channel stored
    // as 77/255 may come back as 76.99999, which would give 76 without the addition and gives 77
    // with it.
    return std::vector<int>{int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f)};
}

// The cells' pieces show named solid-colour sprites under a white tint, and the creature tip's
// empty talent finds its sprite where the icon loader looks for it.
TEST_F(ResManagerTest, TheCellsAndTheEmptyTalentShowNamedSolidColourSprites)
{
    VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    using GameLogic::VqGameData;
    // The path is built by SpritePathOf from the constant the tip itself uses, so a change of the
    // name, the path rule or the bundle's content shows up here.
    const ::Sprite* talent =
        VqGameData::LoadSprite(VqGameData::SpritePathOf(VqGUI::Monster::WndMonsterTipSkillInfo::kEmptyTalentSprite));
    // An empty optional is unequal to a vector, so a sprite that did not load fails this
    // comparison without a null check.
    EXPECT_EQ(SpriteColour(talent), (std::vector<int>{77, 77, 77, 255}));

    OrvaneEngine::GameObjectRef root;
    // The lambda goes from the wired part to its Image, from there to the script sprite and on to
    // the native one that SpriteColour reads. A part that is no Image or has no sprite gives
    // nullopt. The colour is that of the texture, before the Image's own tint.
    const auto shown = [](const ScriptRef<MonoObject>& part)
    {
        auto* image = dynamic_cast<OrvaneEngine::UI::Image*>(part.Get());
        OrvaneEngine::Sprite* sprite = image != nullptr ? image->get_sprite() : nullptr;
        return sprite != nullptr ? SpriteColour(&sprite->NativeRef()) : std::nullopt;
    };
    if (auto* cell = LoadedPrefab<VqGUI::ItemGui::WndItemGrid>("group/gui/item/WndItemGrid.prefab", root))
    {
        EXPECT_EQ(shown(cell->emptyImage), (std::vector<int>{56, 51, 46, 255})) << "empty cell";
        EXPECT_EQ(shown(cell->frame), (std::vector<int>{184, 148, 82, 255})) << "frame";
        EXPECT_EQ(shown(cell->selectMark), (std::vector<int>{255, 214, 51, 255})) << "selection mark";
    }
    if (auto* cell = LoadedPrefab<VqGUI::Monster::PetItemGrid>("group/gui/item/PetItemGrid.prefab", root))
    {
        // The mask is black with an alpha of 140 out of 255, about 55 percent, so the cell stays
        // visible beneath it.
        EXPECT_EQ(shown(cell->unusableMask), (std::vector<int>{0, 0, 0, 140})) << "mask";
        EXPECT_EQ(shown(cell->selectedFrame), (std::vector<int>{255, 214, 51, 255})) << "selection";
    }
}

// The chat's emotion frames load from the icon bundle under the names the emotion table gives.
TEST_F(ResManagerTest, EveryEmotionOfTheTableFindsItsFramesInTheIconBundle)
{
    // Registration comes before GetInstance, whose result is checked for null before the loop uses
    // it.
    VqGUI::Resource::EmotionResource::Register(GameScriptImage());
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    VqGUI::Resource::EmotionResource* emotions = VqGUI::Resource::EmotionResource::GetInstance();
    ASSERT_NE(emotions, nullptr);
    for (int emotion = 0; emotion <= 9; ++emotion)
    {
        const std::vector<ScriptRef<OrvaneEngine::Sprite>> frames = emotions->GetEmotionAni(emotion);
        // The minimum matters for the loop below as well: with an empty list it would check
        // nothing and the emotion would pass.
        EXPECT_GE(frames.size(), 2u) << "emotion " << emotion;
        // The list can have the right length and still hold references to sprites that did not
        // load, so each frame is resolved on its own.
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_NE(frames[i].Get(), nullptr) << "emotion " << emotion << " frame " << i;
    }
}
} // namespace ItemBundleTests

// The player window: a character sheet of the hero or of another player the game server has
// described (the viewed-player record). A full-body picture, name and status, rank, the seven
// attributes (the hero's only), legion and member title, family, mate, best battle level and
// the equipment in two columns of slots. Sections refresh as their records arrive (event 97).
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/ObjectRef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Player
{
class WndPlayer : public GUIBaseWindow
{
public:
    enum class eType : int
    {
        Hero = 0,
        Other = 1,
    };
    static constexpr const char* kCellPrefab = "group/gui/item/WndEquipGrid.prefab";
    // The full-body picture of a profession and sex digit.
    static constexpr const char* kCharacterSpriteFormat = "group/gui/character/Character{0}_{1}.png";
    static constexpr int kSlotsPerColumn = 6;
    // A look's head is the head of look + 10000.
    static constexpr uint32_t kHeadLookBase = 10000;
    static constexpr std::array<uint32_t, kSlotsPerColumn> kFirstColumnSlots = {9, 12, 26, 13, 14, 15};
    static constexpr std::array<uint32_t, kSlotsPerColumn> kSecondColumnSlots = {1, 2, 7, 4, 3, 8};

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override {}
    void Leave() override;
    void Flush() override;
    void FlushOtherInfo();
    void FlushInfo();
    void FlushNetwork(int section);
    void OnUpdate() override;
    void LoadGrid();
    void SetCharacter();
    void FlushAttr();
    void FlushSysInfo();
    void FlushFamily();
    void FlushMate();
    void FlushBattle();
    void FlushEquip();
    eType PlayerType() const { return playerType; }

    static MonoClass* Register(MonoImage* image);

    // ---- Parts ----
    ScriptRef<MonoObject> firstGrid, secondGrid, firstContainer, secondContainer;
    ScriptRef<MonoObject> playerPanel, characterImage, titleText;
    ScriptRef<MonoObject> rankText, battleText, legionText, memberTitleText, mateText, familyText;
    // Life, mana, attack, defence, magic attack, magic defence, element.
    ScriptRef<MonoObject> lifeText, manaText, attackText, defenceText, magicAttackText, magicDefenceText, elementText;

    std::vector<ScriptRef<MonoObject>> firstCells, secondCells;
    OrvaneEngine::ObjectRef<> cellPrefab;
    float timer = 0.0f;
    eType playerType = eType::Hero;

private:
    // A member title of the legion's title table, or the empty text when the table has none.
    static std::string MemberTitleText(int titleSet, int rank);
    void AdpterSize(const ScriptRef<MonoObject>& container, const ScriptRef<MonoObject>& grid, int n);
    bool m_Listening = false;
    // The player whose details this showing of the window asked for: the answer refreshes the
    // window with section 0 again, which must not ask once more.
    std::string m_DetailsAskedFor;
};

void RegisterPlayerWindowClasses(MonoImage* image);
} // namespace VqGUI::Player

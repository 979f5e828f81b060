// The four sections of the creature tip: current attributes (also in the mini tip), god
// attributes, initial attributes and talents. Each shows and hides its own object.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class TipSection : public OrvaneEngine::MonoBehaviour
{
public:
    void OnShow();
    void OnClose();
    virtual void FlushItem(const std::shared_ptr<GameLogic::Item>& pet) = 0;
};

class WndMonsterTipInfo : public TipSection
{
public:
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet) override;
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> attackText, magicAttackText, defenceText, magicDefenceText, luckText, rebornText, neiDanText,
        lianDanText;
};

class WndMonsterTipGodInfo : public TipSection
{
public:
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet) override;
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> godLevelText, godRankText, secKillText, godSoulText, sagacityText, wisdomText;
};

class WndMonsterTipInitInfo : public TipSection
{
public:
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet) override;
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> initLifeText, initPhyText, initMagicText, initPhyDefText, initMagicDefText;
};

class WndMonsterTipSkillInfo : public TipSection
{
public:
    static constexpr const char* kEmptyTalentSprite = "gui/common/EmptyTalent";

    void Awake();
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet) override;
    // The talents in display order: the real ones (1 to 254) as they come, then the 255s, then
    // the zeros; values above 255 are no talent and are left out.
    static std::vector<uint32_t> DisplayOrder(const std::array<uint32_t, 5>& talents);
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> talentIcon1, talentIcon2, talentIcon3, talentIcon4, talentIcon5;
    std::vector<ScriptRef<MonoObject>> talentIcons;
};
} // namespace VqGUI::Monster

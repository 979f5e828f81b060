// The pet merge dialog: a main and a sub pet picked from the hero's pets, the server's answer
// of what the merge would yield, the merge itself (ordinary, god, beast), batch evolution, the
// luck item, and feeding a pet that lacks level or soul (experience balls, crystals, gifts,
// money, soul items).
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "game/VqGUI/Monster/NoticeInfo.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Monster/PetMergeOwner.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <cstdint>
#include <functional>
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
// The luck widget: whether the next merge (and its query) uses a luck item.
class LuckItem : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    static constexpr uint32_t kLuckMoney = 12;

    void Init();
    bool IsUseLuck() const { return useLuck; }
    static bool IsLuckItem();
    // Items are counted, not their stack amounts.
    static int LuckItemAmount();
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void Flush();

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> countText, ownedPicture, noLuckPicture, checkedMark, uncheckedMark;
    ScriptRef<MonoObject> tokenMoneyLabel, eMoneyLabel, noMoneyLabel, ownedLabel;
    bool useLuck = false;
    std::function<void()> callback;
};

// Press and hold to read a help text.
class HelpTextBtn : public OrvaneEngine::MonoBehaviour,
                    public OrvaneEngine::EventSystems::IPointerDownHandler,
                    public OrvaneEngine::EventSystems::IPointerUpHandler
{
public:
    void Start();
    void OnPointerDown(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(OrvaneEngine::EventSystems::PointerEventData& eventData) override;

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> helpText;
};

class MonsterMergeDlg : public GUIBaseWindow, public PetMergeOwner
{
public:
    using eCheckState = GameLogic::MonsterMergeDlg::eCheckState;
    enum class FeedType : int
    {
        SpecialExpBall = 0,
        SpecialExpBallGift = 1,
        ExpCrystal = 2,
        ExpCrystalGift = 3,
        ExpBall = 4,
        ExpBallGift = 5,
        Emoney = 6,
        SoulItem = 7,
        SoulEmoney = 8,
    };
    static constexpr const char* kCellPrefab = "group/gui/item/PetItemGrid.prefab";
    static constexpr const char* kTitleSeparator = "  ";
    // Crystal steps sent on their own after one confirmed feed; a server that never raises its
    // feeding counter would otherwise make the client spend without end.
    static constexpr int kMaxCrystalResends = 9;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void CheckMain(bool on);
    void CheckGod(bool on);
    void CheckPet(bool on);
    void InitInfo();
    void ClearImg();
    void ChildCallBack(int index, PetItemGrid::ePetItemEvenType event);
    void OnInputSub(CommonDlg::EnumCommonDlgResult result);
    void OnInputSubEx(CommonDlg::EnumCommonDlgResult result);
    void FlushMainInfo();
    void FlushSubInfo();
    void QueryMergeResult();
    void FlushInfo();
    void FlushPackage();
    int ProcessBatchEvo(int& count1, int& count2);
    void BtnEvoBatch();
    void BtnEvo2Batch();
    void BtnDisillusionTavrel();
    void OnDisillusionTavrel(CommonDlg::EnumCommonDlgResult result);
    void LuckItemFunction();
    void FlushNetwork(::MonsterMergeDlg::NoticeInfo notice);
    void ShowTip(const std::shared_ptr<GameLogic::Item>& pet);
    void CloseTip();
    void DoWhenStart() {}

    // ---- Feeding ----
    void Expcrystal(const std::shared_ptr<GameLogic::Item>& pet);
    bool CheckSpecialExball();
    bool CheckExpcrystal();
    bool CheckExpball();
    void ShowConfirm(FeedType type);
    void OnFeed(CommonDlg::EnumCommonDlgResult result);
    void BtnPetEatSoul();

    // PetMergeOwner
    eCheckState GetCheckState() const override { return checkState; }
    std::shared_ptr<GameLogic::Item> GetMainPet() const override { return mainPet; }

    // The pet behind grid position index (the blood-soul item first when the hero has one).
    static std::shared_ptr<GameLogic::Item> PetAt(int index);

    static MonoClass* Register(MonoImage* image);

    // ---- Parts ----
    ScriptRef<MonoObject> mainToggle, godToggle, petToggle;
    ScriptRef<MonoObject> mainSlot, mainPicture, mainFrame, subSlot, subPicture, subFrame;
    ScriptRef<MonoObject> badge1, badge2, badge3, badge4, badge5, soulMarker;
    ScriptRef<MonoObject> subHint1, subHint2, subHint3;
    ScriptRef<MonoObject> titleText, bloodText, bloodPanel1, bloodPanel2, qualityText, subQualityText, godRankText;
    ScriptRef<MonoObject> resultText, resultPanel1, resultPanel2, eMoneyText, tokenMoneyText;
    ScriptRef<MonoObject> evoBatchButton, evo2BatchButton, mergeButton;
    ScriptRef<MonoObject> grid, scrollView, petTip, luckItem;

    std::shared_ptr<GameLogic::Item> mainPet, subPet;
    eCheckState checkState = GameLogic::MonsterMergeDlg::kMerge;
    eMergeFlushState flushState = eMergeFlushState::NoMain;
    bool conditionsReady = false;
    uint32_t feedPetId = 0, feedItemId = 0;
    FeedType feedType = FeedType::SpecialExpBall;
    std::vector<ScriptRef<MonoObject>> cells;
    ScriptRef<MonoObject> selectedCell;
    std::vector<uint32_t> evoBatchIds, evo2BatchIds;
    OrvaneEngine::ObjectRef<> cellPrefab;
    // Automatic crystal steps since the last confirmed feed.
    int crystalResends = 0;

private:
    bool UseLuck() const;
    void SelectCell(int index);
    void SetKind(eCheckState kind);
    bool m_Listening = false;
};
} // namespace VqGUI::Monster

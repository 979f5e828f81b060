// The safety check (main-scene dialog 12): asks the server to check one passport, then shows
// its seven items one by one every 1.5 s with a progress percentage and a level bar, and ends
// with the level badge, a result line and the items to fix first. A passport whose stored
// result is still valid is shown at once. A check the server never answers ends after 20 s.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace AppLogic::MainScene::AppSafetyCheck
{
class AppSafetyCheckItem;
class PassportExamData;

class AppSafetyCheckDlg : public GUIBaseWindow
{
public:
    using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

    static constexpr int kItemCount = 7;
    static constexpr float kItemSeconds = 1.5f;
    static constexpr float kReplySeconds = 20.0f;
    static constexpr float kItemSize = 90.0f;
    static constexpr float kSpinDegreesPerSecond = 150.0f;
    static constexpr const char* kProgressTween = "SafetyCheckProgress";
    static constexpr const char* kLevelTween = "SafetyCheckLevel";
    static constexpr const char* kProgressInitialText = "0";

    // The parts, by object name.
    static constexpr const char* kCheckingPanelPart = "CheckingPanel";
    static constexpr const char* kSpinnerPart = "Spinner";
    static constexpr const char* kResultPanelPart = "ResultPanel";
    static constexpr const char* kProgressPart = "ProgressText";
    static constexpr const char* kLevelBarPart = "LevelBar";
    static constexpr const char* kResultLinePart = "ResultLine";
    static constexpr const char* kTipLinePart = "TipLine";
    static constexpr const char* kContainerPart = "ItemContainer";
    static constexpr const char* kItemTemplatePart = "AppSafetyCheckItem";
    static constexpr const char* kContentPart = "ContentPanel";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;
    void LateUpdate();

    void ReflashPassportInfo();
    static void TempleChangeCurrPassport(const PassportPtr& passport);
    void TempleChangeCurrPassportInner(const PassportPtr& passport);
    void SendQuery();
    void ShowLocalResult();
    void ShowCheckItem();
    void ShowAllCheckItemsByLocalData();
    void ShowCheckResult();
    void ShowResultPanel();
    void ShowSuggestedItemIfNeeded();
    void ChangeDownsideItemsBgBySibling();
    void ResetUI();
    void HideItems();
    void ChangeProgress(float x);
    void ChangeLevel(float x);
    void ChangePanelsHeight(bool closed);
    void OnPassportExamHadReflash(std::string passport);
    void CloseMenuInner();
    void DoReturn(int result);

    // The level the bar moves to after an item: items shown / 7 without failures, else the
    // passed share of the checks that count, scaled by the account level's factor. A failCount
    // of 7 (nothing counts) gives 0.
    static float LevelTarget(int shown, int passed, int failCount, int accountLevel);
    static float LevelFactor(int accountLevel);

    const PassportPtr& CurrPassport() const { return m_CurrPassport; }
    bool IsChecking() const { return m_Checking; }
    bool IsFinishing() const { return m_Finishing; }
    int ItemsShown() const { return m_Shown; }
    int RiskCount() const { return m_Risks; }
    int PassedCount() const { return m_Passed; }
    float Progress() const { return m_Progress; }
    float Level() const { return m_Level; }
    // The level the last tween moves to.
    float LevelGoal() const { return m_LevelGoal; }
    const std::vector<AppSafetyCheckItem*>& Items() const { return m_Items; }
    // The item of an id, or null.
    AppSafetyCheckItem* ItemOf(uint32_t id) const;

    static MonoClass* Register(MonoImage* image);

    static constexpr const char* kHeaderSlotPart = "HeaderSlot";

private:
    GUISafetyCheckPassportInfo* Header() const;
    GUISafetyCheckPassportList* List() const;
    void EnsureHeader();
    AppSafetyCheckItem* ItemAt(size_t index);
    std::shared_ptr<PassportExamData> Record();
    std::string CurrName() const;
    void StartLevelTween(float from, float to);
    void StopTweens();
    float Now() const;
    void Spin();
    void ReplyTimedOut();

    PassportPtr m_CurrPassport;
    std::shared_ptr<PassportExamData> m_Record;
    std::vector<AppSafetyCheckItem*> m_Items;
    AppSafetyCheckItem* m_LastItem = nullptr;
    bool m_Checking = false;
    bool m_ReplyArrived = false;
    bool m_Finishing = false;
    bool m_StartRecorded = false;
    uint16_t m_Shown = 0;
    uint16_t m_Risks = 0;
    uint16_t m_Passed = 0;
    float m_LastItemTime = 0.0f;
    float m_FinishTimer = 0.0f;
    float m_QueryTime = 0.0f;
    float m_Progress = 0.0f;
    float m_Level = 0.0f;
    float m_LevelGoal = 0.0f;
    float m_ContentY = 0.0f;
    bool m_Listening = false;
};

// The common dialog of the eight instruction pages ("Page0" to "Page7").
class InstructionsDlg : public GUIBaseWindow
{
public:
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnShow(bool shown) override;
    // The page shown, or -1.
    int ShownPage() const { return m_Page; }
    static constexpr int kPageCount = 8;
    static MonoClass* Register(MonoImage* image);

private:
    void HidePage();
    int m_Page = -1;
};

void RegisterSafetyCheckClasses(MonoImage* image);
} // namespace AppLogic::MainScene::AppSafetyCheck

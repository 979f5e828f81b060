// The connection log (main-scene dialog 10): the logins of one passport, newest first, under
// day and year separators, the newest marked online; a tap shows a login's details, and
// pulling the list down past 180 and letting go at the top asks the server for new logins.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "scripting-api/GameObjectRef.h"

#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
// Inline, so code outside can write CppMsg::CppMsgPassportInfo without naming it. The declaration
// must still sit in the same namespace as the definition, or the two would be different types.
inline namespace Behaviours
{
// A declaration is enough here: a shared_ptr, unlike a unique_ptr, can be held and destroyed while
// its type is incomplete.
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine::EventSystems
{
class PointerEventData;
}

namespace AppLogic::MainScene::ConnectionLog
{
class AppConnectionLogItem;
// Used here only by const reference; code that reads a record's fields needs LoginRecordLog.h.
struct LoginRecordLog;

class AppConnectionLogDlg : public GUIBaseWindow
{
public:
    using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

    static constexpr float kReleaseDistance = 180.0f;
    static constexpr float kRefreshHeight = 100.0f;
    static constexpr float kMovebackSeconds = 0.4f;
    static constexpr int kPullText = 20010;
    static constexpr int kReleaseText = 20011;
    static constexpr int kLastUpdateText = 20012;
    static constexpr int kRefreshingText = 10060;
    // The same text as AppConnectionLogItem::kTimePattern but a constant of its own, so a change
    // to one leaves the other as it was.
    static constexpr const char* kLastUpdatePattern = "yyyy-MM-dd HH:mm";
    static constexpr const char* kMovebackTween = "ConnectionLogTip";

    // The parts, by object name.
    static constexpr const char* kScrollerPart = "LogScroller";
    static constexpr const char* kContentPart = "LogContent";
    // An object name that equals the managed class name in AppConnectionLogItem::Register. The two
    // strings are independent: renaming the object does not rename the class, or the reverse.
    static constexpr const char* kRowPart = "AppConnectionLogItem";
    static constexpr const char* kSpliterPart = "AppConnectionLogSpliter";
    static constexpr const char* kEmptyPart = "EmptyPanel";
    static constexpr const char* kTipPart = "RefreshTip";
    static constexpr const char* kArrowPart = "RefreshArrow";
    static constexpr const char* kTipTextPart = "RefreshTipText";
    static constexpr const char* kLastUpdatePart = "RefreshLastUpdateText";
    static constexpr const char* kInfoPart = "AppConnectionLogInformationDlg";
    static constexpr const char* kPanelsPart = "ContentPanel";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void OnUpdate() override;

    void ReflashPassportInfo();
    static void TempleChangeCurrPassport(const PassportPtr& passport);
    void TempleChangeCurrPassportInner(const PassportPtr& passport);
    void RefreshAndQueryData();
    // Takes the passport name as std::string, the payload type with which LoginRecordData::SetData
    // broadcasts ConnectionLogReceived after the list is sorted and saved.
    void LoginRecordReceived(std::string passport);
    void UpdateUI();
    // The record holds its login time as a number, while AppConnectionLogItem::SetData takes the
    // stamp as decimal text, so the time has to be converted on the way. Being online is no field
    // of the record; the caller decides it.
    void AddLogItem(const LoginRecordLog& record, bool online);
    // Takes the stamp as text, whereas AppConnectionLogSpliter::SetData wants a date already
    // converted to local time.
    void AddSpliter(const std::string& timeStamp);
    void AddYearSpliter(int year);
    void ClearAll();
    void ShowInfo(AppConnectionLogItem& row);

    // ---- Pull to refresh ----
    void OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData& data);
    void OnDrag(OrvaneEngine::EventSystems::PointerEventData& data);
    void OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& data);
    void Pull();
    void Release();
    void RefreshTipChangeHeight(float y);
    void RefreshTipMoveback();
    void SetTipHeight(float height);
    float TipHeight() const;
    bool IsReleased() const { return m_Released; }

    void ChangePanelsHeight(bool closed);
    void CloseMenuInner();
    void DoReturn(int result);

    // Refers to the member itself, so it follows a later change of passport; copy the pointer to
    // hold on to one passport.
    const PassportPtr& CurrPassport() const { return m_CurrPassport; }
    // A live view of the member: adding or removing rows invalidates iterators taken from it.
    const std::vector<OrvaneEngine::GameObjectRef>& Rows() const { return m_Rows; }
    const std::vector<OrvaneEngine::GameObjectRef>& Spliters() const { return m_Spliters; }

    static MonoClass* Register(MonoImage* image);

    static constexpr const char* kHeaderSlotPart = "HeaderSlot";

private:
    GUIConnectionLogPassportInfo* Header() const;
    GUIConnectionLogPassportList* List() const;
    void EnsureHeader();
    std::string CurrName() const;
    void SendQueries();
    OrvaneEngine::GameObjectRef AddCopy(const char* templatePart);
    std::string LastUpdateLine() const;

    // Shared ownership keeps the passport object alive for as long as the dialog points to it.
    PassportPtr m_CurrPassport;
    std::string m_CurrName;
    std::vector<OrvaneEngine::GameObjectRef> m_Rows;
    std::vector<OrvaneEngine::GameObjectRef> m_Spliters;
    float m_DragStart = 0.0f;
    float m_DragDistance = 0.0f;
    bool m_Released = false;
    std::string m_PullText;
    std::string m_ReleaseText;
    std::string m_LastUpdatePrefix;
    float m_PanelsY = 0.0f;
    bool m_Listening = false;
};

void RegisterConnectionLogClasses(MonoImage* image);
} // namespace AppLogic::MainScene::ConnectionLog

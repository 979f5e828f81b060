// The passport header two dialogs show at their top (the safety check and the connection log):
// the passport they are about, and a drop-down list of the other bound passports to switch to.
// One template serves both dialogs; each instance carries its dialog's class names, so either
// dialog's prefabs find their classes, and its own hook for the passport the player chose.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine::UI
{
class Text;
class Image;
} // namespace OrvaneEngine::UI

class GuiPassportHead;

namespace AppLogic::PassportHeader
{
using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

// The row backgrounds, by kind: 0 the first row, 1 the last, any other a middle row.
constexpr const char* kBgFirst = "group/gui/passport/ListBgFirst.png";
constexpr const char* kBgLast = "group/gui/passport/ListBgLast.png";
constexpr const char* kBgMiddle = "group/gui/passport/ListBgMiddle.png";

template<class Names>
class PassportListItem : public OrvaneEngine::MonoBehaviour
{
public:
    void SetPassPortInfo(const PassportPtr& info);
    void SetBgPic(int kind);
    // Offers the row's passport to the dialog, unless its binding is no longer valid.
    void ItemClick();

    const PassportPtr& Passport() const { return m_Info; }
    bool IsStateMarkShown() const;
    void SetParts(OrvaneEngine::UI::Text* name, const OrvaneEngine::RectTransformRef& stateMark, GuiPassportHead* head,
                  OrvaneEngine::UI::Image* background);

    // The dialog's passport change (its TempleChangeCurrPassport), installed by the dialog.
    static void SetChangeCurrPassport(std::function<void(const PassportPtr&)> change);
    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_NameText;
    ScriptRef<MonoObject> m_StateMark;
    ScriptRef<MonoObject> m_Head;
    ScriptRef<MonoObject> m_Bg;
    PassportPtr m_Info;
};

template<class Names>
class PassportList : public OrvaneEngine::MonoBehaviour
{
public:
    using Row = PassportListItem<Names>;

    // Fills the rows with the passports other than the current one (named), as many as the
    // maximum passport count leaves room for.
    void AddInfoToList(const std::string& currName);

    // The rows made so far (the template first) and how many show.
    int RowCount() const { return static_cast<int>(m_Rows.size()); }
    Row* RowAt(int index) const;
    int ShownRows() const;
    float RowHeight() const { return m_RowHeight; }
    void SetParts(const OrvaneEngine::RectTransformRef& container, Row* templateRow);

    static MonoClass* Register(MonoImage* image);

private:
    void RefreshLayout() const;

    ScriptRef<MonoObject> m_Container;
    ScriptRef<MonoObject> m_Template;
    std::vector<ScriptRef<MonoObject>> m_Rows;
    bool m_RowsMade = false;
    float m_RowHeight = 0.0f;
};

template<class Names>
class PassportInfoHeader : public OrvaneEngine::MonoBehaviour
{
public:
    using List = PassportList<Names>;

    void Init();
    void SetCurrPassportInfo(const CppMsg::CppMsgPassportInfo& info);
    // With more than one passport: opens or closes the list and tells the dialog (true: closed).
    void Click();
    void HidePassportList();

    bool IsListOpen() const;
    bool IsDownArrowShown() const;
    bool IsUpArrowShown() const;
    void SetCallBack(std::function<void(bool)> callback) { m_CallBack = std::move(callback); }
    // A dialog opened for one named passport offers no list: no arrow, and a click does nothing.
    void SetListAllowed(bool allowed);
    bool IsListAllowed() const { return m_ListAllowed; }
    void SetParts(OrvaneEngine::UI::Text* name, GuiPassportHead* head, const OrvaneEngine::RectTransformRef& down,
                  const OrvaneEngine::RectTransformRef& up, List* list);

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_NameText;
    ScriptRef<MonoObject> m_Head;
    ScriptRef<MonoObject> m_DownArrow;
    ScriptRef<MonoObject> m_UpArrow;
    ScriptRef<MonoObject> m_List;
    std::function<void(bool)> m_CallBack;
    bool m_ListAllowed = true;
};

struct SafetyCheckNames
{
    static constexpr const char* kHeader = "GUISafetyCheckPassportInfo";
    static constexpr const char* kList = "GUISafetyCheckPassportList";
    static constexpr const char* kRowNamespace = "AppLogic.MainScene.SecretTool";
    static constexpr const char* kRow = "GuiSafetyCheckPassportListItem";
};
struct ConnectionLogNames
{
    static constexpr const char* kHeader = "GUIConnectionLogPassportInfo";
    static constexpr const char* kList = "GUIConnectionLogPassportList";
    static constexpr const char* kRowNamespace = "AppLogic.MainScene.SecretTool";
    static constexpr const char* kRow = "GuiConnectionLogPassportListItem";
};

struct SecretLockNames
{
    static constexpr const char* kHeader = "GuiSecretLockCurrPassportInfo";
    static constexpr const char* kList = "GuiSecretLockPassportList";
    static constexpr const char* kRowNamespace = "AppLogic.MainScene.SecretTool";
    static constexpr const char* kRow = "GuiSecretLockPassportListItem";
};

extern template class PassportListItem<SafetyCheckNames>;
extern template class PassportList<SafetyCheckNames>;
extern template class PassportInfoHeader<SafetyCheckNames>;
extern template class PassportListItem<ConnectionLogNames>;
extern template class PassportList<ConnectionLogNames>;
extern template class PassportInfoHeader<ConnectionLogNames>;
extern template class PassportListItem<SecretLockNames>;
extern template class PassportList<SecretLockNames>;
extern template class PassportInfoHeader<SecretLockNames>;

// Registers both dialogs' classes, rows before lists before headers.
void RegisterClasses(MonoImage* image);
} // namespace AppLogic::PassportHeader

using GUISafetyCheckPassportInfo =
    AppLogic::PassportHeader::PassportInfoHeader<AppLogic::PassportHeader::SafetyCheckNames>;
using GUISafetyCheckPassportList = AppLogic::PassportHeader::PassportList<AppLogic::PassportHeader::SafetyCheckNames>;
using GUIConnectionLogPassportInfo =
    AppLogic::PassportHeader::PassportInfoHeader<AppLogic::PassportHeader::ConnectionLogNames>;
using GUIConnectionLogPassportList =
    AppLogic::PassportHeader::PassportList<AppLogic::PassportHeader::ConnectionLogNames>;
namespace AppLogic::MainScene::SecretTool
{
using GuiSafetyCheckPassportListItem = PassportHeader::PassportListItem<PassportHeader::SafetyCheckNames>;
using GuiConnectionLogPassportListItem = PassportHeader::PassportListItem<PassportHeader::ConnectionLogNames>;
using GuiSecretLockCurrPassportInfo = PassportHeader::PassportInfoHeader<PassportHeader::SecretLockNames>;
using GuiSecretLockPassportList = PassportHeader::PassportList<PassportHeader::SecretLockNames>;
using GuiSecretLockPassportListItem = PassportHeader::PassportListItem<PassportHeader::SecretLockNames>;
} // namespace AppLogic::MainScene::SecretTool

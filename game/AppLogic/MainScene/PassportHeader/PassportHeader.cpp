#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/AppMain/GuiPassportHead.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

namespace AppLogic::PassportHeader
{
namespace
{
using OrvaneEngine::RectTransformRef;
using VqGUI::GUICtrl::IsShown;
using VqGUI::GUICtrl::LivePart;
using VqGUI::GUICtrl::SetShown;

const PassportInfoMgr* Passports()
{
    return Singleton<PassportInfoMgr>::Get();
}

int PassportCount()
{
    const PassportInfoMgr* passports = Passports();
    return passports != nullptr ? passports->GetBingPassportCount() : 0;
}

int MaxPassportCount()
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr && contents->common
               ? contents->common->GetNValue(GameContent::Config::CommonConfig::kMaxPassportKey)
               : 0;
}

void SetText(const ScriptRef<MonoObject>& part, const std::string& value)
{
    if (auto* text = LivePart<OrvaneEngine::UI::Text>(part))
        text->set_text(value);
}

std::string ShownName(const CppMsg::CppMsgPassportInfo& info)
{
    return PassportInfoMgr::TransForShow(info.passportName.value_or(std::string()));
}

ScriptRef<MonoObject> Hold(MonoObject* object)
{
    return ScriptRef<MonoObject>(object);
}

MonoClass* ClassOfType(const std::type_info& type)
{
    return mono_orvane_class_for_cpp_type(type);
}

template<class T>
std::function<void(const PassportPtr&)>& ChangeHook()
{
    static std::function<void(const PassportPtr&)> hook;
    return hook;
}
} // namespace

// ---- Row ------------------------------------------------------------------------------

template<class Names>
void PassportListItem<Names>::SetParts(OrvaneEngine::UI::Text* name, const RectTransformRef& stateMark,
                                       GuiPassportHead* head, OrvaneEngine::UI::Image* background)
{
    m_NameText = Hold(name);
    m_StateMark = OrvaneEngine::UI::StoreRect(stateMark);
    m_Head = Hold(head);
    m_Bg = Hold(background);
}

template<class Names>
void PassportListItem<Names>::SetPassPortInfo(const PassportPtr& info)
{
    if (!info)
        return;
    SetText(m_NameText, ShownName(*info));
    SetShown(m_StateMark, info->state != CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID);
    // The safety check's rows may come without a head picture; neither row needs one.
    if (auto* head = LivePart<GuiPassportHead>(m_Head))
        head->SetPassportInfo(*info);
    m_Info = info;
}

template<class Names>
void PassportListItem<Names>::SetBgPic(int kind)
{
    const char* name = kind == 0 ? kBgFirst : (kind == 1 ? kBgLast : kBgMiddle);
    OrvaneEngine::Sprite* sprite = Frame::LoadSprite(name);
    auto* background = LivePart<OrvaneEngine::UI::Image>(m_Bg);
    if (sprite != nullptr && background != nullptr)
        background->set_sprite(sprite);
}

template<class Names>
void PassportListItem<Names>::ItemClick()
{
    if (!m_Info || m_Info->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_INVALID)
        return;
    if (ChangeHook<Names>())
        ChangeHook<Names>()(m_Info);
}

template<class Names>
bool PassportListItem<Names>::IsStateMarkShown() const
{
    return IsShown(m_StateMark);
}

template<class Names>
void PassportListItem<Names>::SetChangeCurrPassport(std::function<void(const PassportPtr&)> change)
{
    ChangeHook<Names>() = std::move(change);
}

template<class Names>
MonoClass* PassportListItem<Names>::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, Names::kRowNamespace, Names::kRow);
    builder.Parent(ClassOfType(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<PassportListItem>()
        .template Method<&PassportListItem::ItemClick>("ItemClick");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_NameText", VqGUI::GUICtrl::UIClass("Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(PassportListItem, m_NameText));
    fields.Engine("m_StateMark", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(PassportListItem, m_StateMark));
    fields.Class("m_Head", ClassOfType(typeid(GuiPassportHead)), ORVANE_SCRIPT_FIELD_OFFSET(PassportListItem, m_Head));
    fields.Class("m_Bg", VqGUI::GUICtrl::UIClass("Image"), ORVANE_SCRIPT_FIELD_OFFSET(PassportListItem, m_Bg));
    return builder;
}

// ---- List -----------------------------------------------------------------------------

template<class Names>
void PassportList<Names>::SetParts(const RectTransformRef& container, Row* templateRow)
{
    m_Container = OrvaneEngine::UI::StoreRect(container);
    m_Template = Hold(templateRow);
}

template<class Names>
typename PassportList<Names>::Row* PassportList<Names>::RowAt(int index) const
{
    if (index < 0 || index >= RowCount())
        return nullptr;
    return LivePart<Row>(m_Rows[static_cast<size_t>(index)]);
}

template<class Names>
int PassportList<Names>::ShownRows() const
{
    int shown = 0;
    for (const ScriptRef<MonoObject>& row : m_Rows)
        shown += IsShown(row) ? 1 : 0;
    return shown;
}

template<class Names>
void PassportList<Names>::RefreshLayout() const
{
    if (const RectTransformRef container = OrvaneEngine::UI::StoredRect(m_Container))
        OrvaneEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
}

template<class Names>
void PassportList<Names>::AddInfoToList(const std::string& currName)
{
    const PassportInfoMgr* passports = Passports();
    const int count = PassportCount();
    if (passports == nullptr || count < 2)
    {
        RefreshLayout();
        return;
    }
    const int maximum = MaxPassportCount();
    if (maximum < 2)
        return;
    const int capacity = maximum - 1;
    Row* templateRow = LivePart<Row>(m_Template);
    if (!m_RowsMade && templateRow != nullptr)
    {
        // Made once: a later change of the maximum does not make more.
        m_RowsMade = true;
        m_Rows.push_back(Hold(templateRow));
        const OrvaneEngine::ComponentRef templateRef(templateRow);
        if (auto* element = templateRef.GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
            m_RowHeight = element->get_flexibleHeight();
        const OrvaneEngine::TransformRef parent(OrvaneEngine::MonoBehaviourRef(this).get_transform());
        for (int i = 1; i < capacity; ++i)
        {
            const OrvaneEngine::GameObjectRef copy(
                OrvaneEngine::ObjectRefBase::Instantiate(templateRef.get_gameObject()).GetWrapper());
            if (!copy)
                break;
            const OrvaneEngine::TransformRef transform(copy.get_transform());
            transform.SetParent(parent, false);
            transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
            m_Rows.push_back(Hold(copy.GetComponent<Row>().GetWrapper()));
        }
    }
    for (const ScriptRef<MonoObject>& row : m_Rows)
        SetShown(row, false);
    // The list is as tall as the rows it shows.
    const RectTransformRef listRect = RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    float height = 0.0f;
    size_t next = 0;
    for (const PassportPtr& info : passports->Infos())
    {
        if (next >= m_Rows.size())
            break;
        if (!info || info->passportName.value_or(std::string()) == currName)
            continue;
        Row* row = LivePart<Row>(m_Rows[next]);
        if (row == nullptr)
            break;
        SetShown(m_Rows[next], true);
        height += m_RowHeight;
        row->SetPassPortInfo(info);
        const int kind = next == 0 ? 0 : (static_cast<int>(next) == count - 2 ? 1 : 2);
        row->SetBgPic(kind);
        ++next;
    }
    if (listRect)
        listRect.set_sizeDelta(OrvaneEngine::Vector2(listRect.get_sizeDelta().x, height));
    RefreshLayout();
}

template<class Names>
MonoClass* PassportList<Names>::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", Names::kList);
    builder.Parent(ClassOfType(typeid(OrvaneEngine::MonoBehaviour))).template CppType<PassportList>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("m_Container", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(PassportList, m_Container));
    fields.Class("m_Template", ClassOfType(typeid(Row)), ORVANE_SCRIPT_FIELD_OFFSET(PassportList, m_Template));
    return builder;
}

// ---- Header ---------------------------------------------------------------------------

template<class Names>
void PassportInfoHeader<Names>::SetParts(OrvaneEngine::UI::Text* name, GuiPassportHead* head,
                                         const RectTransformRef& down, const RectTransformRef& up, List* list)
{
    m_NameText = Hold(name);
    m_Head = Hold(head);
    m_DownArrow = OrvaneEngine::UI::StoreRect(down);
    m_UpArrow = OrvaneEngine::UI::StoreRect(up);
    m_List = Hold(list);
}

template<class Names>
void PassportInfoHeader<Names>::Init()
{
    SetShown(m_DownArrow, m_ListAllowed && PassportCount() > 1);
    SetShown(m_UpArrow, false);
}

template<class Names>
void PassportInfoHeader<Names>::SetListAllowed(bool allowed)
{
    m_ListAllowed = allowed;
    if (!allowed)
        HidePassportList();
    Init();
}

template<class Names>
void PassportInfoHeader<Names>::SetCurrPassportInfo(const CppMsg::CppMsgPassportInfo& info)
{
    SetText(m_NameText, ShownName(info));
    if (auto* head = LivePart<GuiPassportHead>(m_Head))
        head->SetPassportInfo(info);
}

template<class Names>
bool PassportInfoHeader<Names>::IsListOpen() const
{
    return IsShown(m_List);
}

template<class Names>
bool PassportInfoHeader<Names>::IsDownArrowShown() const
{
    return IsShown(m_DownArrow);
}

template<class Names>
bool PassportInfoHeader<Names>::IsUpArrowShown() const
{
    return IsShown(m_UpArrow);
}

template<class Names>
void PassportInfoHeader<Names>::Click()
{
    if (PassportCount() <= 1 || (!m_ListAllowed && !IsListOpen()))
        return;
    const bool open = !IsListOpen();
    SetShown(m_List, open);
    SetShown(m_UpArrow, open);
    SetShown(m_DownArrow, !open);
    if (m_CallBack)
        m_CallBack(!open);
}

template<class Names>
void PassportInfoHeader<Names>::HidePassportList()
{
    if (IsListOpen())
        Click();
}

template<class Names>
MonoClass* PassportInfoHeader<Names>::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", Names::kHeader);
    builder.Parent(ClassOfType(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<PassportInfoHeader>()
        .template Method<&PassportInfoHeader::Click>("Click");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_NameText", VqGUI::GUICtrl::UIClass("Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(PassportInfoHeader, m_NameText));
    fields.Class("m_Head", ClassOfType(typeid(GuiPassportHead)),
                 ORVANE_SCRIPT_FIELD_OFFSET(PassportInfoHeader, m_Head));
    fields.Engine("m_DownArrow", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(PassportInfoHeader, m_DownArrow));
    fields.Engine("m_UpArrow", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(PassportInfoHeader, m_UpArrow));
    fields.Class("m_List", ClassOfType(typeid(List)), ORVANE_SCRIPT_FIELD_OFFSET(PassportInfoHeader, m_List));
    return builder;
}

template class PassportListItem<SafetyCheckNames>;
template class PassportList<SafetyCheckNames>;
template class PassportInfoHeader<SafetyCheckNames>;
template class PassportListItem<ConnectionLogNames>;
template class PassportList<ConnectionLogNames>;
template class PassportInfoHeader<ConnectionLogNames>;
template class PassportListItem<SecretLockNames>;
template class PassportList<SecretLockNames>;
template class PassportInfoHeader<SecretLockNames>;

void RegisterClasses(MonoImage* image)
{
    PassportListItem<SafetyCheckNames>::Register(image);
    PassportList<SafetyCheckNames>::Register(image);
    PassportInfoHeader<SafetyCheckNames>::Register(image);
    PassportListItem<ConnectionLogNames>::Register(image);
    PassportList<ConnectionLogNames>::Register(image);
    PassportInfoHeader<ConnectionLogNames>::Register(image);
    PassportListItem<SecretLockNames>::Register(image);
    PassportList<SecretLockNames>::Register(image);
    PassportInfoHeader<SecretLockNames>::Register(image);
}
} // namespace AppLogic::PassportHeader

#include "game/VqGUI/Chat/ChatTextItems.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/UI/Text.h"

namespace VqGUI::Chat
{
using GameLogic::ChatLogic;

GUIChatArray* ChatNormalChannelContentItem::Dialog() const
{
    return DialogAbove(this);
}

// ---- A normal channel's message ----

void ChatNormalChannelContentItem::FindParts()
{
    FindPart(Text, this, "RowText");
}

void ChatNormalChannelContentItem::Awake()
{
    FindParts();
    if (!Text)
        return;
    Text.GetWrapper()->EmotionEnabled = true;
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
    {
        m_Href.call = [this](std::string name) { OnHrefClick(std::move(name)); };
        clicks->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
        m_Listening = true;
    }
}

void ChatNormalChannelContentItem::OnDestroy()
{
    if (!m_Listening || !Text)
        return;
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
        clicks->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
    m_Listening = false;
}

void ChatNormalChannelContentItem::SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int)
{
    m_Record = record;
    if (!Text || !record)
        return;
    ZqTextRich& widget = *Text.GetWrapper();
    widget.ClearTextInfos();
    record->TransToTextRich(widget, 0);
}

void ChatNormalChannelContentItem::OnHrefClick(std::string name)
{
    if (!m_Record || m_Record->ChannelType == ChatLogic::System || !Text)
        return;
    GUIChatArray::OnHrefClick(*Text.GetWrapper(), name);
}

void ChatNormalChannelContentItem::OnBtnChannel()
{
    if (!m_Record || m_Record->ChannelType == ChatLogic::System || !Dialog())
        return;
    GUIChatArray* dialog = Dialog();
    if (!dialog->Chat)
        return;
    GUIChat* chat = dialog->Chat.GetWrapper();
    if (chat->NormalPanel)
        chat->NormalPanel.GetWrapper()->ShowInputPanel(true);
    const std::string other = m_Record->IsMeSend() ? m_Record->ReceiverName.str() : m_Record->SenderName.str();
    chat->SetSendMsgChannle(m_Record->ChannelType, other);
}

MonoClass* ChatNormalChannelContentItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ChatNormalChannelContentItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatNormalChannelContentItem>()
        .Method<&ChatNormalChannelContentItem::Awake>("Awake")
        .Method<&ChatNormalChannelContentItem::OnDestroy>("OnDestroy")
        .Method<&ChatNormalChannelContentItem::OnBtnChannel>("OnBtnChannel");
}

// ---- A world post ----

void ChatWorldChannelTextItem::FindParts()
{
    FindPart(Text, this, "PostText");
    FindPart(NumberText, this, "PostNumber");
    FindPart(CostText, this, "PostCost");
}

void ChatWorldChannelTextItem::Awake()
{
    FindParts();
    if (Text)
        Text.GetWrapper()->EmotionEnabled = true;
}

void ChatWorldChannelTextItem::SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, int serial)
{
    if (Text)
    {
        ZqTextRich& widget = *Text.GetWrapper();
        widget.ClearTextInfos();
        std::vector<GameLogic::SpecialTextIndexInfo> links;
        const std::string text =
            GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::WithPrefix, &record, links, "");
        GameLogic::ChatHistoryItem::TransToTextRich(widget, text, 0, links,
                                                    GameLogic::DisplayContentStyleType::WithPrefix);
    }
    if (NumberText)
        NumberText.GetWrapper()->set_text(std::to_string(serial + 1));
    if (CostText)
    {
        OwnObject(CostText.GetWrapper()).SetActive(record.IsUnPost);
        if (record.IsUnPost)
            CostText.GetWrapper()->set_text(std::to_string(record.Cost));
    }
}

MonoClass* ChatWorldChannelTextItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ChatWorldChannelTextItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatWorldChannelTextItem>()
        .Method<&ChatWorldChannelTextItem::Awake>("Awake");
}
} // namespace VqGUI::Chat

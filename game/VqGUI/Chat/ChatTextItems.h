// The chat's text rows: a normal channel's message (its time, text with links, the channel label
// with the channel's icon that addresses a reply; a tap on its text outside a link does the same) and a world post (its
// text, number and, while it waits, its cost), each also in the main view's style. A world row
// only grows with its text; a normal row grows and shrinks back to its prefab height.
#pragma once
#include "game/GameLogic/ChatHistory.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Sprite;
}
namespace OrvaneEngine::UI
{
class Text;
}
namespace VqGUI
{
class ZqTextRich;
}

namespace VqGUI::Chat
{
class GUIChatArray;

// "Less than two whole days" shows the clock, two days a word, from three the month and day.
std::string ChatItemTimeText(uint64_t time, uint64_t now);

class ChatNormalChannelContentItem : public OrvaneEngine::MonoBehaviour
{
public:
    virtual ~ChatNormalChannelContentItem() = default;
    void Awake();
    void OnDestroy();
    virtual void SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int unused = 0);
    // The channel label: a reply in the record's channel to its other party.
    void OnBtnChannel();
    void ShowInputView();
    void OnHrefClick(std::string name);
    void OnNoneClickLink(OrvaneEngine::Vector2 point);
    void ResetRectSize();
    OrvaneEngine::Vector2 DefaultSize() const { return m_DefaultSize; }

    OrvaneEngine::ObjectRef<ZqTextRich> Text;
    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    const GameLogic::ChatHistoryItemPtr& Record() const { return m_Record; }

    static MonoClass* Register(MonoImage* image);

    // Optional: the time ("RowTime") and the header line above the text ("RowHeader").
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> TimeText;
    OrvaneEngine::RectTransformRef HeaderRect;

protected:
    void FillTime(const GameLogic::ChatHistoryItem& record);
    // The channel label ("ChannelLabel"), when its button's graphic is an image, shows the
    // record's channel icon.
    void ShowChannelIcon(const GameLogic::ChatHistoryItem& record);
    virtual OrvaneEngine::Sprite* ChannelIcon(int channel) const;
    GameLogic::ChatHistoryItemPtr m_Record;

private:
    void FindParts();
    bool m_Listening = false;
    HrefForward m_Href;
    struct NoneForward
    {
        ChatNormalChannelContentItem* owner = nullptr;
        void On(OrvaneEngine::Vector2 point) { owner->OnNoneClickLink(point); }
    } m_None;
    OrvaneEngine::Vector2 m_DefaultSize{0.0f, 0.0f};
};

// The main view's strip: the inline style, its rolling text ("Rolling") reset after each fill,
// and a fill that fails only logs.
class MainViewChatNormalChannelContentItem : public ChatNormalChannelContentItem
{
public:
    void SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int unused = 0) override;
    static MonoClass* Register(MonoImage* image);

protected:
    OrvaneEngine::Sprite* ChannelIcon(int channel) const override;
};

class ChatWorldChannelTextItem : public OrvaneEngine::MonoBehaviour
{
public:
    virtual ~ChatWorldChannelTextItem() = default;
    void Awake();
    void OnDestroy();
    void SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, int serial);
    void OnHrefClick(std::string name);
    void ResetRectSize();
    OrvaneEngine::Vector2 DefaultSize() const { return m_DefaultSize; }

    OrvaneEngine::ObjectRef<ZqTextRich> Text;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> NumberText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> CostText;

    static MonoClass* Register(MonoImage* image);

protected:
    virtual GameLogic::DisplayContentStyleType Style() const { return GameLogic::DisplayContentStyleType::WithPrefix; }

private:
    void FindParts();
    bool m_Listening = false;
    HrefForward m_Href;
    OrvaneEngine::Vector2 m_DefaultSize{0.0f, 0.0f};
};

class MainViewChatWorldChannelTextItem : public ChatWorldChannelTextItem
{
public:
    static MonoClass* Register(MonoImage* image);

protected:
    GameLogic::DisplayContentStyleType Style() const override
    {
        return GameLogic::DisplayContentStyleType::InlineNamed;
    }
};
} // namespace VqGUI::Chat

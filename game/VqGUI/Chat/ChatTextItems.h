// The least of the chat's two text rows: a normal channel's message (its text with links, the
// channel label that addresses a reply) and a world post (its text, number and cost).
#pragma once
#include "game/GameLogic/ChatHistory.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"

#include <string>

struct MonoImage;
struct MonoClass;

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

class ChatNormalChannelContentItem : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void OnDestroy();
    void SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int unused = 0);
    // The channel label: a reply in the record's channel to its other party.
    void OnBtnChannel();
    void OnHrefClick(std::string name);

    OrvaneEngine::ObjectRef<ZqTextRich> Text;
    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    const GameLogic::ChatHistoryItemPtr& Record() const { return m_Record; }

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    GameLogic::ChatHistoryItemPtr m_Record;
    bool m_Listening = false;
    HrefForward m_Href;
};

class ChatWorldChannelTextItem : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, int serial);

    OrvaneEngine::ObjectRef<ZqTextRich> Text;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> NumberText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> CostText;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
};
} // namespace VqGUI::Chat

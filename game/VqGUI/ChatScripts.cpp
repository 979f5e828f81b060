/*
 * Single entry point that registers the rich-text widgets and the chat's script classes with one
 * managed image.
 */
#include "game/VqGUI/ChatScripts.h"

#include "game/VqGUI/Chat/ChatTextItems.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Chat/GUIChatNormalChannelView.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"
#include "game/VqGUI/Chat/SampleChatSetup.h"
#include "game/VqGUI/Chat/ZqScrollViewList.h"
#include "game/VqGUI/TextRich.h"
#include "game/VqGUI/UnderLine.h"
#include "game/VqGUI/ZqTextRich.h"

// Call this before objects with these scripts are built on the image, as the list's test fixture
// does ahead of attaching its components. The class handles returned by the Register calls are not
// kept, so nothing here reports which class was set up. A further chat script class needs its own
// line, since each type is registered by its own static method and nothing is discovered
// automatically.
void RegisterChatClasses(MonoImage* image)
{
    VqGUI::TextRich::Register(image);
    VqGUI::ZqTextRich::Register(image);
    VqGUI::UnderLine::Register(image);
    VqGUI::testHref::Register(image);
    VqGUI::Chat::ZqScrollViewList::Register(image);
    VqGUI::Chat::MainPanelPageScrollView::Register(image);
    VqGUI::Chat::GUIEmotion::Register(image);
    VqGUI::Chat::ChatEmotionItem::Register(image);
    VqGUI::Chat::GUISystemTip::Register(image);
    VqGUI::Chat::GUIChatNormalChannelView::Register(image);
    VqGUI::Chat::GUIPrivateChannelTip::Register(image);
    VqGUI::Chat::GUIChatArray::Register(image);
    VqGUI::Chat::GUIChat::Register(image);
    VqGUI::Chat::GUIChatNormalChannel::Register(image);
    VqGUI::Chat::GUIChatWorldChannel::Register(image);
    VqGUI::Chat::GUIChatPrivateChannelPlayerView::Register(image);
    VqGUI::Chat::ChatPrivateChannelPlayerItem::Register(image);
    VqGUI::Chat::GUIChatPrivateMain::Register(image);
    VqGUI::Chat::ChatPrivateContentItem::Register(image);
    VqGUI::Chat::ChatNormalChannelContentItem::Register(image);
    VqGUI::Chat::ChatWorldChannelTextItem::Register(image);
    VqGUI::Chat::SampleChatSetup::Register(image);
}

// The gui bundle's chat prefabs, loaded and made as the app makes them: the dialog's behaviours
// find every part they need by name, and each row prefab's behaviour finds its own.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/ChatTextItems.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Chat/GUIChatNormalChannelView.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"

#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "game/VqGUI/Social/WndPigeonSend.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ChatBundleTests
{
using namespace ResManagerTesting;
using namespace VqGUI::Chat;
using OrvaneEngine::GameObjectRef;

// Shared setup for tests that work on live copies of bundle prefabs. Objects made through Made are
// recorded and destroyed in TearDown, so a test need not clean up after an early exit.
class ChatBundleTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        // The script classes have to exist before a prefab is instantiated, or the behaviours on
        // it could not be matched to their C++ types.
        RegisterGUIKitClasses(GameScriptImage());
        RegisterChatClasses(GameScriptImage());
        // The image can already hold this class from an earlier test, so it is registered just
        // when the lookup finds nothing.
        if (mono_class_from_name(GameScriptImage(), "GameLogic", "RollingText") == nullptr)
            GameLogic::RollingText::Register(GameScriptImage());
        // The composer in the world panel and its pickers.
        VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
        // WndPigeonSend serves as the mark that this registration has been done already.
        if (mono_class_from_name(GameScriptImage(), "", "WndPigeonSend") == nullptr)
            VqGUI::Social::SocialViewCtrler::Register(GameScriptImage());
        std::string error;
        // A fatal failure in SetUp skips the test body, so no test runs without the bundles;
        // TearDown still runs.
        ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    }
    void TearDown() override
    {
        // Destroyed at once, because no frame follows in which a deferred destroy would happen,
        // and before the base class takes down what the objects rely on.
        for (const GameObjectRef& object : m_Made)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(object);
        m_Made.clear();
        ResManagerTest::TearDown();
    }
    // A live copy of a prefab of the bundle, destroyed at the end.
    GameObjectRef Made(const std::string& path)
    {
        const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // one. The caller gets an empty reference to test.
        EXPECT_TRUE(asset) << path;
        if (!asset)
            return GameObjectRef();
        m_Made.emplace_back(OrvaneEngine::ObjectRefBase::Instantiate(asset).GetWrapper());
        return m_Made.back();
    }
    // Owns the cleanup list: what is recorded here is destroyed in TearDown.
    std::vector<GameObjectRef> m_Made;
    // Wakes an object the prefab keeps hidden, so that its behaviour looks for its parts.
    static void Wake(const GameObjectRef& root, const std::string& path)
    {
        // Find also reaches inactive children and accepts a path with slashes, such as Chat/World.
        const OrvaneEngine::TransformRef part = OrvaneEngine::TransformRef(root.get_transform()).Find(path);
        // Leaves just this helper, not the calling test, which goes on to its own checks with the
        // failure recorded.
        ASSERT_TRUE(part) << path;
        // Awake runs on the first activation within an active hierarchy; until then the part
        // references of the behaviour stay null.
        part.get_gameObject().SetActive(true);
    }
};

TEST_F(ChatBundleTest, TheChatDialogFindsEveryPart)
{
    const GameObjectRef root = Made("group/gui/dlg/GUIChatDlg.prefab");
    ASSERT_TRUE(root);
    // These panels must be awake before the checks below, since their behaviours fill in their
    // references in Awake.
    for (const char* hidden : {"PrivateMain", "TipHolder", "Emotion", "Chat/World", "Chat/Private"})
        Wake(root, hidden);
    auto* dialog = root.GetComponent<GUIChatArray>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Chat && dialog->PrivateMain && dialog->Tip && dialog->Emotion);
    ASSERT_TRUE(dialog->Chat);
    GUIChat& chat = *dialog->Chat.GetWrapper();
    EXPECT_TRUE(chat.Input && chat.ChannelIcon && chat.TopText && chat.NormalPanel && chat.WorldPanel &&
                chat.PrivatePanel && chat.Extra);
    // Dialog looks the owner up on demand, so this proves that the lookup from the chat ends at
    // this very instance.
    EXPECT_EQ(chat.Dialog(), dialog);
    ASSERT_EQ(chat.ChannelBtns.size(), 6u);
    // The channel is added to the message, so a failure tells which of the six buttons lacks a
    // part.
    for (const auto& button : chat.ChannelBtns)
        EXPECT_TRUE(button.UnreadText && button.SelectedMark && button.Label) << button.Channel;
    // Stops the test here if a panel is missing, because the lines below dereference all three.
    ASSERT_TRUE(chat.NormalPanel && chat.WorldPanel && chat.PrivatePanel);
    GUIChatNormalChannel& normal = *chat.NormalPanel.GetWrapper();
    EXPECT_TRUE(normal.InputPanel && normal.List);
    GUIChatWorldChannel& world = *chat.WorldPanel.GetWrapper();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(world.Labels[i] && world.Pages[i]) << i;
    EXPECT_TRUE(world.TopMarker && world.BottomMarker && world.List);
    EXPECT_TRUE(chat.PrivatePanel.GetWrapper()->List);
    GUIChatPrivateMain& main = *dialog->PrivateMain.GetWrapper();
    EXPECT_TRUE(main.Title && main.Input && main.List);
    GUIPrivateChannelTip& tip = *dialog->Tip.GetWrapper();
    EXPECT_TRUE(tip.NameText && tip.PrivateChatLabel && tip.PlayerInfoLabel);
    EXPECT_TRUE(dialog->Emotion.GetWrapper()->Grid);
    // The shared access has to give the popup of this dialog, not merely some popup.
    EXPECT_EQ(GUIChatArray::SharedTip(), &tip);
    // The composer in the write page woke with the world panel.
    ASSERT_NE(VqGUI::Social::WndPigeonSend::Instance(), nullptr);
    // Compared with an empty list instead of testing for emptiness, so a failure prints the names
    // of the missing parts.
    EXPECT_EQ(VqGUI::Social::WndPigeonSend::Instance()->MissingParts(), std::vector<std::string>());
}

// A line's channel label shows its channel's icon from the default content, under the names the
// game's resources look them up by; a channel without an icon of its own takes the bare one.
TEST_F(ChatBundleTest, ALinesChannelLabelShowsItsChannelsIcon)
{
    // Installs the picture sources for the whole chat, not just for this row, which is why the
    // test ends by setting them back to null.
    VqGUI::UIResource::InstallIntoChat();
    const GameObjectRef row = Made(std::string(kChatPrefabFolder) + kNormalContentItemPrefab + kChatPrefabSuffix);
    ASSERT_TRUE(row);
    auto* item = row.GetComponent<ChatNormalChannelContentItem>().GetWrapper();
    const OrvaneEngine::TransformRef label = OrvaneEngine::TransformRef(row.get_transform()).Find("ChannelLabel");
    ASSERT_TRUE(label);
    const auto* button = label.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
    ASSERT_NE(button, nullptr);
    // The button's target is a general graphic; the cast gives null for another kind of graphic,
    // or for none, and the next check catches both.
    const auto* image = dynamic_cast<OrvaneEngine::UI::Image*>(button->get_targetGraphic());
    ASSERT_NE(image, nullptr);
    std::set<OrvaneEngine::Sprite*> icons;
    for (const int channel : {GameLogic::ChatLogic::System, GameLogic::ChatLogic::Talk, GameLogic::ChatLogic::Private,
                              GameLogic::ChatLogic::Legion, GameLogic::ChatLogic::World})
    {
        auto record = std::make_shared<GameLogic::ChatHistoryItem>();
        record->ChannelType = channel;
        // The same row is used for all five channels, so each pass must also replace the icon left
        // by the one before.
        item->SetChatHistoryItem(record);
        OrvaneEngine::Sprite* shown = image->get_sprite();
        EXPECT_NE(shown, nullptr) << channel;
        // Comparing the pointer with the resource's own answer catches an icon that is present but
        // belongs to another channel.
        EXPECT_EQ(shown, VqGUI::UIResource::GetChatChannelSprite(channel)) << channel;
        icons.insert(shown);
    }
    // The set merges equal sprites: four own icons and the bare one make 5, while two channels
    // sharing a picture would make 4.
    EXPECT_EQ(icons.size(), 5u) << "each of the four channels its own icon, the others the bare one";
    // The third argument defaults to null, so the main view's icon source is cleared as well.
    VqGUI::Chat::SetChatSprites(nullptr, nullptr);
}

TEST_F(ChatBundleTest, EachRowPrefabFindsItsParts)
{
    const auto made = [this](const char* name)
    { return Made(std::string(kChatPrefabFolder) + name + kChatPrefabSuffix); };
    // Made has already recorded a failure when the prefab does not load, so the condition merely
    // skips this block and the other prefabs are still checked.
    if (const GameObjectRef row = made(kNormalContentItemPrefab))
    {
        EXPECT_TRUE(row.GetComponent<ChatNormalChannelContentItem>().GetWrapper()->Text);
    }
    if (const GameObjectRef row = made(kWorldTextItemPrefab))
    {
        auto* item = row.GetComponent<ChatWorldChannelTextItem>().GetWrapper();
        EXPECT_TRUE(item->Text && item->NumberText && item->CostText);
    }
    if (const GameObjectRef row = made(kPartnerItemPrefab))
    {
        auto* item = row.GetComponent<ChatPrivateChannelPlayerItem>().GetWrapper();
        EXPECT_TRUE(item->MessageText && item->TimeText && item->NameText && item->Head && item->UnreadText);
    }
    if (const GameObjectRef row = made(kPrivateContentItemPrefab))
    {
        auto* item = row.GetComponent<ChatPrivateContentItem>().GetWrapper();
        // A row carries both sides of the conversation, and both need the full set of parts
        // whichever one a message uses.
        for (const ChatPrivateContentItem::Side* side : {&item->Own, &item->Other})
            EXPECT_TRUE(side->Root && side->Bubble && side->Text && side->Head);
        EXPECT_TRUE(item->TimeLine);
        // The sizes start at 0 in the class, so a positive value shows that they were taken from
        // the prefab when the row woke.
        EXPECT_GT(item->MaxTextWidth, 0.0f);
        EXPECT_GT(item->MinBubbleHeight, 0.0f);
    }
    if (const GameObjectRef flag = made(GUIChatNormalChannelView::kChannelFlagPrefab))
    {
        // Exactly one child: an extra one fails this as much as a missing one.
        EXPECT_EQ(OrvaneEngine::TransformRef(flag.get_transform()).get_childCount(), 1);
    }
    if (const GameObjectRef tip = made("GUISystemTip"))
    {
        // Fatal, because the next line dereferences the component.
        ASSERT_TRUE(tip.GetComponent<GUISystemTip>());
        EXPECT_TRUE(tip.GetComponent<GUISystemTip>().GetWrapper()->TipText);
    }
    if (const GameObjectRef button = made("ChatEmotionItem"))
    {
        // The same two lookups that GUIEmotion::Start makes on a new button: the item on the root
        // itself, the animation on the root or anywhere below it.
        EXPECT_TRUE(button.GetComponent<ChatEmotionItem>());
        EXPECT_TRUE(button.GetComponentInChildren<VqGUI::GUICtrl::ImageAni>());
    }
}
} // namespace ChatBundleTests

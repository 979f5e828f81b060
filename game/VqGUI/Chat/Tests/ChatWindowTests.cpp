// The chat dialog on the UI host, logged in to the simulated game server: channel badges, the
// channel panels, sending from the input, the world posts' pages, link clicks on names and
// items, and the private side (partner rows, conversation time lines, return targets).
#include "game/VqGUI/Testing/GameWindowHost.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "game/VqGUI/Chat/ChatTextItems.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"
#include "game/VqGUI/Chat/ZqScrollViewList.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Social/WndPigeonSend.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace VqGUI::Chat;
using GameLogic::ChatHistoryItem;
using GameLogic::ChatLogic;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;

// The simulated server's side of the fixture, driven by hand from the UI test.
class ServerSide : public StructMsgTesting::StructMsgTest
{
public:
    // GoogleTest declares the test body pure virtual. This empty one lets the fixture be created
    // as a plain member of another fixture, without ever running as a test.
    void TestBody() override {}
    using StructMsgTest::Give;
    // GoogleTest does not run this object, so its set-up must be called by hand, and Stop must
    // follow to undo it. The last call throws away the login's frames, which lets a test count its
    // own from zero.
    void Start()
    {
        SetUp();
        StartSession();
        Pump();
        ServerFrames();
    }
    void Stop() { TearDown(); }
    // Hands over the frames received since the last call and leaves none behind, so a test that
    // calls it twice sees only the newer ones the second time.
    std::vector<GameServerSim::GameFrame> Frames() { return ServerFrames(); }
    // Returned by reference, because tests clear the list just before the step they check.
    std::vector<std::string>& Tips() { return dialogs.lines; }
};

std::string TipLine(const char* text)
{
    return std::string("tip:") + text + "/2";
}

constexpr const char* kScene =
    "Canvas: Canvas\n"
    "  Dialog: size=800x1200\n"
    "    Chat: size=800x1200\n"
    "      Channels: size=800x80\n"
    "        Channel7: size=100x80\n"
    "          Label: CanvasRenderer Text\n"
    "          Selected: size=100x8\n"
    "          Badge: size=30x30\n"
    "            Count: CanvasRenderer Text\n"
    "        Channel3: size=100x80\n"
    "          Label: CanvasRenderer Text\n"
    "          Selected: size=100x8\n"
    "          Badge: size=30x30\n"
    "            Count: CanvasRenderer Text\n"
    "        Channel4: size=100x80\n"
    "          Label: CanvasRenderer Text\n"
    "          Selected: size=100x8\n"
    "          Badge: size=30x30\n"
    "            Count: CanvasRenderer Text\n"
    "        Channel6: size=100x80\n"
    "          Label: CanvasRenderer Text\n"
    "          Selected: size=100x8\n"
    "          Badge: size=30x30\n"
    "            Count: CanvasRenderer Text\n"
    "        Channel5: size=100x80\n"
    "          Label: CanvasRenderer Text\n"
    "          Selected: size=100x8\n"
    "          Badge: size=30x30\n"
    "            Count: CanvasRenderer Text\n"
    "      TopLine: size=800x40\n"
    "        Viewport: size=800x40\n"
    "          TopText: CanvasRenderer size=800x40\n"
    "      Extra: size=800x20\n"
    "      Normal: size=800x1000\n"
    "        InputPanel: size=800x100\n"
    "          Input: CanvasRenderer Image InputField size=600x60\n"
    "          ChannelIcon: CanvasRenderer Image size=40x40\n"
    "        NormalList: ScrollRect size=800x900\n"
    "          NormalContent: size=800x900\n"
    "      World: size=800x1000\n"
    "        Tabs: size=800x60\n"
    "          Waiting: size=100x60\n"
    "            Label: CanvasRenderer Text\n"
    "          Posted: size=100x60\n"
    "            Label: CanvasRenderer Text\n"
    "          Write: size=100x60\n"
    "            Label: CanvasRenderer Text\n"
    "        Pages: size=800x900\n"
    "          Waiting: size=800x900\n"
    "          Posted: size=800x900\n"
    "          Write: size=800x900\n"
    "        TopMarker: size=800x20\n"
    "        BottomMarker: size=800x20\n"
    "        WorldList: ScrollRect size=800x800\n"
    "          WorldContent: size=800x800\n"
    "      Private: size=800x1000\n"
    "        PartnerList: ScrollRect size=800x900\n"
    "          PartnerContent: size=800x900\n"
    "    PrivateMain: size=800x1200 -inactive\n"
    "      Title: CanvasRenderer Text\n"
    "      PrivateInputBar: size=800x60\n"
    "        PrivateInput: CanvasRenderer Image InputField size=600x60\n"
    "      MessageList: ScrollRect size=800x900\n"
    "        MessageContent: size=800x900\n"
    "    TipHolder: size=800x1200 -inactive\n"
    "      NameTip: size=200x100\n"
    "        Name: CanvasRenderer Text size=200x30\n"
    "    Emotion: size=400x200 -inactive\n"
    "      Grid: size=400x200\n"
    "  Templates: size=10x10 -inactive\n"
    "    NormalRow: size=800x60\n"
    "      RowText: CanvasRenderer size=800x60\n"
    "      RowTime: CanvasRenderer Text\n"
    "    WorldRow: size=800x60\n"
    "      PostText: CanvasRenderer size=800x60\n"
    "      PostNumber: CanvasRenderer Text\n"
    "      PostCost: CanvasRenderer Text\n"
    "    PartnerRow: size=800x100\n"
    "      LastMessage: CanvasRenderer size=600x40\n"
    "      PartnerTime: CanvasRenderer Text\n"
    "      PartnerName: CanvasRenderer Text\n"
    "      PartnerHead: CanvasRenderer Image size=80x80\n"
    "      PartnerBadge: size=30x30\n"
    "        PartnerCount: CanvasRenderer Text\n"
    "    MessageRow: size=800x120\n"
    "      TimeLine: CanvasRenderer Text size=800x30\n"
    "      Own: size=800x90\n"
    "        OwnBubble: CanvasRenderer Image size=500x80\n"
    "          OwnText: CanvasRenderer size=420x40\n"
    "        OwnHead: CanvasRenderer Image size=80x80\n"
    "      Other: size=800x90\n"
    "        OtherBubble: CanvasRenderer Image size=500x80\n"
    "          OtherText: CanvasRenderer size=420x40\n"
    "        OtherHead: CanvasRenderer Image size=80x80\n";

// Builds the whole chat dialog from kScene, with a logged-in server behind it and recorders around
// it. Requests arrive in server.Frames, tips in server.Tips and dialogs that the chat wants opened
// in opened. Tests file records in the history first, then call Init on the dialog and drive chat
// or its panels through the same methods the buttons call. Lists fill and lay out over frames, so
// a test runs Frame or Frames before reading rows.
class ChatWindowTest : public GameWindowTesting::GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        server.Start();
        // The host needs an input manager of its own here, because the back key test sets key
        // states on it.
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        RegisterGUIKitClasses(GameScriptImage());
        RegisterChatClasses(GameScriptImage());
        // Registered only when the script image does not know the class yet, since another test in
        // the same process may have registered it already.
        if (mono_class_from_name(GameScriptImage(), "GameLogic", "RollingText") == nullptr)
            GameLogic::RollingText::Register(GameScriptImage());
        // The composer's open state is static and outlives a test, so it is reset both here and in
        // TearDown.
        VqGUI::Social::WndPigeonSend::ResetForTests();
        // The records from Received name this hero as their account. With another name here the
        // private partners would belong to someone else and stay hidden.
        Game().GetHeroData().HeroName = "Hero";
        // Replaces the real opening of dialogs with a record of it. A line reads as the dialog's
        // number, "<", the number of the dialog to return to, then each argument after a blank:
        // opening 25 with a return to 24 and no arguments gives "25<24".
        SetChatDialogOpenerForTests([this](AppLogic::EnumSubDlg dlg, const std::vector<std::string>& args,
                                           AppLogic::EnumSubDlg returnTo)
                                    {
                                        std::string line = std::to_string(static_cast<int>(dlg)) + "<" +
                                                           std::to_string(static_cast<int>(returnTo));
                                        for (const std::string& arg : args)
                                            line += " " + arg;
                                        opened.push_back(line);
                                    });
        Build(kScene);
        // Rows are normally copied from loaded prefabs; here each prefab name leads to a template
        // in the scene. The scene must be built first, because the templates are looked up in it.
        // An unknown name gives an empty reference.
        SetChatPrefabSourceForTests(
            [this](const std::string& name)
            {
                if (name == kNormalContentItemPrefab)
                    return Handle("NormalRow");
                if (name == kWorldTextItemPrefab)
                    return Handle("WorldRow");
                if (name == kPartnerItemPrefab)
                    return Handle("PartnerRow");
                if (name == kPrivateContentItemPrefab)
                    return Handle("MessageRow");
                return GameObjectRef();
            });
        // The row templates' behaviours, found again by every copy.
        for (const char* text : {"RowText", "PostText", "LastMessage", "OwnText", "OtherText", "TopText"})
            AttachGame<VqGUI::ZqTextRich>(text);
        // The behaviours go onto the templates, not onto rows, so each copy a list makes brings
        // its own. The text components they refer to were attached just before.
        AttachGame<ChatNormalChannelContentItem>("NormalRow");
        AttachGame<ChatWorldChannelTextItem>("WorldRow");
        AttachGame<ChatPrivateChannelPlayerItem>("PartnerRow");
        AttachGame<ChatPrivateContentItem>("MessageRow");
        // Each scroll list gets its content and its list behaviour before the panels that fill it
        // are attached further down.
        for (const auto& [list, content] : {std::pair<const char*, const char*>{"NormalList", "NormalContent"},
                                            {"WorldList", "WorldContent"},
                                            {"PartnerList", "PartnerContent"},
                                            {"MessageList", "MessageContent"}})
            Lists(list, content);
        // The popup's name text is handed over by this callback while the component is being
        // attached; the panels below need no such wiring.
        AttachGame<GUIPrivateChannelTip>("NameTip",
                                         [this](GUIPrivateChannelTip& tip)
                                         {
                                             tip.NameText = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text>(
                                                 &Get<OrvaneEngine::UI::Text>("Name"));
                                         });
        AttachGame<GUIEmotion>("Emotion");
        AttachGame<GUIChatNormalChannel>("Normal");
        AttachGame<GUIChatWorldChannel>("World");
        AttachGame<GUIChatPrivateChannelPlayerView>("Private");
        AttachGame<GUIChatPrivateMain>("PrivateMain");
        // The chat view and the dialog come last, after the panels beneath them. Both pointers are
        // kept, since nearly every test drives the window through them.
        chat = &AttachGame<GUIChat>("Chat");
        dialog = &AttachGame<GUIChatArray>("Dialog");
        Frame();
    }
    void TearDown() override
    {
        // These hooks are global and hold lambdas that capture this fixture, and the pointer hook
        // holds the address of one of its members. Left in place, they would point at a destroyed
        // object in the next test.
        SetChatPrefabSourceForTests(nullptr);
        SetChatDialogOpenerForTests(nullptr);
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        VqGUI::Social::WndPigeonSend::ResetForTests();
        GameWindowHost::TearDown();
        // Stopped last, in reverse of SetUp, so the server outlives the windows that talk to it.
        server.Stop();
    }
    void Lists(const std::string& name, const std::string& contentName)
    {
        const RectTransformRef content = Rect(contentName);
        // Anchors and pivot at the top edge make the content grow downwards as rows are added. The
        // scroll view must know its content before the list behaviour is attached to it.
        content.set_anchorMin(Vector2(0.0f, 1.0f));
        content.set_anchorMax(Vector2(1.0f, 1.0f));
        content.set_pivot(Vector2(0.5f, 1.0f));
        auto& view = Get<OrvaneEngine::UI::ScrollRect>(name);
        view.set_content(content);
        view.set_horizontal(false);
        AttachGame<ZqScrollViewList>(name);
    }
    OrvaneEngine::ObjectRef<VqGUI::ZqTextRich> Text(const std::string& name)
    {
        return OrvaneEngine::ObjectRef<VqGUI::ZqTextRich>(&Get<VqGUI::ZqTextRich>(name));
    }
    static GameLogic::GameManager& Game() { return *Singleton<GameLogic::GameManager>::Instance(); }
    static GameLogic::ChatHistory& History() { return *Singleton<GameLogic::ChatHistory>::Instance(); }
    // A part of the chat view by its path below "Chat".
    TransformRef At(const std::string& path) const { return TransformRef(Rect("Chat")).Find(path); }
    // Reads the object's own flag and ignores its parents. A panel inside a hidden channel can
    // therefore still count as shown, and tests must check the parent separately.
    bool ShownAt(const std::string& path) const { return At(path).get_gameObject().get_activeSelf(); }
    std::string TextAt(const std::string& path) const
    {
        return At(path).GetComponent<OrvaneEngine::UI::Text>().GetWrapper()->get_text();
    }
    bool Orange(const std::string& path) const
    {
        return At(path).GetComponent<OrvaneEngine::UI::Text>().GetWrapper()->get_color() == ChosenLabelColour();
    }
    // A record another player sent into a channel.
    static GameLogic::ChatHistoryItemPtr Received(int channel, const std::string& sender, const std::string& text,
                                                  uint64_t time = 0)
    {
        // Zero stands for now. Tests about time lines and partner times pass their own seconds
        // instead.
        if (time == 0)
            time = DateTimeEx::GetCreatetime();
        auto record = std::make_shared<ChatHistoryItem>();
        record->AccountPlayerName = "Hero";
        record->SenderName = sender;
        // Only a private record names a receiver, and it is the hero, so the sender is the other
        // party of the conversation.
        record->ReceiverName = channel == ChatLogic::Private ? "Hero" : "";
        record->ChannelType = channel;
        record->TimeTick = time;
        record->SenderGuid = 900;
        // Parsed last, when the account, names, channel and time are already filled in.
        record->ParseText(text);
        return record;
    }
    // The names of the rows a list shows, read by a function of the row.
    template<class Row, class Read>
    std::vector<std::string> Rows(const std::string& list, Read read)
    {
        // Follows the order of the list's items, so the result checks the order of the rows as
        // well as their texts. Every item must carry a Row, as its component is used without a
        // check.
        std::vector<std::string> out;
        for (const RectTransformRef& item : Get<ZqScrollViewList>(list).Items())
            out.push_back(read(*item.GetComponent<Row>().GetWrapper()));
        return out;
    }
    // The rows' texts in a real font, so that their preferred heights follow their lines.
    bool RowFonts()
    {
        // Not every host has the font. Callers skip their test on false, because without real
        // glyph sizes a text's lines would not change a row's height.
        const OrvaneEngine::Font font = UITesting::DejaVuSans(20);
        if (!font)
            return false;
        for (const char* text : {"RowText", "PostText"})
        {
            // The font goes onto the templates, so this must run before the dialog fills its
            // lists; rows copied earlier would keep the old font.
            Get<VqGUI::ZqTextRich>(text).set_font(font);
            Get<VqGUI::ZqTextRich>(text).set_fontSize(20);
        }
        return true;
    }
    OrvaneEngine::UI::InputField& Input() { return Get<OrvaneEngine::UI::InputField>("Input"); }

    ServerSide server;
    VqGUI::GUICtrl::ScriptedPointer pointer;
    std::vector<std::string> opened;
    // Owned by the scene's objects, not by the fixture: set in SetUp and not to be used once
    // TearDown has begun.
    GUIChat* chat = nullptr;
    GUIChatArray* dialog = nullptr;
};

TEST_F(ChatWindowTest, BadgesShowCountsOverflowAt100AndTheShownChannelsIsCleared)
{
    // The counts lie on both sides of the overflow: 100 legion lines show the overflow text and 99
    // talk lines still show their number.
    for (int i = 0; i < 100; ++i)
        History().AddChatHistoryItem(Received(ChatLogic::Legion, "Mira", "legion " + std::to_string(i)));
    for (int i = 0; i < 99; ++i)
        History().AddChatHistoryItem(Received(ChatLogic::Talk, "Mira", "talk " + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        History().AddChatHistoryItem(Received(ChatLogic::Private, "Mira", "psst"));
    dialog->Init(nullptr, false);
    // The world channel is chosen first so that none of the three filled channels is on show,
    // which would clear its count.
    chat->OnBtnChannelFilter(ChatLogic::World);
    EXPECT_EQ(TextAt("Channels/Channel6/Badge/Count"), kUnreadOverflowText);
    EXPECT_EQ(TextAt("Channels/Channel4/Badge/Count"), "99");
    EXPECT_TRUE(ShownAt("Channels/Channel6/Badge"));
    EXPECT_TRUE(ShownAt("Channels/Channel5/Badge"));

    // Choosing a channel marks its messages as read. The badge goes, the stored count drops to 0
    // and the mark and label colour move here, while the talk badge stays untouched.
    chat->OnBtnChannelFilter(ChatLogic::Legion);
    EXPECT_FALSE(ShownAt("Channels/Channel6/Badge"));
    EXPECT_EQ(History().GetUnReadAmountChannelMsg(ChatLogic::Legion), 0);
    EXPECT_TRUE(ShownAt("Channels/Channel4/Badge")) << "other channels keep theirs";
    EXPECT_TRUE(ShownAt("Channels/Channel6/Selected"));
    EXPECT_TRUE(Orange("Channels/Channel6/Label"));
    EXPECT_FALSE(Orange("Channels/Channel4/Label"));
    EXPECT_FALSE(ShownAt("Channels/Channel4/Selected"));

    // The private channel's badge stays while it is shown.
    History().AddChatHistoryItem(Received(ChatLogic::Private, "Mira", "again"));
    chat->OnBtnChannelFilter(ChatLogic::Private);
    // The extra refresh proves that the private badge survives more than the moment of switching.
    // Its count belongs to the partners and is cleared by opening a conversation.
    chat->RefreshUnReadMsgAmount();
    EXPECT_TRUE(ShownAt("Channels/Channel5/Badge"));
}

TEST_F(ChatWindowTest, EachChannelShowsItsPanel)
{
    History().AddChatHistoryItem(Received(ChatLogic::World, "Mira", "first post"));
    History().AddChatHistoryItem(Received(ChatLogic::World, "Odo", "second post"));
    History().AddChatHistoryItem(Received(ChatLogic::Talk, "Odo", "hello all"));
    dialog->Init(nullptr, false);
    // Channels 7, 4, 6 and 1 share the normal panel, but only 4 and 6 offer an input there.
    // Channel 3 has the world panel, and 5 has the partner list, the one view without the top
    // line.
    const struct
    {
        int channel;
        bool normal, world, partners, topLine, inputPanel;
    } cases[] = {
        {7, true, false, false, true, false}, {4, true, false, false, true, true},
        {6, true, false, false, true, true},  {1, true, false, false, true, false},
        {3, false, true, false, true, false}, {5, false, false, true, false, false},
    };
    for (const auto& c : cases)
    {
        chat->OnBtnChannelFilter(c.channel);
        Frame();
        EXPECT_EQ(ShownAt("Normal"), c.normal) << c.channel;
        EXPECT_EQ(ShownAt("World"), c.world) << c.channel;
        EXPECT_EQ(ShownAt("Private"), c.partners) << c.channel;
        EXPECT_EQ(ShownAt("TopLine/Viewport"), c.topLine) << c.channel;
        EXPECT_EQ(ShownAt("Extra"), c.normal) << c.channel;
        // The input panel is checked only along with its parent. Its own flag may be left over
        // from an earlier channel while the normal panel is hidden.
        if (c.normal)
            EXPECT_EQ(ShownAt("Normal/InputPanel"), c.inputPanel) << c.channel;
    }
    // The world channel lists the posted posts newest first.
    chat->OnBtnChannelFilter(ChatLogic::World);
    const auto posts = Rows<ChatWorldChannelTextItem>(
        "WorldList", [](ChatWorldChannelTextItem& row) { return row.Text.GetWrapper()->get_text(); });
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[0].find("second post"), std::string::npos);
    EXPECT_NE(posts[1].find("first post"), std::string::npos);
    // The top line carries the latest post, and only its links, however many posts came.
    auto& top = Get<VqGUI::ZqTextRich>("TopText");
    EXPECT_NE(top.get_text().find("second post"), std::string::npos);
    // Counted before more posts arrive. Each refresh must replace the link records: if they were
    // appended, five more posts would make the list grow and the link numbers would no longer
    // match the text.
    const size_t links = top.LinkInfos().size();
    for (int i = 0; i < 5; ++i)
    {
        History().AddChatHistoryItem(Received(ChatLogic::World, "Odo", "post " + std::to_string(i)));
        chat->RefreshWorldChatChannel();
    }
    EXPECT_EQ(top.LinkInfos().size(), links);
}

TEST_F(ChatWindowTest, ASentLineIsFiledShownAndTheInputCleared)
{
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::Talk);
    Input().set_text("  good morning  ");
    chat->OnBtnSend();
    const auto frames = server.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1004);
    EXPECT_EQ(Input().get_text(), "");
    // The line is filed by the send itself, without an answer from the server, so it is in the
    // history before the list has had a frame to show it.
    ASSERT_EQ(History().ChannelList(ChatLogic::Talk).size(), 1u);
    // The list makes and lays out its rows over several frames; read at once, it could still be
    // empty.
    Frames(3);
    const auto rows = Rows<ChatNormalChannelContentItem>(
        "NormalList", [](ChatNormalChannelContentItem& row) { return row.Record()->ContentText; });
    EXPECT_EQ(rows, (std::vector<std::string>{"good morning"}));

    // A typed address names the receiver and leaves the address out of the text.
    Input().set_text(PrivateAddressInput("Mira") + "just you");
    chat->OnBtnSend();
    EXPECT_EQ(chat->TalkReceiver, "Mira");
    const auto addressed = server.Frames();
    ASSERT_EQ(addressed.size(), 1u);
    EXPECT_NE(addressed[0].payload.find("Mira"), std::string::npos);
    // The address does not change the channel: the line still lands in the talk list as its second
    // record, with the receiver set and the address cut from the text.
    const auto& list = History().ChannelList(ChatLogic::Talk);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back()->ReceiverName, "Mira");
    EXPECT_EQ(list.back()->ContentText, "just you");
}

TEST_F(ChatWindowTest, ALinesChannelLabelAddressesAReplyExceptOnSystemLines)
{
    History().AddChatHistoryItem(Received(ChatLogic::Legion, "Mira", "legion news"));
    History().AddChatHistoryItem(Received(ChatLogic::System, "", "maintenance at noon"));
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(7);
    Frames(3);
    auto& list = Get<ZqScrollViewList>("NormalList");
    ASSERT_EQ(list.Items().size(), 2u);
    // Looks the row up again on each use rather than keeping a reference, as the list owns its
    // rows. Row 0 is the legion line and row 1 the system line.
    const auto row = [&](size_t i) { return list.Items()[i].GetComponent<ChatNormalChannelContentItem>().GetWrapper(); };
    EXPECT_FALSE(ShownAt("Normal/InputPanel")) << "the all channel has no input";
    // The system line is pressed first, while the input is still hidden. After the legion line has
    // opened it, the check could no longer tell whether the system press did anything.
    row(1)->OnBtnChannel();
    EXPECT_FALSE(ShownAt("Normal/InputPanel")) << "a system line addresses no one";
    row(0)->OnBtnChannel();
    EXPECT_TRUE(ShownAt("Normal/InputPanel"));
    // The reply goes to the channel of the pressed line, although the view itself still filters on
    // 7. The input starts with the sender's address, ready for the text.
    EXPECT_EQ(chat->SendChannel, ChatLogic::Legion);
    EXPECT_EQ(Input().get_text(), PrivateAddressInput("Mira"));
}

TEST_F(ChatWindowTest, TheEmotionButtonTogglesThePickerAndAChoiceLandsInTheInput)
{
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::Talk);
    Input().set_text("hi ");
    chat->OnBtnEmotion();
    EXPECT_TRUE(Shown("Emotion"));
    auto& picker = Get<GUIEmotion>("Emotion");
    ASSERT_TRUE(picker.Callback);
    // Stands in for picking an emotion: the picker hands the token and its trailer to the callback
    // that the chat set when it opened it. The result is added after the text already typed, so
    // "hi " must survive.
    picker.Callback(GUIEmotion::TokenOf(3) + GameLogic::ChatMarkup::kEmotionTokenTrailer);
    EXPECT_EQ(Input().get_text(), "hi " + GUIEmotion::TokenOf(3) + GameLogic::ChatMarkup::kEmotionTokenTrailer);
    chat->OnBtnEmotion();
    EXPECT_FALSE(Shown("Emotion")) << "a second press closes it";
    chat->OnBtnEmotion();
    chat->OnBtnChannelFilter(ChatLogic::Legion);
    EXPECT_FALSE(Shown("Emotion")) << "choosing a channel closes it";
}

TEST_F(ChatWindowTest, TheBackKeyReturnsFromTheDialogOnceAndArmsNoQuit)
{
    // The real main scene this time, with a chat dialog of a few panels on its shelf.
    SetChatDialogOpenerForTests(nullptr);
    DialogRig rig;
    Build("RigDialog: size=10x10\n  RigChat: size=10x10\n    RigNormal: size=10x10\n    RigWorld: size=10x10\n"
          "    RigPartners: size=10x10\n  RigMain: size=10x10\n");
    TransformRef(Rect("RigDialog")).SetParent(rig.Shelf(), false);
    AttachGame<GUIChatNormalChannel>("RigNormal");
    AttachGame<GUIChatWorldChannel>("RigWorld");
    AttachGame<GUIChatPrivateChannelPlayerView>("RigPartners");
    AttachGame<GUIChat>("RigChat");
    AttachGame<GUIChatPrivateMain>("RigMain");
    AttachGame<GUIChatArray>("RigDialog");
    // The rig serves the dialog under the very path the main scene asks for, so showing the chat
    // finds this small tree instead of a loaded prefab.
    rig.Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUIChatDlg" + AppLogic::AppMainScene::kPrefabSuffix,
            Handle("RigDialog"));
    Frame(); // the scene's start, which hides whatever was shown
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::GameMain, nullptr, AppLogic::EnumSubDlg::None, false);
    // The chat is shown with the main view as its return target, which is where the back key has
    // to lead.
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Chat, nullptr, AppLogic::EnumSubDlg::GameMain, false);
    Frame();
    ASSERT_EQ(AppLogic::AppMainScene::CurrShowDlg(), AppLogic::EnumSubDlg::Chat);
    // Cleared after both dialogs are up, so the log and the tips hold just what the key press
    // causes.
    rig.Log().clear();
    server.Tips().clear();
    // One press spread over two frames: down in the first, released in the second. InputEndFrame
    // closes each frame by hand. The second frame matters, because the main view is then back on
    // show and would react if it saw the same press.
    GetInputManager().SetKeyState(GUIBaseWindow::kBackKey, true);
    Frame();
    GetInputManager().InputEndFrame();
    GetInputManager().SetKeyState(GUIBaseWindow::kBackKey, false);
    Frame();
    GetInputManager().InputEndFrame();
    EXPECT_EQ(AppLogic::AppMainScene::CurrShowDlg(), AppLogic::EnumSubDlg::GameMain);
    // Comparing the whole log proves a single return. A press handled twice would add a second
    // entry.
    EXPECT_EQ(rig.Log(), (std::vector<std::string>{"24:->33"})) << "shown once, as a return";
    EXPECT_TRUE(server.Tips().empty()) << "the main view's quit is not armed by the same press";
}

TEST_F(ChatWindowTest, TheLegionChannelWithoutALegionSendsNothingAndKeepsTheInput)
{
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::Legion);
    Input().set_text("to the legion");
    server.Tips().clear();
    chat->OnBtnSend();
    EXPECT_TRUE(server.Frames().empty());
    // A refused send leaves the input alone, so the player does not lose the text; only a sent
    // line clears it.
    EXPECT_EQ(Input().get_text(), "to the legion");
    EXPECT_EQ(server.Tips(), (std::vector<std::string>{TipLine(kTipNoLegion)}));
}

TEST_F(ChatWindowTest, TheInputRefusesTextTooLongForTheGameEncoding)
{
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::Talk);
    Input().set_text(std::string(100, 'a'));
    // The handler is called by hand after each change. It remembers an accepted text, and when the
    // next one is refused it writes the remembered text back into the field: 101 letters turn back
    // into the 100 before them.
    chat->InputTextChanged();
    EXPECT_EQ(chat->LastInputText, std::string(100, 'a'));
    Input().set_text(std::string(101, 'a'));
    chat->InputTextChanged();
    EXPECT_EQ(Input().get_text(), std::string(100, 'a'));
}

TEST_F(ChatWindowTest, WaitingPostsPageByPullingWithATwoSecondThrottle)
{
    // Makes the expected payload by sending the request directly and taking it from the server.
    // The test can then compare whole messages without knowing their layout, and the queue is
    // empty again afterwards.
    const auto pageRequest = [this](uint16_t page)
    {
        Network::StructMsg::MsgAction::RequirePigeon(page);
        return server.Frames().at(0).payload;
    };
    const std::string page1 = pageRequest(1), page3 = pageRequest(3);
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::World);
    Frame(); // the panel's show notice opens the posted tab
    auto& world = Get<GUIChatWorldChannel>("World");
    EXPECT_TRUE(Orange("World/Tabs/Posted/Label"));
    world.OnBtnUnPost();
    EXPECT_TRUE(Orange("World/Tabs/Waiting/Label"));
    EXPECT_FALSE(Orange("World/Tabs/Posted/Label"));
    auto frames = server.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, page1);
    // Plays the arrival of page 4 from the server. The current page follows what arrives, not what
    // was asked for.
    world.RecUnPostPigeonMsg(4);
    EXPECT_EQ(world.CurPage, 4);

    // Pulled down by more than a tenth of the 800 visible: the page before, once. (The view
    // springs back between frames: each pull sets the content anew.)
    const RectTransformRef content = Rect("WorldContent");
    const float height = content.get_sizeDelta().y;
    OrvaneEngine::EventSystems::PointerEventData drag(nullptr);
    // The content's centre is moved so that its top edge, y plus half the height, lies at minus
    // beyond. With 800 visible a tenth is 80, so 81 is just enough and 79 is not. Taking the
    // frames at the end leaves each pull with only its own requests.
    const auto pull = [&](float beyond)
    {
        content.set_anchoredPosition(Vector2(0.0f, -height / 2.0f - beyond));
        world.ScrollEndEvent(drag);
        return server.Frames();
    };
    // The page before 4 is 3. The request for page 1 made by the tab a moment ago does not hold
    // this pull back.
    frames = pull(81.0f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, page3);
    EXPECT_TRUE(ShownAt("World/TopMarker"));
    EXPECT_EQ(world.CurPage, 4) << "the page changes when the server's page arrives";
    Tick(1.9f);
    EXPECT_TRUE(pull(81.0f).empty()) << "a second pull within two seconds";
    Tick(0.2f);
    // The wait is over at 2.1 seconds, so the same pull asks again.
    EXPECT_EQ(pull(81.0f).size(), 1u);
    // A pull that stays within a tenth asks for nothing.
    Tick(2.5f);
    EXPECT_TRUE(pull(79.0f).empty());

    // The write tab opens the composer; the posted tab closes it.
    world.OpenSend();
    EXPECT_TRUE(VqGUI::Social::WndPigeonSend::IsOpen());
    EXPECT_FALSE(ShownAt("World/WorldList"));
    world.OnBtnPosted();
    EXPECT_FALSE(VqGUI::Social::WndPigeonSend::IsOpen());
    EXPECT_TRUE(ShownAt("World/WorldList"));
}

TEST_F(ChatWindowTest, NameClicksOpenThePopupExceptOnTheHeroAndTheSystem)
{
    dialog->Init(nullptr, false);
    auto& top = Get<VqGUI::ZqTextRich>("TopText");
    const auto link = [](const std::string& name, int64_t id)
    {
        GameLogic::SpecialTextIndexInfo info;
        info.LinkType = GameLogic::SpecialTextIndexInfo::kPlayerLink;
        info.LinkText = name;
        info.LinkId = id;
        return info;
    };
    // The records are put in directly, without a text, since a click finds its record by number
    // alone. The third carries the system channel's name, which stands for no player.
    top.LinkInfos() = {link("Mira", 31), link("Hero", 7), link(ChatLogic::GetChannelName(ChatLogic::System), 0)};
    pointer.MoveTo(300, 400);
    GUIChatArray::OnHrefClick(top, "0");
    EXPECT_TRUE(Shown("TipHolder"));
    EXPECT_TRUE(Shown("NameTip"));
    auto& tip = Get<GUIPrivateChannelTip>("NameTip");
    EXPECT_EQ(tip.PlayerName, "Mira");
    EXPECT_EQ(tip.PlayerId, 31u);
    // Beside the pointer: half the popup to the right and below.
    const auto at = TransformRef(Rect("NameTip")).get_position();
    // The popup is 200 by 100, so with the pointer at 300, 400 its centre lands at 400, 350 and
    // its upper left corner touches the pointer.
    EXPECT_FLOAT_EQ(at.x, 300.0f + 100.0f);
    EXPECT_FLOAT_EQ(at.y, 400.0f - 50.0f);

    for (const char* own : {"1", "2"})
    {
        // Opens the popup anew for each name, so the next click has something to close and the
        // checks do not pass merely because it was hidden already.
        GUIChatArray::OnHrefClick(top, "0");
        GUIChatArray::OnHrefClick(top, own);
        EXPECT_FALSE(Shown("NameTip")) << own;
        EXPECT_FALSE(Shown("TipHolder")) << own;
    }
    // There are three records, 0 to 2, so "3" is one past the end, and "x" is no number at all.
    GUIChatArray::OnHrefClick(top, "3");
    GUIChatArray::OnHrefClick(top, "x");
    EXPECT_FALSE(Shown("NameTip")) << "a number outside the records is ignored";

    // The popup's private-chat button opens the conversation with that name.
    GUIChatArray::OnHrefClick(top, "0");
    // Swaps the two views of the dialog: the conversation comes up, the channel view goes, and the
    // name from the popup becomes the partner.
    tip.OnBtnPrivateChat();
    EXPECT_TRUE(Shown("PrivateMain"));
    EXPECT_FALSE(Shown("Chat"));
    EXPECT_EQ(Get<GUIChatPrivateMain>("PrivateMain").PlayerName, "Mira");
}

TEST_F(ChatWindowTest, ItemLinksOpenTheTipOfAnOwnedItemElseAskTheServer)
{
    dialog->Init(nullptr, false);
    auto& top = Get<VqGUI::ZqTextRich>("TopText");
    GameLogic::SpecialTextIndexInfo owned;
    owned.kind = GameLogic::SpecialTextIndexInfo::Kind::Item;
    owned.LinkType = GameLogic::SpecialTextIndexInfo::kItemLink;
    owned.ItemId = 501;
    owned.ItemName = "Sword";
    owned.OwnerName = "Hero";
    // Copied from the owned item, so only the id and the owner's name differ. The hero holds 501
    // but not 777.
    GameLogic::SpecialTextIndexInfo other = owned;
    other.ItemId = 777;
    other.OwnerName = "Mira";
    GameLogic::SpecialTextIndexInfo booth;
    booth.kind = GameLogic::SpecialTextIndexInfo::Kind::Item;
    booth.LinkType = GameLogic::SpecialTextIndexInfo::kBoothLink;
    booth.LinkId = 9001;
    top.LinkInfos() = {owned, other, booth};
    // Puts the item into the hero's possession; without it the first link would ask the server
    // like the second one.
    ServerSide::Give(501, StructMsgTesting::kPlainType, 1);
    server.Tips().clear();
    GUIChatArray::OnHrefClick(top, "0");
    EXPECT_EQ(server.Tips(), (std::vector<std::string>{"item tip:501"}));
    // An owned item's tip is shown from local data, so no request may go out.
    EXPECT_TRUE(server.Frames().empty());
    GUIChatArray::OnHrefClick(top, "1");
    const auto frames = server.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1041);
    // The request names the owner, from whom the link says the item comes.
    EXPECT_NE(frames[0].payload.find("Mira"), std::string::npos);
    GUIChatArray::OnHrefClick(top, "2");
    // A booth link opens a dialog instead of asking the server, and the booth's id travels as an
    // argument behind the fixed prefix. It is the only one of the three clicks that opens a
    // dialog.
    EXPECT_EQ(opened, (std::vector<std::string>{"32<28 " + std::string(kBoothArgPrefix) + "9001"}));
}

TEST_F(ChatWindowTest, ArgumentsOpenAConversationAndSetWhereReturnLeads)
{
    // Without arguments the dialog starts on the channel view with channel 7.
    dialog->InitWithArgs(nullptr);
    EXPECT_TRUE(Shown("Chat"));
    EXPECT_EQ(chat->ChannelFilter, 7);

    // The keywords are matched whatever their case, as the plain spelling further down works too,
    // while the name keeps its own. The two other arguments tell where the player came from and so
    // where the return button leads.
    const std::vector<std::string> args = {"PrivateChat ON Mira", "fromsocial on", "frombooth off"};
    dialog->InitWithArgs(&args);
    auto& main = Get<GUIChatPrivateMain>("PrivateMain");
    EXPECT_TRUE(Shown("PrivateMain"));
    EXPECT_FALSE(Shown("Chat"));
    EXPECT_EQ(main.PlayerName, "Mira");
    EXPECT_TRUE(main.IsEnteredFromSocialView);
    EXPECT_FALSE(main.IsEnteredFromMarketBoothDlg);
    main.OnBtnReturn();
    EXPECT_EQ(opened, (std::vector<std::string>{"25<24"}));
    EXPECT_FALSE(Shown("PrivateMain"));

    // From the booth: back to the booth dialog, once.
    opened.clear();
    const std::vector<std::string> booth = {"privatechat on Odo", "fromsocial off", "frombooth on"};
    dialog->InitWithArgs(&booth);
    main.OnBtnReturn();
    EXPECT_EQ(opened, (std::vector<std::string>{"32<24"}));
    // The mark is used up by the return, so a later conversation does not lead back to the booth
    // again.
    EXPECT_FALSE(main.IsEnteredFromMarketBoothDlg);

    // Otherwise: the channel view, on the partner list.
    opened.clear();
    // Both origins are off by now: the call before switched the social one off, and the return
    // cleared the booth one. The button therefore stays in the dialog and opens no other.
    const std::vector<std::string> plain = {"privatechat on Odo"};
    dialog->InitWithArgs(&plain);
    main.OnBtnReturn();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Shown("Chat"));
    EXPECT_EQ(chat->ChannelFilter, ChatLogic::Private);
}

TEST_F(ChatWindowTest, PartnerRowsShowTheMostRecentPartnerFirstWithBadgeAndTime)
{
    const uint64_t now = DateTimeEx::GetCreatetime();
    // A minute past two whole days, well clear of the edge, so the time that passes during the
    // test cannot change the words shown.
    History().AddChatHistoryItem(Received(ChatLogic::Private, "Mira", "old news", now - 2 * 86400 - 60));
    History().AddChatHistoryItem(Received(ChatLogic::Private, "Odo", "fresh", now - 60));
    // Another hero of the device talked to Quill last.
    Game().GetHeroData().HeroName = "OtherHero";
    auto stranger = Received(ChatLogic::Private, "Quill", "not yours", now - 30);
    stranger->AccountPlayerName = "OtherHero";
    stranger->ReceiverName = "OtherHero";
    History().AddChatHistoryItem(stranger);
    // Switched back before the dialog fills its list, since the rows are chosen by the current
    // hero. Quill wrote last of all and would otherwise come first.
    Game().GetHeroData().HeroName = "Hero";
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::Private);
    Frames(3);
    const auto names = Rows<ChatPrivateChannelPlayerItem>(
        "PartnerList", [](ChatPrivateChannelPlayerItem& row) { return row.NameText.GetWrapper()->get_text(); });
    EXPECT_EQ(names, (std::vector<std::string>{"Odo", "Mira"}));
    const auto times = Rows<ChatPrivateChannelPlayerItem>(
        "PartnerList", [](ChatPrivateChannelPlayerItem& row) { return row.TimeText.GetWrapper()->get_text(); });
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[1], kTwoDaysAgoText);

    // A row's press opens the conversation, clears the partner's count and asks the server to
    // drop the partner's stored messages.
    auto& first = *Get<ZqScrollViewList>("PartnerList").Items()[0].GetComponent<ChatPrivateChannelPlayerItem>().GetWrapper();
    EXPECT_EQ(first.UnreadText.GetWrapper()->get_text(), "1");
    first.OnClick();
    // Opening the conversation is what clears a private count, and it clears this partner's alone.
    EXPECT_EQ(History().GetUnReadAmountPrivateChannelMsg("Odo"), 0);
    EXPECT_TRUE(Shown("PrivateMain"));
    Frames(3);
    const auto frames = server.Frames();
    // Exactly one request, naming the partner whose row was pressed.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, Network::StructMsg::MsgName::kId);
    EXPECT_NE(frames[0].payload.find("Odo"), std::string::npos);
}

TEST_F(ChatWindowTest, TheConversationDrawsTimeLinesOnlyBetweenMessagesFourMinutesApart)
{
    // The gaps are 120, 600 and 3720 seconds, so only the second message comes too soon for a
    // line. The first always has one. Three hours back leaves room for all four before now.
    const uint64_t ten = DateTimeEx::GetCreatetime() - 3600 * 3; // three hours before now
    for (const uint64_t at : {ten, ten + 120, ten + 720, ten + 720 + 3720})
        History().AddChatHistoryItem(Received(ChatLogic::Private, "Mira", "line", at));
    dialog->Init(nullptr, false);
    auto& main = Get<GUIChatPrivateMain>("PrivateMain");
    // The partner is set before the view is shown, so the list fills with Mira's messages.
    main.SetData("Mira", 0);
    dialog->ShowPrivateMainUI();
    Frames(3);
    const auto lines = Rows<ChatPrivateContentItem>(
        "MessageList", [](ChatPrivateContentItem& row)
        { return std::string(row.TimeLine && OrvaneEngine::MonoBehaviourRef(row.TimeLine.GetWrapper()).get_gameObject().get_activeSelf() ? "line" : "-"); });
    EXPECT_EQ(lines, (std::vector<std::string>{"line", "-", "line", "line"}));
    // A row is as tall as its bubble or head (80 here), plus the time line (30) when it has one.
    const auto heights = Rows<ChatPrivateContentItem>(
        "MessageList", [](ChatPrivateContentItem& row)
        { return std::to_string(static_cast<int>(RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(&row).get_transform()).get_rect().get_height())); });
    EXPECT_EQ(heights, (std::vector<std::string>{"110", "80", "110", "110"}));

    // The hero's own message takes the own side.
    Get<OrvaneEngine::UI::InputField>("PrivateInput").set_text("my answer");
    main.OnBtnSendMsg();
    Frames(3);
    // Taken anew after the send, as the sent message added a row at the end. Own and Other are the
    // two halves of one row, and exactly one of them shows.
    auto& last = *Get<ZqScrollViewList>("MessageList").Items().back().GetComponent<ChatPrivateContentItem>().GetWrapper();
    EXPECT_TRUE(last.Own.Root.get_gameObject().get_activeSelf());
    EXPECT_FALSE(last.Other.Root.get_gameObject().get_activeSelf());
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("PrivateInput").get_text(), "");
}
TEST_F(ChatWindowTest, WorldRowsNumberFromOneShowTheCostOfWaitingPostsAndOnlyGrow)
{
    // Must come before Init, because the font is set on the template that the rows are copied
    // from.
    if (!RowFonts())
        GTEST_SKIP() << "no DejaVu Sans on this host";
    History().AddChatHistoryItem(Received(ChatLogic::World, "Mira", "first"));
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(ChatLogic::World);
    Frame();
    auto& list = Get<ZqScrollViewList>("WorldList");
    ASSERT_EQ(list.Items().size(), 1u);
    ChatWorldChannelTextItem& row = *list.Items()[0].GetComponent<ChatWorldChannelTextItem>().GetWrapper();
    EXPECT_EQ(row.NumberText.GetWrapper()->get_text(), "1");
    // A posted post has no cost to show, so the field is hidden rather than left empty.
    EXPECT_FALSE(OrvaneEngine::MonoBehaviourRef(row.CostText.GetWrapper()).get_gameObject().get_activeSelf());
    EXPECT_EQ(row.DefaultSize().y, 60.0f);

    ChatHistoryItem waiting = *Received(ChatLogic::World, "Mira", "waiting");
    waiting.IsUnPost = true;
    waiting.Cost = 30;
    // The second argument is the index from zero and the row shows one more: 11 gives "12". The
    // row is filled directly here, without going through the list.
    row.SetChatHistoryItem(waiting, 11);
    EXPECT_EQ(row.NumberText.GetWrapper()->get_text(), "12");
    EXPECT_TRUE(OrvaneEngine::MonoBehaviourRef(row.CostText.GetWrapper()).get_gameObject().get_activeSelf());
    EXPECT_EQ(row.CostText.GetWrapper()->get_text(), "30");

    // A long text grows the row; a short one after it keeps the height.
    std::string lines;
    // Twelve lines at font size 20 need far more than the row's 60.
    for (int i = 0; i < 12; ++i)
        lines += "line " + std::to_string(i) + "\n";
    row.SetChatHistoryItem(*Received(ChatLogic::World, "Mira", lines), 0);
    const RectTransformRef rect = RectTransformRef::From(TransformRef(OrvaneEngine::MonoBehaviourRef(&row).get_transform()));
    const float grown = rect.get_sizeDelta().y;
    EXPECT_GT(grown, 60.0f);
    // A world row keeps the greatest height it has had, unlike the normal rows, which go back to
    // the prefab's height for a short text.
    row.SetChatHistoryItem(*Received(ChatLogic::World, "Mira", "short"), 0);
    EXPECT_EQ(rect.get_sizeDelta().y, grown);
}

TEST_F(ChatWindowTest, NormalRowsShrinkBackAndATapOnTheTextAddressesTheOtherParty)
{
    if (!RowFonts())
        GTEST_SKIP() << "no DejaVu Sans on this host";
    Game().GetHeroData().HeroName = "Hero";
    // Received files the hero as receiver, so a record for the hero's own message has to name the
    // other party itself.
    auto own = Received(ChatLogic::Private, "Hero", "to you");
    own->ReceiverName = "Mira";
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "line " + std::to_string(i) + "\n";
    History().AddChatHistoryItem(Received(ChatLogic::Legion, "Mira", lines));
    History().AddChatHistoryItem(Received(ChatLogic::System, "", "maintenance at noon"));
    dialog->Init(nullptr, false);
    chat->OnBtnChannelFilter(7);
    Frames(3);
    auto& list = Get<ZqScrollViewList>("NormalList");
    ASSERT_EQ(list.Items().size(), 2u);
    ChatNormalChannelContentItem& row = *list.Items()[0].GetComponent<ChatNormalChannelContentItem>().GetWrapper();
    const RectTransformRef rect = RectTransformRef::From(TransformRef(OrvaneEngine::MonoBehaviourRef(&row).get_transform()));
    ASSERT_EQ(row.Record()->ChannelType, ChatLogic::Legion);
    EXPECT_GT(rect.get_sizeDelta().y, 60.0f);

    // A system line: neither a tap on its text nor one on its links does anything.
    ChatNormalChannelContentItem& system = *list.Items()[1].GetComponent<ChatNormalChannelContentItem>().GetWrapper();
    // Neither tap may open the input or a dialog, as a system line has no one to answer. This is
    // checked before the hero's line opens the input panel.
    system.OnNoneClickLink(Vector2(1.0f, 1.0f));
    system.OnHrefClick("0");
    EXPECT_FALSE(ShownAt("Normal/InputPanel"));
    EXPECT_TRUE(opened.empty());

    // The hero's own line, reusing the tall row: back to the prefab's height, and a tap on its
    // text addresses its receiver.
    row.SetChatHistoryItem(own);
    EXPECT_EQ(rect.get_sizeDelta().y, 60.0f);
    row.OnNoneClickLink(Vector2(1.0f, 1.0f));
    EXPECT_TRUE(ShownAt("Normal/InputPanel"));
    EXPECT_EQ(chat->SendChannel, ChatLogic::Private);
    // The sender is the hero, so the reply is addressed to the receiver; addressing the sender
    // would have the hero write to himself.
    EXPECT_EQ(Input().get_text(), PrivateAddressInput("Mira"));
}
} // namespace


// The friends' group of the social view in a scroll view of 700 x 1,000 over rows of 100 (an
// entry with its head, name and three markers, DejaVu Sans 30): one scrolling frame (the content
// moves 130 units, the list's late update fills the entries of the rows that came into view, the
// canvases update) with 10,000 friends, against the same frame with 20 friends, a screenful and a
// little more. The list makes entries only for the rows in view, so the two should cost the same.
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/NoPlatformFonts.h"
#include "game/GameLogic/SocialData.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "scripting-api/Font.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
namespace UI = OrvaneEngine::UI;
using HeadlessUI::CanvasWorld;
using OrvaneEngine::Vector2;

constexpr float kPageHeight = 1000.0f;
constexpr float kRowHeight = 100.0f;
constexpr float kScrollStep = 130.0f;
const char* const kFriendsFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

OrvaneEngine::RectTransformRef RectRefOf(Orvane::GameObject& go)
{
    return OrvaneEngine::RectTransformRef(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go.GetComponentTransform())));
}

void HangFromTop(Orvane::GameObject& go)
{
    const OrvaneEngine::RectTransformRef rect = RectRefOf(go);
    rect.set_anchorMin(Vector2(0.5f, 1.0f));
    rect.set_anchorMax(Vector2(0.5f, 1.0f));
    rect.set_pivot(Vector2(0.5f, 1.0f));
    rect.set_anchoredPosition(Vector2(0, 0));
}

MonoObject* AddGameScript(Orvane::GameObject& go, const char* name)
{
    return CanvasWorld::AddScriptOfClass(go, mono_class_from_name(GameScriptImage(), "", name), [](MonoObject&) {});
}

UI::Image& AddImage(Orvane::GameObject& go, float r, float g, float b)
{
    CanvasWorld::AddScript(go, "CanvasRenderer");
    UI::Image& image = CanvasWorld::Add<UI::Image>(go, "Image");
    image.set_color(OrvaneEngine::Color(r, g, b, 1));
    return image;
}

// One page: the scroll view, its content, the friends' group and its list with the entry
// template, filled with the friends and laid out.
struct FriendsPage
{
    Orvane::GameObject* page = nullptr;
    OrvaneEngine::RectTransformRef content;
    VqGUI::Social::SocialFriendListGroupCtrler* list = nullptr;
    VqGUI::Social::SocialFriendGroupButton* group = nullptr;
    float range = 0.0f;
    float position = 0.0f;

    FriendsPage(const char* name, Orvane::GameObject& canvas, const OrvaneEngine::Font& font, int friends)
    {
        page = &CanvasWorld::MakeRect(name, &canvas, 700, kPageHeight);
        AddImage(*page, 0.98f, 0.97f, 0.94f);
        CanvasWorld::AddScript(*page, "RectMask2D");
        auto& scroll = CanvasWorld::Add<UI::ScrollRect>(*page, "ScrollRect");
        Orvane::GameObject& groups = CanvasWorld::MakeRect("Groups", page, 700, 0);
        HangFromTop(groups);
        content = RectRefOf(groups);
        scroll.set_content(content);
        scroll.set_horizontal(false);
        scroll.set_movementType(UI::ScrollRect::Unbounded);
        scroll.set_inertia(false);

        Orvane::GameObject& header = CanvasWorld::MakeRect("Friends", &groups, 700, 90);
        HangFromTop(header);
        group = static_cast<VqGUI::Social::SocialFriendGroupButton*>(AddGameScript(header, "SocialFriendGroupButton"));
        for (const char* count : {"OnlineCount", "TotalCount"})
        {
            Orvane::GameObject& label = CanvasWorld::MakeRect(count, &header, 80, 50);
            CanvasWorld::AddScript(label, "CanvasRenderer");
            auto& text = CanvasWorld::Add<UI::Text>(label, "Text");
            text.set_font(font);
            text.set_fontSize(26);
        }
        Orvane::GameObject& items = CanvasWorld::MakeRect("List", &header, 700, 0);
        const OrvaneEngine::RectTransformRef itemsRect = RectRefOf(items);
        itemsRect.set_anchorMin(Vector2(0.5f, 0.0f));
        itemsRect.set_anchorMax(Vector2(0.5f, 0.0f));
        itemsRect.set_pivot(Vector2(0.5f, 1.0f));
        list = static_cast<VqGUI::Social::SocialFriendListGroupCtrler*>(
            AddGameScript(items, "SocialFriendListGroupCtrler"));
        Orvane::GameObject& entry = CanvasWorld::MakeRect("Entry", &items, 700, kRowHeight);
        HangFromTop(entry);
        AddImage(entry, 1, 1, 1);
        AddGameScript(entry, "SocialFriendButton");
        AddImage(CanvasWorld::MakeRect("Avatar", &entry, 80, 80), 0.55f, 0.55f, 0.58f);
        Orvane::GameObject& nameLabel = CanvasWorld::MakeRect("Name", &entry, 400, 50);
        CanvasWorld::AddScript(nameLabel, "CanvasRenderer");
        auto& nameText = CanvasWorld::Add<UI::Text>(nameLabel, "Text");
        nameText.set_font(font);
        nameText.set_fontSize(30);
        AddImage(CanvasWorld::MakeRect("Offline", &entry, 30, 30), 0.55f, 0.55f, 0.58f);
        AddImage(CanvasWorld::MakeRect("AppOnline", &entry, 30, 30), 0.97f, 0.51f, 0.23f);
        AddImage(CanvasWorld::MakeRect("GameOnline", &entry, 30, 30), 0.2f, 0.7f, 0.3f);

        for (int i = 0; i < friends; ++i)
        {
            auto record = std::make_shared<GameLogic::Friend>();
            record->Id = static_cast<uint32_t>(i + 1);
            record->Name = "Friend " + std::to_string(i + 1);
            record->OnlineFlag = i % 3 == 0 ? 1 : 0;
            group->Add(record);
        }
        group->ButtonClicked();
        range = content.get_rect().get_height() - kPageHeight;
    }

    void Activate(bool active) { page->SetSelfActive(active); }

    // The content moves on by one step, back to the top past the end.
    void Scroll()
    {
        position += kScrollStep;
        if (position > range)
            position = 0.0f;
        content.set_anchoredPosition(Vector2(0, position));
    }
};

struct FriendsWorld
{
    CanvasWorld world;
    std::vector<char> fontData;
    std::unique_ptr<FriendsPage> many;
    std::unique_ptr<FriendsPage> screenful;

    FriendsWorld()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        world.screen.width = 750;
        world.screen.height = 1334;
        RegisterGUIKitClasses(GameScriptImage());
        VqGUI::Social::RegisterSocialListClasses(GameScriptImage());
        fontData = HeadlessUI::ReadFileBytes(kFriendsFont);
        const OrvaneEngine::Font font = HeadlessUI::MakeDynamicFont(fontData, 30, "DejaVu Sans");
        Orvane::GameObject& canvas = CanvasWorld::MakeRect("Canvas", nullptr, 750, 1334);
        CanvasWorld::AddScript(canvas, "Canvas");
        // A smoke run's long list has 200 friends, still ten screenfuls: filling 10,000 records
        // under the sanitizers took most of its time.
        many = std::make_unique<FriendsPage>("ManyFriends", canvas, font, BenchSmoke::Size(10000, 200));
        screenful = std::make_unique<FriendsPage>("ScreenfulOfFriends", canvas, font, 20);
        world.Frame();
        world.Frame();
    }

    // Only the page measured is active, so a frame is that page's alone.
    FriendsPage& Only(FriendsPage& page)
    {
        many->Activate(&page == many.get());
        screenful->Activate(&page == screenful.get());
        world.Frame();
        return page;
    }
};

FriendsWorld& Friends()
{
    static FriendsWorld* s_World = new FriendsWorld();
    return *s_World;
}

void RunScrollFrames(benchmark::State& state, FriendsPage& page)
{
    FriendsWorld& w = Friends();
    for (auto _ : state)
    {
        page.Scroll();
        w.world.Frame();
    }
    state.counters["friends"] = static_cast<double>(page.list->GetTotalNum());
    state.counters["entries"] = static_cast<double>(page.list->EntryCount());
}

void BM_FriendsScrollFrameOf10000(benchmark::State& state)
{
    RunScrollFrames(state, Friends().Only(*Friends().many));
}
BENCHMARK(BM_FriendsScrollFrameOf10000)->Unit(benchmark::kMicrosecond);

void BM_FriendsScrollFrameOfAScreenfulBaseline(benchmark::State& state)
{
    RunScrollFrames(state, Friends().Only(*Friends().screenful));
}
BENCHMARK(BM_FriendsScrollFrameOfAScreenfulBaseline)->Unit(benchmark::kMicrosecond);
} // namespace

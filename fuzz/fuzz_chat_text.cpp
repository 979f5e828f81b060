// Chat texts come from other players: any bytes go through the display-text parser in every
// style, the link markup written for the widget, and the widget's rewrite of links, position
// tags and emotion tokens; the result is laid out in a small bitmap font. Every record and link
// range must lie inside its text, the rewrite must keep no widget tag another player wrote, and
// no vertex may be NaN or infinite.
#include "FuzzFonts.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/Global/GameLog.h"
#include "game/VqGUI/RichTextRewrite.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ChatTextFuzz
{
TextRenderingPrivate::Font* ChatFuzzFont()
{
    static TextRenderingPrivate::Font* font = []
    {
        TextRenderingPrivate::Font* f = FuzzFonts::NewFont();
        f->SetFontSize(10);
        f->SetLineSpacing(12.0f);
        f->SetAscent(8.0f);
        for (unsigned ch = 32; ch < 128; ++ch)
        {
            TextRenderingPrivate::CharacterInfo info;
            info.index = ch;
            info.advance = static_cast<float>(ch % 5 + 4);
            info.vert = Rectf(0.0f, 8.0f, info.advance, -10.0f);
            f->GetCharacterRects().push_back(info);
        }
        f->CacheRects();
        return f;
    }();
    return font;
}

void CheckRecords(const std::string& text, const std::vector<GameLogic::SpecialTextIndexInfo>& records)
{
    const int units = static_cast<int>(UTF16UnitCount(text));
    for (const auto& r : records)
        if (r.StartIndex < 0 || r.StartIndex > r.EndIndex || r.EndIndex > units)
            __builtin_trap();
}

// The widget's rewrite; returns the text to lay out.
std::string Rewrite(const std::string& markup)
{
    std::vector<VqGUI::HrefInfo> hrefs;
    std::vector<VqGUI::PosIndexInfo> positions;
    std::vector<VqGUI::TextEmotionIndexInfo2> emotions;
    const std::string links = VqGUI::RewriteLinksAndPositions(markup, hrefs, positions);
    const std::string out = VqGUI::ReplaceEmotionTokens(links, emotions, hrefs, positions);
    const int vertices = 4 * static_cast<int>(UTF16UnitCount(out));
    for (const auto& h : hrefs)
        if (h.StartIndex < 0 || h.StartIndex > h.EndIndex + 1 || h.EndIndex >= vertices)
            __builtin_trap();
    for (const auto& p : positions)
        if (p.VertexIndex < 0 || p.VertexIndex > vertices)
            __builtin_trap();
    for (const auto& e : emotions)
        if (e.CharIndex < 0 || e.CharIndex >= vertices / 4)
            __builtin_trap();
    return out;
}

void LayOut(const std::string& utf8, uint8_t flags)
{
    const UTF16String text(utf8.c_str());
    const Vector2f extents(static_cast<float>(flags & 15) * 16.0f, 1e30f);
    static dynamic_array<UI::UIVertex> vertices;
    vertices.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
    TextRenderingPrivate::NativeTextGenerator generator(text, ChatFuzzFont(), ColorRGBA32(255, 255, 255, 255), 0, 1.0f,
                                                        extents, true, 0, 1.0f, 0, 4, false, 1.0f, 1.0f, false, true,
                                                        &vertices);
    if (generator.Setup())
        generator.ProcessString();
    if (static_cast<size_t>(generator.GetQuadCount()) * 4 > vertices.size())
        __builtin_trap();
    for (int i = 0; i < generator.GetQuadCount() * 4; ++i)
    {
        const UI::UIVertex& v = vertices[static_cast<size_t>(i)];
        if (!std::isfinite(v.position[0]) || !std::isfinite(v.position[1]))
            __builtin_trap();
    }
}
} // namespace ChatTextFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ChatTextFuzz;
    FuzzFonts::StartOnce();
    static const bool quiet = []
    {
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        GameLogic::ChatHistoryItem::SetTitleLookupForTests(
            [](int, int rank) -> std::optional<std::string>
            { return rank % 2 ? std::optional<std::string>("T") : std::nullopt; });
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

    GameLogic::ChatHistoryItem item;
    item.ChannelType = data[0] % 8;
    item.SenderName = "Mira";
    item.ReceiverName = (data[0] & 8) != 0 ? "Ana" : "";
    item.ParseText(content);
    CheckRecords(item.ChatInfo, item.SpecialTextIndexInfos);
    // Nothing another player wrote may open a tag: every '<' of the display text is ours.
    if (item.ChatInfo.find("<a href") != std::string::npos || item.ChatInfo.find("<pos=") != std::string::npos ||
        item.ChatInfo.find("<quad") != std::string::npos || item.ChatInfo.find("<color") != std::string::npos)
        __builtin_trap();
    for (int style = 0; style <= 4; ++style)
    {
        std::vector<GameLogic::SpecialTextIndexInfo> records;
        const std::string shown = GameLogic::ChatHistoryItem::ParseText(
            static_cast<GameLogic::DisplayContentStyleType>(style), &item, records, "[x]");
        CheckRecords(shown, records);
    }
    const std::string markup =
        GameLogic::ChatHistoryItem::LinkMarkup(item.ChatInfo, data[0], item.SpecialTextIndexInfos);
    LayOut(Rewrite(markup), data[0]);
    // The widget's own text may be anything its owner set: the rewrite of raw bytes is checked
    // whole; a chat line is laid out at its bounded length (the generator's cost grows faster).
    LayOut(Rewrite(content).substr(0, 2048), data[0]);
    return 0;
}

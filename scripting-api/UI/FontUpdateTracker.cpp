#include "scripting-api/UI/FontUpdateTracker.h"

#include "scripting-api/Font.h"
#include "scripting-api/UI/Text.h"

#include <algorithm>
#include <map>
#include <vector>

namespace OrvaneEngine::UI
{
namespace
{
constexpr int kNotSubscribed = -1;

struct TrackerState
{
    // By the font's instance ID: fonts compare by it, and a key only while its list has texts.
    std::map<int, std::vector<ScriptRef<Text>>> trackedTexts;
    int ticket = kNotSubscribed;
};

TrackerState& State()
{
    static TrackerState s_State;
    return s_State;
}
} // namespace

void FontUpdateTracker::TrackText(Text* t)
{
    if (t == nullptr)
        return;
    const Font font = t->get_font();
    if (!font)
        return;
    TrackerState& state = State();
    auto found = state.trackedTexts.find(font.GetInstanceID());
    if (found == state.trackedTexts.end())
    {
        if (state.trackedTexts.empty())
            state.ticket = Font::AddTextureRebuilt(&FontUpdateTracker::RebuildForFont);
        found = state.trackedTexts.emplace(font.GetInstanceID(), std::vector<ScriptRef<Text>>()).first;
    }
    std::vector<ScriptRef<Text>>& texts = found->second;
    if (std::none_of(texts.begin(), texts.end(), [t](const ScriptRef<Text>& r) { return r.Get() == t; }))
        texts.emplace_back(t);
}

void FontUpdateTracker::UntrackText(Text* t)
{
    if (t == nullptr)
        return;
    const Font font = t->get_font();
    if (!font)
        return;
    TrackerState& state = State();
    const auto found = state.trackedTexts.find(font.GetInstanceID());
    if (found == state.trackedTexts.end())
        return;
    std::vector<ScriptRef<Text>>& texts = found->second;
    texts.erase(std::remove_if(texts.begin(), texts.end(), [t](const ScriptRef<Text>& r) { return r.Get() == t; }),
                texts.end());
    if (!texts.empty())
        return;
    state.trackedTexts.erase(found);
    if (state.trackedTexts.empty() && state.ticket != kNotSubscribed)
    {
        Font::RemoveTextureRebuilt(state.ticket);
        state.ticket = kNotSubscribed;
    }
}

void FontUpdateTracker::RebuildForFont(const Font& f)
{
    TrackerState& state = State();
    const int id = f.GetInstanceID();
    const auto found = state.trackedTexts.find(id);
    if (found == state.trackedTexts.end())
        return;
    // The texts tracked when the rebuild came, each told in list order. A text's handler may
    // untrack texts (itself, when it hides), so walking the live list by index would pass over
    // the text after each one removed, leaving it drawn from the old atlas. A text still tracked
    // is found at its place or before it (removal keeps the order, new texts go at the end).
    const std::vector<ScriptRef<Text>> texts = found->second;
    for (size_t k = 0; k < texts.size(); ++k)
    {
        const auto now = state.trackedTexts.find(id);
        if (now == state.trackedTexts.end())
            return;
        const std::vector<ScriptRef<Text>>& list = now->second;
        bool tracked = false;
        for (size_t p = std::min(k + 1, list.size()); p-- > 0 && !tracked;)
            tracked = list[p] == texts[k];
        if (tracked)
            texts[k]->FontTextureChanged();
    }
}

size_t FontUpdateTracker::TrackedCountForTests(const Font& f)
{
    const auto found = State().trackedTexts.find(f.GetInstanceID());
    return found == State().trackedTexts.end() ? 0 : found->second.size();
}

bool FontUpdateTracker::IsSubscribedForTests()
{
    return State().ticket != kNotSubscribed;
}

void FontUpdateTracker::ResetForTests()
{
    TrackerState& state = State();
    if (state.ticket != kNotSubscribed)
        Font::RemoveTextureRebuilt(state.ticket);
    state.trackedTexts.clear();
    state.ticket = kNotSubscribed;
}
} // namespace OrvaneEngine::UI

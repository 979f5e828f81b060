/*
 * Turns a text script into a checked list of touch, key and wait events, and plays that list back
 * frame by frame. Parse cuts the text into lines and words, offers a line to the keyboard parser
 * first and reads what it declines as a touch line; a refused line leaves an error and no event.
 * PlayNextFrame walks the list with one cursor: keys go to the keyboard or a callback, touches
 * update shared records that the sink receives, and an unanswered wait stops both the cursor and
 * the clock.
 */
#include "Platform/Application/TouchScript.h"

#include "Platform/Application/TextInput.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
// The words are views into the caller's text, which must outlive them; ParseKeyLine relies on this
// to work out a word's offset in its line. A carriage return separates like a blank, so CRLF lines
// split the same as LF lines.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // Blanks at the end of a line leave nothing between start and i, and no empty word is
        // stored.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a decimal number from min to max, and out is written only on success.
// "9x" fails because strtol stops at the x before the end of the word.
bool ParseScriptInt(std::string_view word, long min, long max, int& out)
{
    // strtol needs a terminated string, which a view into the script is not.
    const std::string copy(word);
    char* end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || end != copy.c_str() + copy.size() || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Finite and within a screen's reach of the window.
bool ParseFloat(std::string_view word, float limit, float& out)
{
    const std::string copy(word);
    char* end = nullptr;
    // strtof also accepts "nan" and "inf". The finite check is what stops nan, since comparing it
    // with the limit is false.
    const float value = std::strtof(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) || std::fabs(value) > limit)
        return false;
    out = value;
    return true;
}

bool ParsePhase(std::string_view word, int& out)
{
    // The order matches TouchRecordPhase, because the index is stored as the phase: "ended" is at
    // 3, the value of kTouchRecordEnded. A new phase needs the same place in both.
    static const char* const kNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (int i = 0; i < 5; ++i)
        if (word == kNames[i])
        {
            out = i;
            return true;
        }
    return false;
}

// One option "key=value"; the reason when refused, else empty.
std::string ParseOption(std::string_view word, TouchScriptEvent& event)
{
    // Splits at the first equals sign. An option given twice is simply written twice, so the last
    // value stays.
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos)
        return "expected key=value, not \"" + std::string(word) + "\"";
    const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "tap")
        return ParseScriptInt(value, 0, 1000, event.tapCount) ? "" : "tap needs a count from 0 to 1000";
    if (key == "type")
    {
        if (value == "direct")
            event.type = kTouchRecordDirect;
        else if (value == "indirect")
            event.type = kTouchRecordIndirect;
        else if (value == "stylus")
            event.type = kTouchRecordStylus;
        else
            return "type is direct, indirect or stylus";
        return "";
    }
    // ParseFloat limits the magnitude only, so -1 passes it and is caught by the second test,
    // which reads the value just written.
    if (key == "force")
        return ParseFloat(value, 1000, event.force) && event.force >= 0 ? "" : "force needs a number from 0 to 1000";
    if (key == "maxforce")
        return ParseFloat(value, 1000, event.maximumPossibleForce) && event.maximumPossibleForce >= 0
                   ? ""
                   : "maxforce needs a number from 0 to 1000";
    if (key == "radius")
        return ParseFloat(value, 10000, event.radius) && event.radius >= 0 ? ""
                                                                           : "radius needs a number from 0 to 10000";
    return "unknown option \"" + std::string(key) + "\"";
}
} // namespace

namespace TouchScript
{
namespace
{
// Well-formed UTF-8: no stray continuation byte, no cut-off, overlong or surrogate sequence,
// nothing above U+10FFFF.
bool IsWellFormedUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t code = 0;
        // C0 and C1 could only open overlong forms, and F5 and above only codes beyond U+10FFFF,
        // so none of them is accepted as a lead byte.
        if (lead < 0x80)
            length = 1, code = lead;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07;
        else
            return false;
        // Must come before the loop, which reads the following bytes without checking the end
        // again.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. E0 80 80 decodes to 0,
        // below 0x800, and is refused as overlong; ED A0 80 decodes to 0xD800, a surrogate.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A keyboard line: true when the line is one (taken, or refused with its reason; a refused
// line leaves event.key at kNone), false for a touch line.
template<class Refuse>
bool ParseKeyLine(std::string_view line, const std::vector<std::string_view>& words, TouchScriptEvent& event,
                  int lastFrame, size_t lineNumber, const Refuse& refuse)
{
    // No name here is also a phase name, so trying this parser first cannot swallow a touch line.
    static constexpr std::pair<std::string_view, TouchScriptKey> kKeys[] = {
        {"key", TouchScriptKey::kText},
        {"return", TouchScriptKey::kReturn},
        {"done", TouchScriptKey::kDone},
        {"cancel", TouchScriptKey::kCancel},
        {"backspace", TouchScriptKey::kBackspace},
        {"back", TouchScriptKey::kBack},
        {"keydown", TouchScriptKey::kKeyDown},
        {"keyup", TouchScriptKey::kKeyUp},
        {"wait", TouchScriptKey::kWait},
    };
    TouchScriptKey key = TouchScriptKey::kNone;
    for (const auto& [name, value] : kKeys)
        if (words[1] == name)
            key = value;
    // An unknown second word is left to the touch checks, which give the reason for it.
    if (key == TouchScriptKey::kNone)
        return false;
    if (!ParseScriptInt(words[0], 1, kMaxFrame, event.frame))
    {
        refuse(lineNumber, "the frame must be a number from 1 to " + std::to_string(kMaxFrame));
        return true;
    }
    if (event.frame < lastFrame)
    {
        refuse(lineNumber, "frame " + std::to_string(event.frame) + " comes before frame " + std::to_string(lastFrame));
        return true;
    }
    if (key == TouchScriptKey::kText)
    {
        // The search starts behind the key word. Only blanks lie between it and the third word, so
        // when that word begins with text= this is where it was found.
        const size_t at = line.find("text=", static_cast<size_t>(words[1].data() + words[1].size() - line.data()));
        if (words.size() < 3 || words[2].substr(0, 5) != "text=" || at == std::string_view::npos)
        {
            refuse(lineNumber, "expected FRAME key text=TEXT");
            return true;
        }
        // Taken from the raw line, not from the words, so spaces inside and at the end are typed
        // as well: "text=1a 2" types "1a 2". One closing carriage return belongs to the line break
        // and goes.
        std::string_view typed = line.substr(at + 5);
        if (!typed.empty() && typed.back() == '\r')
            typed.remove_suffix(1);
        if (typed.empty() || !IsWellFormedUTF8(typed))
        {
            refuse(lineNumber, "the typed text must be UTF-8 and not empty");
            return true;
        }
        event.text = std::string(typed);
    }
    else if (key == TouchScriptKey::kWait)
    {
        // The awaited text runs from the third word to the end of the line with its inner spacing
        // kept. Blanks at its end are cut, unlike in typed text.
        std::string_view awaited = words.size() < 3 ? std::string_view() : line.substr(
            static_cast<size_t>(words[2].data() - line.data()));
        while (!awaited.empty() && (awaited.back() == '\r' || awaited.back() == ' ' || awaited.back() == '\t'))
            awaited.remove_suffix(1);
        if (awaited.empty() || !IsWellFormedUTF8(awaited))
        {
            refuse(lineNumber, "expected FRAME wait TEXT, a UTF-8 text the app logs");
            return true;
        }
        event.text = std::string(awaited);
    }
    else if (key == TouchScriptKey::kKeyDown || key == TouchScriptKey::kKeyUp)
    {
        if (words.size() != 3 || !ParseScriptInt(words[2], 1, kMaxKeyCode, event.keyCode))
        {
            refuse(lineNumber, "expected FRAME " + std::string(words[1]) + " CODE, a key code from 1 to " +
                                   std::to_string(kMaxKeyCode));
            return true;
        }
    }
    else if (words.size() != 2)
    {
        refuse(lineNumber, "expected FRAME " + std::string(words[1]) + " alone");
        return true;
    }
    // Set last, so every refusal above returns with the key still at kNone; Parse tells a taken
    // line from a refused one by that.
    event.key = key;
    return true;
}

} // namespace

// With errors null, bad lines are still dropped, only without a report. The events come back in
// script order with frames that never decrease.
std::vector<TouchScriptEvent> Parse(std::string_view text, std::vector<std::string>* errors)
{
    std::vector<TouchScriptEvent> events;
    auto refuse = [&](size_t lineNumber, const std::string& why)
    {
        if (errors)
            errors->push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    if (text.size() > kMaxFileSize)
    {
        refuse(0, "the script is larger than " + std::to_string(kMaxFileSize) + " bytes");
        return events;
    }
    // Ids that have begun and not yet ended or been cancelled, as far as accepted lines say.
    std::set<int> live;
    int lastFrame = 1;
    size_t lineNumber = 0;
    size_t pos = 0;
    // Equality lets an empty last line through, which is then skipped. A last line without a
    // newline ends at the text's size, and pos then lands one past it, which stops the loop.
    while (pos <= text.size())
    {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers match the script as
        // written.
        ++lineNumber;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        TouchScriptEvent event;
        if (words.size() >= 2 && ParseKeyLine(line, words, event, lastFrame, lineNumber, refuse))
        {
            // A refused keyboard line is finished here too; it must not be read again as a touch
            // line and reported twice.
            if (event.key != TouchScriptKey::kNone)
            {
                lastFrame = event.frame;
                events.push_back(std::move(event));
            }
            continue;
        }
        if (words.size() < 5)
        {
            refuse(lineNumber, "expected FRAME PHASE ID X Y");
            continue;
        }
        if (!ParseScriptInt(words[0], 1, kMaxFrame, event.frame))
        {
            refuse(lineNumber, "the frame must be a number from 1 to " + std::to_string(kMaxFrame));
            continue;
        }
        if (!ParsePhase(words[1], event.phase))
        {
            refuse(lineNumber, "the phase is began, moved, stationary, ended or cancelled");
            continue;
        }
        if (!ParseScriptInt(words[2], 0, 1000000, event.id))
        {
            refuse(lineNumber, "the touch id must be a number from 0 to 1000000");
            continue;
        }
        if (!ParseFloat(words[3], 1e6f, event.point.x) || !ParseFloat(words[4], 1e6f, event.point.y))
        {
            refuse(lineNumber, "X and Y must be numbers of points");
            continue;
        }
        std::string why;
        // Stops at the first refused option, so a line gives one reason.
        for (size_t i = 5; i < words.size() && why.empty(); ++i)
            why = ParseOption(words[i], event);
        // An equal frame is fine: several events may share a frame and keep their order.
        if (why.empty() && event.frame < lastFrame)
            why = "frame " + std::to_string(event.frame) + " comes before frame " + std::to_string(lastFrame);
        const bool isLive = live.count(event.id) != 0;
        if (why.empty() && event.phase == kTouchRecordBegan && isLive)
            why = "touch " + std::to_string(event.id) + " has already begun";
        if (why.empty() && event.phase != kTouchRecordBegan && !isLive)
            why = "touch " + std::to_string(event.id) + " has not begun";
        if (!why.empty())
        {
            refuse(lineNumber, why);
            continue;
        }
        // Nothing shared changes until every check has passed; otherwise a refused began would
        // make its touch live, and a refused frame would push back good lines after it.
        lastFrame = event.frame;
        if (event.phase == kTouchRecordBegan)
            live.insert(event.id);
        else if (event.phase == kTouchRecordEnded || event.phase == kTouchRecordCancelled)
            live.erase(event.id);
        events.push_back(event);
    }
    return events;
}
} // namespace TouchScript

// The view pointer is handed on to each touch record, so the view must live as long as those
// records are used with it.
TouchScriptPlayer::TouchScriptPlayer(std::vector<TouchScriptEvent> events, const TouchView* view)
    : m_Events(std::move(events)), m_View(view)
{
}

// The keyboard's answers are ignored: text typed with nothing focused, or refused by a delegate,
// does not stop the script.
void TouchScriptPlayer::PlayKey(const TouchScriptEvent& event) const
{
    switch (event.key)
    {
    case TouchScriptKey::kBack:
        if (m_Back)
            m_Back();
        break;
    case TouchScriptKey::kText:
        HeadlessKeyboard::Type(event.text);
        break;
    case TouchScriptKey::kReturn:
        HeadlessKeyboard::PressReturn();
        break;
    case TouchScriptKey::kDone:
        HeadlessKeyboard::PressDone();
        break;
    case TouchScriptKey::kCancel:
        HeadlessKeyboard::PressCancel();
        break;
    case TouchScriptKey::kBackspace:
        HeadlessKeyboard::DeleteBackward();
        break;
    case TouchScriptKey::kKeyDown:
    case TouchScriptKey::kKeyUp:
        if (m_KeyState)
            m_KeyState(event.keyCode, event.key == TouchScriptKey::kKeyDown);
        break;
    // A wait comes here only after its text was logged, and then has nothing left to do.
    case TouchScriptKey::kWait:
    case TouchScriptKey::kNone:
        break;
    }
}

// Covers every wait of the script, already passed or not, with repeated texts kept.
std::vector<std::string> TouchScriptPlayer::WaitTexts() const
{
    std::vector<std::string> texts;
    for (const TouchScriptEvent& event : m_Events)
        if (event.key == TouchScriptKey::kWait)
            texts.push_back(event.text);
    return texts;
}

int TouchScriptPlayer::PlayNextFrame(const Sink& sink)
{
    // A held step plays on in the same frame once its text is logged: the lines after the wait
    // keep their frame distance from it.
    if (!m_Holding)
        ++m_Frame;
    m_Holding = false;
    // A script runs at 60 frames a second, so frame 3 is at 0.05 seconds however long the real
    // frames take.
    const double time = m_Frame / 60.0;
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= m_Frame)
    {
        // The cursor stays on the wait, so the next call asks again, while events before it in the
        // same frame are not played twice. Without a log check the answer counts as no.
        if (m_Events[m_Next].key == TouchScriptKey::kWait && !(m_Logged && m_Logged(m_Events[m_Next].text)))
        {
            m_Holding = true;
            return m_Frame;
        }
        // The cursor moves on before the event is handled, so the early continues below cannot
        // play it again.
        const TouchScriptEvent& event = m_Events[m_Next++];
        if (event.key != TouchScriptKey::kNone)
        {
            PlayKey(event);
            continue;
        }
        auto found = m_Live.find(event.id);
        // Events made without the parser may move a touch that never began: nothing to move.
        if (event.phase != kTouchRecordBegan && found == m_Live.end())
            continue;
        if (event.phase == kTouchRecordBegan)
        {
            // A began makes a new record even if the id was used before, so whoever kept the
            // earlier touch sees no change in it.
            TouchRef& touch = m_Live[event.id];
            touch = std::make_shared<TouchRecord>();
            touch->view = m_View;
            // Both points are equal at first, so a new touch shows no movement.
            touch->location = touch->previousLocation = event.point;
            touch->timestamp = time;
            touch->phase = kTouchRecordBegan;
            found = m_Live.find(event.id);
        }
        else
        {
            // Endings come through here as well. Began at 10,10, moved to 20,15 and ended at 20,15
            // leaves 20,15 as the previous location too.
            found->second->MoveTo(event.point, time, event.phase);
        }
        TouchRef touch = found->second;
        // Overwritten by every event, not carried over: a move without force= puts the event's
        // default force in place of the one given at began.
        touch->tapCount = event.tapCount;
        touch->type = event.type;
        touch->force = event.force;
        touch->maximumPossibleForce = event.maximumPossibleForce;
        touch->majorRadius = event.radius;

        TouchSet all;
        all.reserve(m_Live.size());
        for (const auto& [id, live] : m_Live)
            all.push_back(live);
        // Called once per event with a single touch, so two touches moving in one frame make two
        // calls.
        sink(TouchSet{touch}, all);
        // Dropped only after delivery, so the ending touch is still in the full set the sink sees.
        if (event.phase == kTouchRecordEnded || event.phase == kTouchRecordCancelled)
            m_Live.erase(event.id);
    }
    return m_Frame;
}

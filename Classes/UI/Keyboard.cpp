/*
 * Runs the on-screen keyboard for one text request at a time, with either a multi-line text view
 * or a single-line field held in a toolbar. OrvaneKeyboard_Create stores the request and
 * OrvaneKeyboard_Show gives the chosen input focus, while callers poll the text and the active,
 * done and canceled flags. The strip above the keyboard starts hidden; notifications about the
 * keyboard's frame place it, reveal it and record the area it covers. Done, Cancel, the return key
 * and the end of editing all finish in the same Hide. One lazily created object holds this state,
 * and the wish to hide the strip is kept outside it, so it can be set before that object exists.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/TextInput.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// ---- Text ----

// The text as the system's strings hold it, surrogate pairs included. A malformed or cut-off
// byte reads as U+FFFD and the conversion goes on after it.
std::vector<uint16_t> ToUTF16(const std::string& utf8)
{
    // Two units per byte is more than enough: a bad byte becomes one unit, and a four-byte
    // character becomes two. The vector is cut to the units really written at the end.
    std::vector<uint16_t> units(utf8.size() * 2);
    const auto* source = reinterpret_cast<const UTF8*>(utf8.data());
    const UTF8* const end = source + utf8.size();
    UTF16* target = units.data();
    UTF16* const targetEnd = target + units.size();
    while (source < end)
    {
        // The converter moves both pointers as it goes, so after a failure source stands at the
        // sequence it could not read and the units before it are already stored.
        if (ConvertUTF8toUTF16(&source, end, &target, targetEnd, lenientSurrogatePairs) == conversionOK)
            break;
        *target++ = 0xFFFD;
        // Skipping exactly one byte guarantees progress and lets the next valid character be
        // picked up.
        ++source;
    }
    units.resize(static_cast<size_t>(target - units.data()));
    return units;
}

bool IsHigh(uint16_t u)
{
    return (u & 0xFC00) == 0xD800;
}

// The code point at i (a pair counts as one) and its width in units.
char32_t CodePointAt(const std::vector<uint16_t>& s, size_t i, size_t& width)
{
    // A high surrogate without a low one after it, at the end of the text for instance, falls
    // through and is returned as a single unit.
    if (IsHigh(s[i]) && i + 1 < s.size() && (s[i + 1] & 0xFC00) == 0xDC00)
    {
        width = 2;
        return 0x10000 + ((s[i] - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    width = 1;
    return s[i];
}

// What extends the sequence before it: combining marks, variation selectors, emoji
// modifiers and the keycap.
bool Extends(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// Judges a whole sequence by its first two units only; start must be a valid index and length at
// least 1.
bool SequenceIsEmoji(const std::vector<uint16_t>& s, size_t start, size_t length)
{
    const uint16_t hs = s[start];
    const uint16_t ls = length >= 2 ? s[start + 1] : 0;
    if (IsHigh(hs))
    {
        if (length < 2)
            return false;
        // Joins the pair into a code point. For D83D DE00 this is 0x3D * 0x400 + 0x200 + 0x10000 =
        // 0x1F600, which lies in the accepted range.
        const uint32_t cp = ((hs - 0xD800) * 0x400) + (ls - 0xDC00) + 0x10000;
        return cp >= 0x1D000 && cp <= 0x1F9FF;
    }
    // A base of one unit with something after it: the digit 1 followed directly by U+20E3 counts,
    // as does U+270A with a skin tone modifier.
    if (length >= 2)
        return ls == 0x20E3 || (hs >= 0x270A && hs <= 0x270D);
    return (hs >= 0x2100 && hs <= 0x27FF) || (hs >= 0x2900 && hs <= 0x297F) || (hs >= 0x2B05 && hs <= 0x2BFF);
}

// ---- Mapping tables of a request ----

const int keyboardTypes[] = {0, 1, 2, 3, 4, 5, 6, 7};
// Indexed by the autocorrection flag, so the order is inverted: off (0) gives 1 and on (1) gives
// 0.
const int autocorrectionTypes[] = {1, 0};
const int keyboardAppearances[] = {0, 1};

enum KeyboardType
{
    kDefault = 0,
    kASCIICapable = 1,
    kNumbersAndPunctuation = 2,
    kURL = 3,
    kNumberPad = 4,
    kPhonePad = 5,
    kNamePhonePad = 6,
    kEmailAddress = 7,
};

// Carries the arguments of one create call to SetKeyboardParams. The pointers are borrowed and may
// be null; initialText takes its own copy of the text.
struct KeyboardRequest
{
    const char* text;
    const char* placeholder;
    int keyboardType;
    int autocorrectionType;
    int keyboardAppearance;
    bool multiline;
    bool secure;
};

TextRect Union(const TextRect& a, const TextRect& b)
{
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Reads the keyboard's end frame from a notification. A side missing from the entry reads as 0,
// and without the entry the result is a default TextRect.
TextRect RectFromInfo(const PlatformValue& info)
{
    const PlatformValue* rect = info.Find(kKeyboardFrameEndUserInfoKey);
    if (!rect)
        return TextRect();
    auto get = [&](const char* key)
    {
        const PlatformValue* v = rect->Find(key);
        return v ? static_cast<float>(v->AsReal()) : 0.0f;
    };
    return {get("x"), get("y"), get("width"), get("height")};
}

class KeyboardDelegateImpl final : public TextInputDelegate
{
public:
    KeyboardDelegateImpl();
    ~KeyboardDelegateImpl() override;

    void SetKeyboardParams(const KeyboardRequest& request);
    void Show();
    void Hide();
    void ShowUI();
    void HideUI();
    const std::string& GetText() const;
    void SetText(const std::string& text);
    void UpdateInputHidden();
    void ShouldHideInput(bool hide);
    TextRect QueryArea() const;
    void StartReorientation();
    void FinishReorientation();

    // ---- Delegate of the inputs ----
    bool ShouldReturn(TextInput&) override
    {
        Hide();
        return true;
    }
    bool ShouldChangeCharacters(TextInput&, size_t, size_t, const std::string& replacement) override;
    // Both toolbars run the same Done and Cancel handlers, so the switch to viewToolbar here does
    // not change how editing ends, even for the field.
    bool ShouldBeginEditing(TextInput& input) override
    {
        input.toolbar = &viewToolbar;
        return true;
    }

    TextInput textView{true};
    TextToolbar viewToolbar;
    TextInput textField{false};
    TextToolbar fieldToolbar;
    // Points at textView or textField once a request has been set, and is null before. It must
    // agree with _multiline, since the Edit helpers choose by that flag.
    TextInput* inputView = nullptr;
    // The keyboard's own frame in view coordinates, without the strip; reset when the system hides
    // the keyboard.
    TextRect _area;
    // The text the request came with, which GetText returns after a cancel.
    std::string initialText;
    int keyboardType = kDefault;
    bool _multiline = false, _inputHidden = false, _active = false, _done = false, _canceled = false;
    // True between StartReorientation and FinishReorientation, so that only a keyboard taken down
    // for the rotation is brought back.
    bool _rotating = false;
    // Whether showing was last asked for, set by ShowUI and cleared by HideUI. It differs from
    // _active, which is already true once a request is set and follows the keyboard notifications.
    bool _shown = false;

private:
    // The strip shown above the keyboard: the text view, or the toolbar holding the field.
    bool& EditHidden() { return _multiline ? textView.hidden : fieldToolbar.hidden; }
    bool EditHidden() const { return _multiline ? textView.hidden : fieldToolbar.hidden; }
    TextRect& EditFrame() { return _multiline ? textView.frame : fieldToolbar.frame; }
    const TextRect& EditFrame() const { return _multiline ? textView.frame : fieldToolbar.frame; }
    bool& EditInSuperview() { return _multiline ? textView.inSuperview : fieldToolbar.inSuperview; }
    bool EditIsFirstResponder() const { return _multiline && textView.IsFirstResponder(); }

    void KeyboardDidShow(const Notification& notification);
    void KeyboardDidChangeFrame(const Notification& notification);
    void SystemHideKeyboard();
    void PositionInput(const TextRect& keyboard, float x, float y);
};

// Created at launch and never destroyed: it outlives the notification centre it observes,
// whose own end at exit comes in no fixed order with ours.
KeyboardDelegateImpl* _keyboard = nullptr;
bool _shouldHideInput = false;
// Tells UpdateInputHidden that _shouldHideInput was set again and _inputHidden has to be worked
// out anew.
bool _shouldHideInputChanged = false;

KeyboardDelegateImpl::KeyboardDelegateImpl()
{
    const TouchScreenMetrics metrics = GetTouchScreenMetrics();
    HeadlessKeyboard::SetWindowSize(metrics.viewWidth, metrics.viewHeight);
    textView.frame = {0, 480, 480, 30};
    textView.hidden = true;
    textView.delegate = this;
    textField.frame = {0, 0, 120, 30};
    textField.delegate = this;
    textField.toolbar = &fieldToolbar;
    for (TextToolbar* toolbar : {&viewToolbar, &fieldToolbar})
    {
        toolbar->frame = {0, 160, 320, 64};
        toolbar->view = TouchView(0, 160, 320, 64);
        toolbar->hidden = false;
        toolbar->onDone = [this] { Hide(); };
        // The cancel flag goes up before Hide sets _done, so whoever sees the request done already
        // gets the initial text back.
        toolbar->onCancel = [this]
        {
            _canceled = true;
            Hide();
        };
        // The strip's touches are its own: they never reach the engine.
        OrvaneSetViewTouchProcessing(&toolbar->view, 0);
    }
    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kKeyboardDidShowNotification, nullptr,
                       [this](const Notification& n) { KeyboardDidShow(n); });
    center.AddObserver(this, kKeyboardWillHideNotification, nullptr,
                       [this](const Notification&) { SystemHideKeyboard(); });
    center.AddObserver(this, kKeyboardDidChangeFrameNotification, nullptr,
                       [this](const Notification& n) { KeyboardDidChangeFrame(n); });
    // Editing that ends for another reason than the toolbar buttons also marks the request as
    // done.
    center.AddObserver(this, kTextFieldTextDidEndEditingNotification, nullptr, [this](const Notification&) { Hide(); });
}

KeyboardDelegateImpl::~KeyboardDelegateImpl()
{
    // The observers and toolbar handlers capture this, so they must not be called once the object
    // is gone.
    NotificationCenter::Default().RemoveObserver(this);
    OrvaneDropViewTouchProcessing(&viewToolbar.view);
    OrvaneDropViewTouchProcessing(&fieldToolbar.view);
}

void KeyboardDelegateImpl::SetKeyboardParams(const KeyboardRequest& request)
{
    // Must come before _multiline and inputView change: Hide works on the strip and input these
    // select, and would otherwise leave the old one up.
    if (_active)
        Hide();
    initialText = request.text ? request.text : "";
    _multiline = request.multiline;
    keyboardType = request.keyboardType;
    TextInputTraits traits;
    traits.keyboardType = request.keyboardType;
    traits.autocorrectionType = request.autocorrectionType;
    traits.secureTextEntry = request.secure;
    traits.keyboardAppearance = request.keyboardAppearance;
    // Addresses are typed without automatic capitals, so the URL and e-mail types get 0 and the
    // others 2.
    traits.autocapitalizationType = (keyboardType == kURL || keyboardType == kEmailAddress) ? 0 : 2;
    if (_multiline)
    {
        textView.text = initialText;
        textView.traits = traits;
    }
    else
    {
        textField.text = initialText;
        textField.traits = traits;
        textField.placeholder = request.placeholder ? request.placeholder : "";
    }
    inputView = _multiline ? &textView : &textField;
    // Depends on keyboardType being set above, because some types refuse to hide the strip.
    ShouldHideInput(_shouldHideInput);
    // Cleared only now, since the Hide at the top sets _done for the request being replaced.
    _done = false;
    _canceled = false;
    _active = true;
}

void KeyboardDelegateImpl::Show()
{
    // A second show of the keyboard that is up (a script's request is shown at once and again at
    // the next delivery of UI events) keeps it as it is: hiding the editing strip again would
    // wait for a keyboard notification that never comes.
    if (_shown && inputView && inputView->IsFirstResponder())
        return;
    ShowUI();
}

// Ends the request as well as the display. _active is left alone here; SystemHideKeyboard works it
// out when the system reports the keyboard going away.
void KeyboardDelegateImpl::Hide()
{
    HideUI();
    _done = true;
}

void KeyboardDelegateImpl::ShowUI()
{
    _shown = true;
    if (!inputView)
        return;
    // The strip stays hidden until the keyboard's frame is known; PositionInput then places it and
    // UpdateInputHidden reveals it.
    EditHidden() = true;
    EditInSuperview() = true;
    inputView->BecomeFirstResponder();
}

// Takes the keyboard down without setting _done, which lets a rotation use it and bring the same
// request back.
void KeyboardDelegateImpl::HideUI()
{
    _shown = false;
    if (!inputView)
        return;
    inputView->ResignFirstResponder();
    EditInSuperview() = false;
    EditHidden() = true;
}

// Returns a reference to a live member, so its contents change with later edits or a new request.
// After a cancel, edits and SetText no longer show through it.
const std::string& KeyboardDelegateImpl::GetText() const
{
    if (_canceled)
        return initialText;
    return _multiline ? textView.text : textField.text;
}

void KeyboardDelegateImpl::SetText(const std::string& text)
{
    (_multiline ? textView : textField).text = text;
}

// Looks at the inserted text alone, not at what it joins. A deletion has an empty replacement,
// which holds no emoji and is allowed.
bool KeyboardDelegateImpl::ShouldChangeCharacters(TextInput&, size_t, size_t, const std::string& replacement)
{
    const std::vector<uint16_t> units = ToUTF16(replacement);
    // The circled digits of the game's texts look like emoji to the test below but are text.
    if (units.size() == 1 && units[0] >= 0x278B && units[0] <= 0x2792)
        return true;
    return !StringContainsEmoji(replacement);
}

void KeyboardDelegateImpl::ShouldHideInput(bool hide)
{
    switch (keyboardType)
    {
    case kDefault:
    case kASCIICapable:
    case kNumbersAndPunctuation:
    case kURL:
    case kEmailAddress:
        _inputHidden = hide;
        break;
    // The number pad, phone pad and name phone pad keep their strip whatever was asked.
    default:
        _inputHidden = false;
        break;
    }
}

// Brings the strip, the input and the return key in line with _inputHidden. It runs after each
// positioning and when the setting changes during an active request.
void KeyboardDelegateImpl::UpdateInputHidden()
{
    if (_shouldHideInputChanged)
    {
        ShouldHideInput(_shouldHideInput);
        _shouldHideInputChanged = false;
    }
    textField.returnKeyType = _inputHidden ? 9 : 0;
    EditHidden() = _inputHidden;
    if (inputView)
        inputView->hidden = _inputHidden;
}

// With the keyboard at {0, 264, 320, 216} and a visible strip at {0, 200, 320, 64}, the result is
// {0, 200, 320, 280}.
TextRect KeyboardDelegateImpl::QueryArea() const
{
    return EditHidden() ? _area : Union(_area, EditFrame());
}

void KeyboardDelegateImpl::KeyboardDidShow(const Notification& notification)
{
    if (notification.userInfo.IsNull() || !inputView)
        return;
    const TextRect r = RectFromInfo(notification.userInfo); // the window is the engine view here
    PositionInput(r, r.x, r.y);
    _active = true;
}

void KeyboardDelegateImpl::KeyboardDidChangeFrame(const Notification& notification)
{
    _active = true;
    const TextRect r = RectFromInfo(notification.userInfo);
    // A top edge at or below the bottom of the view means the keyboard has slid out. In a view 480
    // high, y = 480 hides the strip and y = 264 places it at 200.
    if (r.y >= GetTouchScreenMetrics().viewHeight)
        SystemHideKeyboard();
    else
        PositionInput(r, r.x, r.y);
}

void KeyboardDelegateImpl::SystemHideKeyboard()
{
    // Only a multi-line view that still has focus keeps the request active. This also overrides
    // the true that KeyboardDidChangeFrame sets just before calling here.
    _active = EditIsFirstResponder();
    EditHidden() = true;
    _area = TextRect();
}

// The strip's top edge sits 64 above the keyboard's. For a keyboard 320 wide, the single-line
// field gets 320 - 54 - 100 = 166.
void KeyboardDelegateImpl::PositionInput(const TextRect& keyboard, float x, float y)
{
    if (_multiline)
    {
        const float height = OrvaneDeviceDPI() > 300 ? 75.0f : 100.0f;
        textView.frame = {0, y - 64, keyboard.width, height};
    }
    else
    {
        fieldToolbar.frame = {0, y - 64, keyboard.width, 64};
        // The touch view is replaced in place, so its address stays the one registered in the
        // constructor and dropped in the destructor.
        fieldToolbar.view = TouchView(0, y - 64, keyboard.width, 64);
        // Room for Done and Cancel beside the field.
        textField.frame.width = keyboard.width - 54 - 100;
    }
    _area = {x, y, keyboard.width, keyboard.height};
    // Comes last so that the strip is revealed only once its frame is right.
    UpdateInputHidden();
}

void KeyboardDelegateImpl::StartReorientation()
{
    if (!_active)
        return;
    // HideUI and not Hide: a rotation must not by itself report the request as done.
    HideUI();
    _rotating = true;
}

void KeyboardDelegateImpl::FinishReorientation()
{
    if (!_rotating)
        return;
    ShowUI();
    _rotating = false;
}

// Creates the object on first use. Only Initialize and OrvaneKeyboard_Create come through here;
// the other entry points test _keyboard and do nothing, or return an empty result, without it.
KeyboardDelegateImpl& KeyboardInstance()
{
    if (!_keyboard)
        _keyboard = new KeyboardDelegateImpl();
    return *_keyboard;
}

// An index past the end takes the first entry, so keyboard type 8 becomes type 0. As the index is
// unsigned, a negative value converted to it lands there too.
template<size_t N>
int FromTable(const int (&table)[N], unsigned index)
{
    return index < N ? table[index] : table[0];
}
} // namespace

// Splits the text into composed sequences and stops at the first one that counts as emoji. Empty
// text gives false.
bool StringContainsEmoji(const std::string& utf8)
{
    const std::vector<uint16_t> s = ToUTF16(utf8);
    size_t i = 0;
    while (i < s.size())
    {
        // Each pass takes at least one code point as the base, even a stray combining mark, so the
        // loop always moves on.
        const size_t start = i;
        size_t width = 0;
        CodePointAt(s, i, width);
        i += width;
        // The rest of the composed sequence: marks and selectors, and parts joined by U+200D.
        while (i < s.size())
        {
            const char32_t next = CodePointAt(s, i, width);
            if (Extends(next))
            {
                i += width;
                continue;
            }
            // The joiner takes the next code point with it, whatever that is: U+1F468 U+200D
            // U+1F469 is one sequence of 2 + 1 + 2 = 5 units. A joiner at the very end is just
            // consumed.
            if (next == 0x200D)
            {
                i += width;
                if (i < s.size())
                {
                    CodePointAt(s, i, width);
                    i += width;
                }
                continue;
            }
            break;
        }
        if (SequenceIsEmoji(s, start, i - start))
            return true;
    }
    return false;
}

namespace KeyboardDelegate
{
void Initialize()
{
    if (_keyboard)
    {
        std::fprintf(stderr, "[KeyboardDelegate Initialize] called after creating keyboard\n");
        return;
    }
    KeyboardInstance();
}

bool IsInitialized()
{
    return _keyboard != nullptr;
}

bool IsShown()
{
    return _keyboard && _keyboard->_shown;
}

void StartReorientation()
{
    if (_keyboard)
        _keyboard->StartReorientation();
}

void FinishReorientation()
{
    if (_keyboard)
        _keyboard->FinishReorientation();
}

// Deleting the keyboard first removes its observers before the headless side is reset. The two
// hide flags live outside the object and need clearing by hand.
void ResetForTests()
{
    delete _keyboard;
    _keyboard = nullptr;
    _shouldHideInput = false;
    _shouldHideInputChanged = false;
    HeadlessKeyboard::ResetForTests();
}
} // namespace KeyboardDelegate

// Prepares the request without showing it. It already counts as active, and creating one while
// another is active hides that one first.
void OrvaneKeyboard_Create(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                           const char* text, const char* placeholder)
{
    KeyboardRequest request;
    request.text = text;
    request.placeholder = placeholder;
    request.keyboardType = FromTable(keyboardTypes, keyboardType);
    request.autocorrectionType = FromTable(autocorrectionTypes, autocorrection ? 1 : 0);
    request.keyboardAppearance = FromTable(keyboardAppearances, alert ? 1 : 0);
    request.multiline = multiline;
    request.secure = secure;
    KeyboardInstance().SetKeyboardParams(request);
}

void OrvaneKeyboard_Show()
{
    if (_keyboard)
        _keyboard->Show();
}

void OrvaneKeyboard_Hide()
{
    if (_keyboard)
        _keyboard->Hide();
}

void OrvaneKeyboard_SetText(const char* text)
{
    if (_keyboard)
        _keyboard->SetText(text ? text : "");
}

std::string OrvaneKeyboard_GetText()
{
    return std::string(OrvaneKeyboard_ViewText());
}

// The view points into the keyboard's own string and does not survive a change of that text;
// OrvaneKeyboard_GetText makes a copy to keep.
std::string_view OrvaneKeyboard_ViewText()
{
    return _keyboard ? std::string_view(_keyboard->GetText()) : std::string_view();
}

bool OrvaneKeyboard_IsActive()
{
    return _keyboard && _keyboard->_active;
}

bool OrvaneKeyboard_IsDone()
{
    return _keyboard && _keyboard->_done;
}

bool OrvaneKeyboard_WasCanceled()
{
    return _keyboard && _keyboard->_canceled;
}

// Without an active request the wish is only stored; the next SetKeyboardParams or keyboard
// positioning applies it.
void OrvaneKeyboard_SetInputHidden(bool hidden)
{
    _shouldHideInput = hidden;
    _shouldHideInputChanged = true;
    if (_keyboard && _keyboard->_active)
        _keyboard->UpdateInputHidden();
}

// Reports what was asked for, not what is on screen: with a number pad this can be true while the
// strip shows.
bool OrvaneKeyboard_IsInputHidden()
{
    return _shouldHideInput;
}

// Converts the covered area from view units to screen pixels. With a view 480 high on a screen of
// 960, y = 200 comes out as 400. Each pointer may be null to skip that value.
void OrvaneKeyboard_GetRect(float* x, float* y, float* w, float* h)
{
    const TextRect area = _keyboard ? _keyboard->QueryArea() : TextRect();
    const TouchScreenMetrics metrics = GetTouchScreenMetrics();
    // The left edge is reported as 0 whatever the stored area holds.
    if (x)
        *x = 0;
    if (y)
        *y = area.y * metrics.screenHeight / metrics.viewHeight;
    if (w)
        *w = area.width * metrics.screenWidth / metrics.viewWidth;
    if (h)
        *h = area.height * metrics.screenHeight / metrics.viewHeight;
}

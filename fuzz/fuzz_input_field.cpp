// Text entering an input field from outside: keyboard text (UTF-8, possibly malformed), typed
// UTF-16 units, pasted text and script text, into a field of each content type and line type,
// with caret moves, selections, deletions and limits in between. Whatever arrives, the caret and
// select positions stay within the text, no half of a surrogate pair is left alone, the limit
// holds, and the kinds that validate hold only characters they accept.
// Input: byte 0 the content type, byte 1 the line type and limit, then commands of one byte each
// followed by their data.
#include "FuzzRequire.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Event.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/InputField.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace InputFieldFuzz
{
namespace EngineUI = OrvaneEngine::UI;

using FuzzRequire::Require;

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// allowed: the longest text the field may hold (a limit lowered later keeps what was there).
void Check(const EngineUI::InputField& field, size_t allowed)
{
    const std::u16string& text = field.TextUnits();
    const int length = static_cast<int>(text.size());
    for (int p :
         {field.get_selectionAnchorPosition(), field.get_selectionFocusPosition(), field.caretPositionInternal()})
        Require(p >= 0 && p <= length);
    for (int i = 0; i < length; ++i)
    {
        if (IsHigh(text[i]))
            Require(i + 1 < length && IsLow(text[i + 1]));
        if (IsLow(text[i]))
            Require(i > 0 && IsHigh(text[i - 1]));
    }
    Require(static_cast<size_t>(length) <= allowed);
    switch (field.get_characterValidation())
    {
    case EngineUI::InputField::Integer:
        for (int i = 0; i < length; ++i)
            Require((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u'-' && i == 0));
        break;
    case EngineUI::InputField::Decimal:
    {
        int stops = 0;
        for (int i = 0; i < length; ++i)
        {
            stops += text[i] == u'.';
            Require((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.' || (text[i] == u'-' && i == 0));
        }
        Require(stops <= 1);
        break;
    }
    case EngineUI::InputField::AlphanumericValidation:
        for (char16_t c : text)
            Require((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
        break;
    case EngineUI::InputField::Email:
        Require(std::count(text.begin(), text.end(), u'@') <= 1);
        break;
    default:
        break;
    }
}

uint16_t Take16(const uint8_t*& at, const uint8_t* end)
{
    uint16_t v = 0;
    for (int i = 0; i < 2 && at < end; ++i)
        v = static_cast<uint16_t>(v | (*at++ << (8 * i)));
    return v;
}
} // namespace InputFieldFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace InputFieldFuzz;
    static const bool ready = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterScriptingApiClasses();
        FillCoreScriptingClasses();
        OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(false);
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    MonoClass* klass =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "InputField");
    if (klass == nullptr)
        std::abort();
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(object);
    auto* field = dynamic_cast<EngineUI::InputField*>(object);
    Require(field != nullptr);
    field->set_contentType(static_cast<EngineUI::InputField::ContentType>(data[0] % 10));
    field->set_lineType(static_cast<EngineUI::InputField::LineType>((data[1] & 3) % 3));
    field->set_characterLimit(data[1] >> 2);
    size_t allowed = field->get_characterLimit() > 0 ? field->get_characterLimit() : SIZE_MAX;
    const uint8_t* at = data + 2;
    const uint8_t* end = data + size;
    // A bounded number of commands: each takes at least its own byte.
    for (int step = 0; at < end && step < 512; ++step)
    {
        const uint8_t command = *at++;
        size_t length = 0;
        if (at < end)
        {
            const uint8_t wanted = *at++;
            length = std::min<size_t>(wanted, static_cast<size_t>(end - at));
        }
        const std::string bytes(reinterpret_cast<const char*>(at), length);
        switch (command % 8)
        {
        case 0: // keyboard text, UTF-8 from the platform
            if (IsWellFormedUTF8(bytes))
                field->RebuildFromKeyboardText(UTF8ToUTF16Units(bytes));
            at += length;
            break;
        case 1: // pasted UTF-8
            field->Append(bytes);
            at += length;
            break;
        case 2: // typed UTF-16 units, paired or not
        {
            std::u16string units;
            const uint8_t* stop = at + length;
            while (at < stop)
                units += static_cast<char16_t>(Take16(at, stop));
            field->Append(units);
            break;
        }
        case 3: // one typed unit
            field->Append(static_cast<char16_t>(Take16(at, end)));
            break;
        case 4: // script text
            field->set_text(bytes);
            at += length;
            break;
        case 5: // a key
        {
            OrvaneEngine::Event e;
            e.set_type(OrvaneEngine::EventType::KeyDown);
            e.set_keyCode(Take16(at, end) % 300);
            e.set_modifiers(at < end ? *at++ & 15 : 0);
            field->KeyPressed(e);
            break;
        }
        case 6: // a selection by code
            field->set_selectionAnchorPosition(static_cast<int16_t>(Take16(at, end)));
            field->set_selectionFocusPosition(static_cast<int16_t>(Take16(at, end)));
            break;
        default: // a new limit, shortening nothing already there
            field->set_characterLimit(static_cast<int8_t>(at < end ? *at++ : 0));
            allowed = field->get_characterLimit() > 0
                          ? std::max<size_t>(field->get_characterLimit(), field->TextUnits().size())
                          : SIZE_MAX;
            break;
        }
        Check(*field, allowed);
    }
    mono_gc_collect(0);
    return 0;
}

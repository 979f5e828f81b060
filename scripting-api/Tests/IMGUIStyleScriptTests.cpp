// Contents, insets, styles and skins as scripts see them: the scratch contents, views into a
// style's record, the copy semantics of assignments, and the skin's style cache.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <climits>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace
{
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class GUIStyleScriptTest : public IMGUIScriptTesting::IMGUIScriptTest
{
};

TEST_F(GUIStyleScriptTest, ScratchContentsAreSharedPerKindAndClearedAtTheEndOfOnGUI)
{
    // A scratch content is good only until the next Temp call of its kind. Both calls return the
    // same object, so after the second one `first` reads "two" as well.
    GUIContent* first = GUIContent::Temp(std::string("one"));
    GUIContent* second = GUIContent::Temp(std::string("two"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->get_text(), "two");
    // The form with a tooltip fills the same object as the plain text form, which is why `first`
    // shows the tooltip below. The form with an image has a separate object, and its tooltip stays
    // empty.
    GUIContent::Temp(std::string("tip"), std::string("a tooltip"));
    GUIContent* textImage = GUIContent::Temp(std::string("both"), ObjectRef<Texture>());
    EXPECT_NE(textImage, first);
    EXPECT_EQ(textImage->get_tooltip(), "");
    EXPECT_EQ(first->get_tooltip(), "a tooltip");

    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [] { GUIContent::Temp(std::string("inside"), std::string("tip")); };
    // Runs the probe's OnGUI, which fills the text content once more. When it returns, both
    // scratch objects are empty, including the image one that the probe never touched.
    Send(7);
    EXPECT_FALSE(first->HasText());
    EXPECT_EQ(first->get_tooltip(), "");
    EXPECT_FALSE(textImage->HasText());

    // The list form makes an object for each entry, since a caller needs them all at the same
    // time; a shared one would leave every entry reading "b".
    const std::vector<ScriptRef<GUIContent>> many = GUIContent::Temp(std::vector<std::string>{"a", "b"});
    ASSERT_EQ(many.size(), 2u);
    EXPECT_NE(many[0].Get(), many[1].Get());
    EXPECT_EQ(many[1]->get_text(), "b");
}

TEST_F(GUIStyleScriptTest, ContentHashesAreZeroForEmptyTextAndCopiesNeedASource)
{
    EXPECT_EQ(GUIContent(std::string()).get_hash(), 0);
    EXPECT_EQ(GUIContent(std::nullopt).get_hash(), 0);
    // The hash follows the text and not the object: two separate contents with the same text
    // agree.
    EXPECT_EQ(GUIContent(std::string("OK")).get_hash(), GUIContent(std::string("OK")).get_hash());
    EXPECT_NE(GUIContent(std::string("OK")).get_hash(), GUIContent(std::string("Cancel")).get_hash());
    EXPECT_NE(GUIContent(std::string("OK")).get_hash(), 0);
    GUIContent source(std::string("text"), ObjectRef<Texture>(), std::string("tip"));
    ScriptRef<GUIContent> copy = GUIContent::Copy(&source);
    EXPECT_EQ(copy->get_text(), "text");
    EXPECT_EQ(copy->get_tooltip(), "tip");
    // A prefix test: only the exception's type is checked, not the message after it.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUIContent::Copy(nullptr); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(GUIStyleScriptTest, OffsetsGrowAndShrinkRectanglesAndViewsWriteTheirStyle)
{
    // The order is left, right, top, bottom.
    RectOffset offset(1, 2, 3, 4);
    const Rect grown = offset.Add(Rect(10, 10, 100, 100));
    // Left and top move the corner, and the sums widen the size: x is 10 - 1 = 9, y is 10 - 3 = 7,
    // the width 100 + 1 + 2 = 103 and the height 100 + 3 + 4 = 107. Remove takes the same amounts
    // off again.
    EXPECT_EQ(grown, Rect(9, 7, 103, 107));
    EXPECT_EQ(offset.Remove(grown), Rect(10, 10, 100, 100));
    EXPECT_EQ(offset.get_horizontal(), 3);
    EXPECT_EQ(offset.get_vertical(), 7);
    // A skin may hold any int: the sums wrap as script arithmetic does.
    RectOffset far(INT_MAX, 1, INT_MIN, -1);
    // INT_MAX + 1 wraps round to INT_MIN, and below INT_MIN + -1 wraps to INT_MAX. A plain signed
    // sum would be undefined behaviour in C++.
    EXPECT_EQ(far.get_horizontal(), INT_MIN);
    EXPECT_EQ(far.get_vertical(), INT_MAX);
    // Assigning to `left` goes to the same value that get_left reads. An offset made on its own
    // holds its values itself and is no view.
    offset.left = 9;
    EXPECT_EQ(offset.get_left(), 9);
    EXPECT_FALSE(offset.IsView());

    ScriptRef<GUIStyle> style(new GUIStyle());
    ScriptRef<RectOffset> padding = style->get_padding();
    EXPECT_TRUE(padding->IsView());
    EXPECT_EQ(style->get_padding().Get(), padding.Get()); // cached
    // The view has no values of its own: setting its top changes the style's native record
    // directly.
    padding->set_top(5);
    EXPECT_EQ(style->m_Native.m_Padding.m_Top, 5);
    // After this the style and `offset` are independent. The later set_left(0) does not reach the
    // style, whose left stays 9, and the view fetched earlier shows the copied values, such as
    // bottom 4.
    style->set_padding(&offset); // copies the values in
    offset.set_left(0);
    EXPECT_EQ(padding->get_left(), 9);
    EXPECT_EQ(padding->get_bottom(), 4);
}

TEST_F(GUIStyleScriptTest, ANewStyleHasTheDefaultsAndAssignedStatesAreCopies)
{
    // Counts the font objects that exist now. Taken before and after, it shows whether making a
    // style or a skin creates a font as a side effect.
    const auto fonts = []
    {
        dynamic_array<::Object*> found;
        ::Object::FindObjectsOfType(TextRenderingPrivate::Font::kClassID, found, false);
        return found.size();
    };
    const size_t fontsBefore = fonts();
    ScriptRef<GUIStyle> style(new GUIStyle());
    ScriptRef<GUISkin> skin(new GUISkin());
    EXPECT_EQ(fonts(), fontsBefore) << "a style or skin without a font makes none";
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_TRUE(style->get_richText());
    // All eight states, the "on" ones included, start with opaque black text.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(style->GetState(i)->get_textColor(), Color(0, 0, 0, 1)) << i;

    ScriptRef<GUIStyleState> own(new GUIStyleState());
    EXPECT_FALSE(own->IsView());
    own->set_textColor(Color(0, 1, 0, 1));
    ScriptRef<GUIStyleState> normal = style->get_normal();
    // Assigning a state copies its values into the style's record, so turning `own` red afterwards
    // leaves the style green.
    style->set_normal(own.Get());
    EXPECT_EQ(normal->get_textColor(), Color(0, 1, 0, 1)); // the cached view shows the new values
    own->set_textColor(Color(1, 0, 0, 1));
    EXPECT_EQ(style->get_normal()->get_textColor(), Color(0, 1, 0, 1));
    // Null is refused with an exception before anything is copied, for an assigned state as well
    // as for the source of a copy.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { style->set_hover(nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { GUIStyle::Copy(nullptr); }), "NullReferenceException: GetRef");

    style->set_name("copied");
    style->get_margin()->set_right(7);
    // The copy has a record of its own with the same values. Its margin view is another object, so
    // a change through one style's view does not reach the other.
    ScriptRef<GUIStyle> copy = GUIStyle::Copy(style.Get());
    EXPECT_EQ(copy->get_name(), "copied");
    EXPECT_EQ(copy->get_margin()->get_right(), 7);
    EXPECT_EQ(copy->get_normal()->get_textColor(), Color(0, 1, 0, 1));
    EXPECT_NE(copy->get_margin().Get(), style->get_margin().Get());
}

// Reading a style back from stored data replaces its values below the script side. The cached
// views are then dropped, and the next request makes new ones on the same record.
TEST_F(GUIStyleScriptTest, AfterAReadTheStateViewsAreMadeAfresh)
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    ScriptRef<GUIStyleState> before = style->get_active();
    // Written straight into the record, as a read would do, without passing through a view.
    style->m_Native.m_Active.m_TextColor = ColorRGBAf(0, 0, 1, 1);
    style->InternalOnAfterDeserialize();
    ScriptRef<GUIStyleState> after = style->get_active();
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(after->get_textColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(before->get_textColor(), Color(0, 0, 1, 1)); // the old view still reads the record
    EXPECT_EQ(style->get_active().Get(), after.Get());
    // Releasing the old view must not clear the cache slot, which belongs to the newer view by
    // now. If it did, the next get_active would make a third object.
    before = nullptr; // the old view's going leaves the new one cached
    EXPECT_EQ(style->get_active().Get(), after.Get());
}

// A view reads and writes memory inside its style, so it has to keep the style alive; otherwise a
// script holding only the view would touch a freed record.
TEST_F(GUIStyleScriptTest, ViewsKeepTheirStyleAliveAfterTheScriptDropsIt)
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    ScriptRef<GUIStyleState> hover = style->get_hover();
    ScriptRef<RectOffset> border = style->get_border();
    style->get_hover()->set_textColor(Color(0.25f, 0.5f, 0.75f, 1));
    // Drops the test's own reference to the style; from here on the two views are what keeps it.
    style = nullptr;
    // Under the address sanitizer a freed record would be caught here.
    EXPECT_EQ(hover->get_textColor(), Color(0.25f, 0.5f, 0.75f, 1));
    border->set_left(3);
    EXPECT_EQ(border->get_left(), 3);
    // The views are released one after the other, so the style has to outlast the first and may go
    // with the second.
    hover = nullptr;
    border = nullptr;
}

TEST_F(GUIStyleScriptTest, ScreenSizesAddPaddingAndRoundUpUnlessFixed)
{
    GUIStyle style;
    // The padding adds 1 + 1 to the width and 2 + 2 to the height. For a content of 10.2 by 5 that
    // gives 12.2, rounded up to 13, and 9.
    style.set_padding(ScriptRef<RectOffset>(new RectOffset(1, 1, 2, 2)).Get());
    EXPECT_EQ(style.CalcScreenSize(Vector2(10.2f, 5)), Vector2(13, 9));
    // A fixed height takes the place of the computed one, padding included, while the width is
    // still worked out from the content.
    style.set_fixedHeight(30);
    EXPECT_EQ(style.CalcScreenSize(Vector2(10.2f, 5)), Vector2(13, 30));

    // The height depends on the width only when the text wraps, is shown at all and has no fixed
    // height. Each of the last three rows breaks one of these conditions.
    const struct
    {
        float fixedHeight;
        bool wordWrap;
        ImagePosition image;
        bool dependant;
    } cases[] = {
        {0, true, ImagePosition::ImageLeft, true},
        {0, true, ImagePosition::ImageOnly, false},
        {0, false, ImagePosition::ImageLeft, false},
        {12, true, ImagePosition::TextOnly, false},
    };
    for (const auto& c : cases)
    {
        // A new style for each row, so no setting carries over from the row before.
        GUIStyle s;
        s.set_fixedHeight(c.fixedHeight);
        s.set_wordWrap(c.wordWrap);
        s.set_imagePosition(c.image);
        EXPECT_EQ(s.get_isHeightDependantOnWidth(), c.dependant) << int(c.image);
    }
}

TEST_F(GUIStyleScriptTest, SkinCachesFindBuiltinAndCustomStylesWithoutRegardToCase)
{
    ScriptRef<GUISkin> skin(new GUISkin());
    ScriptRef<GUIStyle> custom(new GUIStyle());
    custom->set_name("Button");
    ScriptRef<GUIStyle> warning(new GUIStyle());
    warning->set_name("warning");
    // The null in the middle shows that an empty slot in the list is skipped and does not stop the
    // styles after it from being found.
    skin->set_customStyles(std::vector<ScriptRef<GUIStyle>>{custom, nullptr, warning});
    // A custom style named like a built-in key wins the lookup; the property keeps its own.
    EXPECT_EQ(skin->FindStyle("button"), custom.Get());
    EXPECT_NE(skin->get_button(), custom.Get());
    EXPECT_EQ(skin->FindStyle("WARNING"), warning.Get());
    EXPECT_EQ(skin->FindStyle("box"), skin->get_box());
    EXPECT_EQ(skin->get_box()->get_name(), "box");
    // Twenty built-in and two custom styles make 21 entries, because the custom "Button" takes
    // over the built-in one's entry and only "warning" adds one.
    EXPECT_EQ(skin->GetEnumerator().size(), 20u + 1u); // "button" is shared

    // A renamed built-in style gets its key back at the next build.
    skin->get_label()->set_name("renamed");
    // Rebuilds the cache, which writes each built-in style's key into its name again. The lookup
    // goes by key, so a script's renaming must not last.
    skin->Apply();
    EXPECT_EQ(skin->get_label()->get_name(), "label");

    CapturedLog log;
    // GetStyle logs the missing name and returns the shared error style, so its caller always has
    // something to draw. FindStyle returns null for an unknown name.
    GUIStyle* missing = skin->GetStyle("nothing");
    EXPECT_EQ(missing, GUISkin::get_error());
    EXPECT_TRUE(log.Contains("nothing"));
    // The error style is made to stand out: it stretches in height, which a new style does not,
    // and its text is red.
    EXPECT_TRUE(missing->get_stretchHeight());
    EXPECT_EQ(missing->get_normal()->get_textColor(), Color(1, 0, 0, 1));

    log.Clear();
    // A list that is absent altogether, unlike an empty one, is reported. The cache is still
    // rebuilt, so the former custom styles are no longer found.
    skin->set_customStyles(std::nullopt);
    EXPECT_TRUE(log.Contains("custom styles"));
    EXPECT_EQ(skin->FindStyle("warning"), nullptr);
    // Once the skin is marked destroyed even a built-in key gives null, so callers cannot draw
    // with its styles.
    skin->MarkDestroyed();
    EXPECT_EQ(skin->FindStyle("box"), nullptr);

    // Without a current skin a style name gives the error style.
    log.Clear();
    EXPECT_EQ(GUIStyle::FromName("box"), GUISkin::get_error());
    EXPECT_FALSE(log.Text().empty());
}

// Every built-in style is found by its key in either case and carries it as its name, and the
// list gives the built-in and custom styles in the order of their names without regard to case
// (a custom style taking a built-in key replaces that entry where it stands).
TEST_F(GUIStyleScriptTest, SkinListsEveryStyleInNameOrderAndFindsEachBuiltinByItsKey)
{
    ScriptRef<GUISkin> skin(new GUISkin());
    const auto custom = [](const char* name)
    {
        ScriptRef<GUIStyle> style(new GUIStyle());
        style->set_name(name);
        return style;
    };
    const ScriptRef<GUIStyle> first = custom("Aardvark"), button = custom("BUTTON"), middle = custom("Middle"),
                              last = custom("zz");
    // Handed over out of order on purpose: if the listing followed the order of insertion, "zz"
    // would come first.
    skin->set_customStyles(std::vector<ScriptRef<GUIStyle>>{last, button, middle, first});

    const struct
    {
        GUISkin::BuiltinStyle which;
        const char* key;
    } builtins[] = {
        {GUISkin::kBox, "box"},
        {GUISkin::kButton, "button"},
        {GUISkin::kToggle, "toggle"},
        {GUISkin::kLabel, "label"},
        {GUISkin::kTextField, "textfield"},
        {GUISkin::kTextArea, "textarea"},
        {GUISkin::kWindow, "window"},
        {GUISkin::kHorizontalSlider, "horizontalslider"},
        {GUISkin::kHorizontalSliderThumb, "horizontalsliderthumb"},
        {GUISkin::kVerticalSlider, "verticalslider"},
        {GUISkin::kVerticalSliderThumb, "verticalsliderthumb"},
        {GUISkin::kHorizontalScrollbar, "horizontalscrollbar"},
        {GUISkin::kHorizontalScrollbarThumb, "horizontalscrollbarthumb"},
        {GUISkin::kHorizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
        {GUISkin::kHorizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
        {GUISkin::kVerticalScrollbar, "verticalscrollbar"},
        {GUISkin::kVerticalScrollbarThumb, "verticalscrollbarthumb"},
        {GUISkin::kVerticalScrollbarUpButton, "verticalscrollbarupbutton"},
        {GUISkin::kVerticalScrollbarDownButton, "verticalscrollbardownbutton"},
        {GUISkin::kScrollView, "scrollview"},
    };
    // Ties the table to the enum, so a built-in style added without a row here fails the test.
    ASSERT_EQ(std::size(builtins), size_t(GUISkin::kBuiltinStyleCount));
    for (const auto& b : builtins)
    {
        GUIStyle* style = skin->GetBuiltin(b.which);
        ASSERT_NE(style, nullptr) << b.key;
        EXPECT_EQ(style->get_name(), b.key);
        // The shift from 'a' to 'A' is right only for the letters a to z, which is all the keys
        // contain; "box" becomes "BOX".
        std::string upper = b.key;
        for (char& c : upper)
            c = char(c - 'a' + 'A');
        // The custom "BUTTON" wins the lookup for that key in either case, while GetBuiltin still
        // returns the skin's own button style.
        const GUIStyle* expected = b.which == GUISkin::kButton ? button.Get() : style;
        EXPECT_EQ(skin->FindStyle(b.key), expected) << b.key;
        EXPECT_EQ(skin->FindStyle(upper), expected) << upper;
    }

    const auto builtin = [&](GUISkin::BuiltinStyle which) { return skin->GetBuiltin(which); };
    // The expected order for 23 entries: twenty built-in keys, one of them taken over by "BUTTON",
    // and three more custom names. An order by character code would put "BUTTON" and "Middle"
    // before "box". A key that begins another comes first, as horizontalslider before
    // horizontalsliderthumb.
    const std::vector<const GUIStyle*> order = {
        first.Get(),
        builtin(GUISkin::kBox),
        button.Get(),
        builtin(GUISkin::kHorizontalScrollbar),
        builtin(GUISkin::kHorizontalScrollbarLeftButton),
        builtin(GUISkin::kHorizontalScrollbarRightButton),
        builtin(GUISkin::kHorizontalScrollbarThumb),
        builtin(GUISkin::kHorizontalSlider),
        builtin(GUISkin::kHorizontalSliderThumb),
        builtin(GUISkin::kLabel),
        middle.Get(),
        builtin(GUISkin::kScrollView),
        builtin(GUISkin::kTextArea),
        builtin(GUISkin::kTextField),
        builtin(GUISkin::kToggle),
        builtin(GUISkin::kVerticalScrollbar),
        builtin(GUISkin::kVerticalScrollbarDownButton),
        builtin(GUISkin::kVerticalScrollbarThumb),
        builtin(GUISkin::kVerticalScrollbarUpButton),
        builtin(GUISkin::kVerticalSlider),
        builtin(GUISkin::kVerticalSliderThumb),
        builtin(GUISkin::kWindow),
        last.Get(),
    };
    // Collected as plain pointers, so the comparison checks that the very same style objects are
    // listed, not styles that look alike.
    std::vector<const GUIStyle*> listed;
    for (const ScriptRef<GUIStyle>& style : skin->GetEnumerator())
        listed.push_back(style.Get());
    EXPECT_EQ(listed, order);
}

TEST_F(GUIStyleScriptTest, SettingsReportThePlatformFlashSpeedForANegativeOne)
{
    // New settings hold a negative speed, which stands for the platform's own; the getter resolves
    // it when asked.
    GUISettings settings;
    EXPECT_EQ(settings.get_cursorFlashSpeed(), GUISettings::kPlatformCursorFlashSpeed);
    // Zero is a value in its own right and is reported as it is; only a negative speed is
    // replaced.
    settings.set_cursorFlashSpeed(0);
    EXPECT_EQ(settings.get_cursorFlashSpeed(), 0.0f);
    EXPECT_EQ(settings.get_cursorColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(settings.get_selectionColor(), Color(0.5f, 0.5f, 1, 1));
}

TEST_F(GUIStyleScriptTest, TheBuiltinSkinAnswersIndexZeroAndIsTheDefault)
{
    GUISkin* skin = GUIUtility::GetBuiltinSkin(0);
    ASSERT_NE(skin, nullptr);
    // Index 0 is the built-in game skin; 1 gives null and not that skin as a substitute.
    EXPECT_EQ(GUIUtility::GetBuiltinSkin(1), nullptr);
    EXPECT_EQ(GUIUtility::GetDefaultSkin(), skin);
    EXPECT_EQ(skin->get_name(), "GameSkin");
    // What the native record holds is what the script side reports, field by field.
    GUIStyle& button = *skin->get_button();
    // A reference to the record and not a copy, so the checks compare what the getters report with
    // what the style holds at that moment.
    const ::GUIStyle& native = button.m_Native;
    EXPECT_EQ(button.get_padding()->get_left(), native.m_Padding.m_Left);
    EXPECT_EQ(button.get_border()->get_top(), native.m_Border.m_Top);
    EXPECT_EQ(button.get_margin()->get_bottom(), native.m_Margin.m_Bottom);
    EXPECT_EQ(button.get_alignment(), native.m_Alignment);
    EXPECT_EQ(button.get_wordWrap(), native.m_WordWrap);
    EXPECT_EQ(button.get_onNormal()->get_textColor().r, native.m_OnNormal.m_TextColor.r);
    EXPECT_EQ(button.get_name(), native.m_Name);
    EXPECT_EQ(button.get_fixedHeight(), native.m_FixedHeight);

    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    GUISkin* seen = nullptr;
    // The skin is read inside OnGUI, where scripts ask for it. No script has set one here, so the
    // built-in skin is in force.
    probe.draw = [&] { seen = GUI::get_skin(); };
    Send(7);
    EXPECT_EQ(seen, skin);
    // After the event the built-in skin is still the current one, so style names can be looked up
    // in it.
    EXPECT_EQ(GUISkin::get_current(), skin);
}
TEST_F(GUIStyleScriptTest, AStoredSkinReadsBackStyleForStyleAndRefusesCountsPastItsData)
{
    // A skin's stored values are its script fields, as the script-field transfer reads them.
    MonoClass* skinClass = mono_orvane_class_for_cpp_type(typeid(GUISkin));
    ASSERT_NE(skinClass, nullptr);
    // The skin is made through the managed runtime, so that it has the class the transfer works
    // with. mono_object_new only allocates; the constructor runs in the separate init call. The
    // cast gives null for an object of another type, which is checked once below.
    const auto newSkin = [skinClass]
    {
        MonoObject* object = mono_object_new(mono_domain_get(), skinClass);
        mono_runtime_object_init(object);
        return ScriptRef<GUISkin>(dynamic_cast<GUISkin*>(object));
    };
    ScriptRef<GUISkin> stored = newSkin();
    ASSERT_NE(stored.Get(), nullptr);
    const auto style = []
    {
        ScriptRef<GUIStyle> made(new GUIStyle());
        return made;
    };
    ScriptRef<GUIStyle> button = style(), label = style(), title = style();
    // Values that differ from the defaults and from each other, so a field that is skipped or read
    // in the wrong order shows up after the round trip.
    button->m_Native.m_Padding = ::RectOffset{1, 2, 3, 4};
    button->m_Native.m_Alignment = 4;
    button->m_Native.m_OnHover.m_TextColor = ColorRGBAf(0.5f, 0.25f, 1, 1);
    label->m_Native.m_WordWrap = true;
    title->m_Native.m_Name = "Title";
    title->m_Native.m_FontSize = 20;
    // Every built-in slot is filled first and the button and label are replaced afterwards; the
    // other way round the loop would overwrite them.
    for (int i = 0; i < GUISkin::kBuiltinStyleCount; ++i)
        stored->SetBuiltin(GUISkin::BuiltinStyle(i), style().Get());
    stored->set_button(button.Get());
    stored->set_label(label.Get());
    stored->get_settings()->set_cursorFlashSpeed(0.5f);
    // Writes the skin's fields into a fresh buffer. The cached writer has to be completed before
    // the buffer is returned, or the last bytes could be missing from it.
    const auto write = [skinClass](GUISkin& skin)
    {
        dynamic_array<uint8_t> out;
        MemoryCacheWriter cacher(out);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        TransferScriptingObject(writer, &skin, skinClass, nullptr);
        cache.CompleteWriting();
        return out;
    };
    // The count of custom styles lies before the settings' 44 bytes (two flags, each padded to
    // four, two colours and the flash speed); written with none first.
    stored->set_customStyles(std::vector<ScriptRef<GUIStyle>>());
    // The 44 bytes are 2 x 4 for the flags, 2 x 16 for the colours and 4 for the speed. With an
    // empty list the count is the 4 bytes right before them. The fields ahead of it do not change
    // afterwards, so the position also holds for the longer list.
    const size_t countAt = write(*stored).size() - 44 - 4;
    // The null takes a place in the stored list too, which is why the count read back below is 2.
    stored->set_customStyles(std::vector<ScriptRef<GUIStyle>>{nullptr, title});
    const dynamic_array<uint8_t> bytes = write(*stored);
    const auto read = [&](const dynamic_array<uint8_t>& from)
    {
        ScriptRef<GUISkin> back = newSkin();
        MemoryCacheReader cacher(from);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, from.size());
        TransferScriptingObject(reader, back.Get(), skinClass, nullptr);
        cache.End();
        // Called by hand, after the transfer, since no engine object loads this skin; the lookups
        // below come after it.
        back->OnEnable();
        return back;
    };
    CapturedLog log;
    ScriptRef<GUISkin> skin = read(bytes);
    GUIStyle& readButton = *skin->get_button();
    // The style read back is a new object, so the checks that follow look at transferred values
    // and not at the original button.
    EXPECT_NE(&readButton, button.Get());
    EXPECT_EQ(readButton.get_padding()->ToString(), "RectOffset (l:1 r:2 t:3 b:4)");
    EXPECT_EQ(readButton.get_alignment(), 4);
    EXPECT_EQ(readButton.get_onHover()->get_textColor(), Color(0.5f, 0.25f, 1, 1));
    EXPECT_TRUE(skin->get_label()->get_wordWrap());
    // Stored as "Title" and found as "title": names read from data take part in the
    // case-insensitive lookup as well.
    ASSERT_NE(skin->FindStyle("title"), nullptr);
    EXPECT_EQ(skin->FindStyle("title")->get_fontSize(), 20);
    EXPECT_EQ(skin->get_settings()->get_cursorFlashSpeed(), 0.5f);
    EXPECT_TRUE(skin->HasEveryPart());

    // The custom styles' count said to be far more than the bytes hold: none are read.
    dynamic_array<uint8_t> lying = bytes;
    int32_t count = 0;
    std::memcpy(&count, lying.data() + countAt, 4);
    // Proves that the computed position really is the count before it is overwritten; a layout
    // change would otherwise corrupt some other field and the test would check the wrong thing.
    ASSERT_EQ(count, 2);
    const int32_t huge = 1 << 28;
    std::memcpy(lying.data() + countAt, &huge, 4);
    // Cuts the data to the count and 4 bytes after it, while the count now claims 268,435,456
    // styles. The reader has to notice this from the bytes left and must not allocate or read on
    // the strength of the count.
    lying.resize_uninitialized(countAt + 8);
    log.Clear();
    ScriptRef<GUISkin> refused = read(lying);
    EXPECT_EQ(refused->FindStyle("title"), nullptr);
    EXPECT_FALSE(log.Text().empty()) << "the refused count is reported";
}
} // namespace
} // namespace OrvaneEngine

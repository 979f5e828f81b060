// The built-in skin as the default resources store it: a scriptable object whose fields the
// script-field transfer reads. Read back it equals the skin made in code, field by field; a
// missing or damaged one falls back to that skin with an error.
// With ORVANE_WRITE_GAME_SKIN set, the first test writes the skin's source entries afresh.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Tests/StoredSkinResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace OrvaneEngine
{
namespace
{
using IMGUIStoredSkinTesting::StoredSkinResources;

// Takes `where` into each failure message, because the same check runs for eight states of twenty
// styles and a bare mismatch would not say which one differs.
void ExpectSameState(const ::GUIStyleState& a, const ::GUIStyleState& b, const std::string& where)
{
    // Backgrounds are compared by instance ID, so two states match when they refer to the same
    // texture object, whatever its pixels.
    EXPECT_EQ(a.m_Background.GetInstanceID(), b.m_Background.GetInstanceID()) << where;
    EXPECT_EQ(a.m_TextColor, b.m_TextColor) << where;
}

void ExpectSameOffset(const ::RectOffset& a, const ::RectOffset& b, const std::string& where)
{
    EXPECT_EQ(a, b) << where;
}

// Compares two native style records field by field. The checks are EXPECTs, so one run reports
// every field that differs. A field added to the record has to be added here too, or a difference
// in it goes unnoticed.
void ExpectSameStyle(const ::GUIStyle& a, const ::GUIStyle& b, const std::string& where)
{
    EXPECT_EQ(a.m_Name, b.m_Name) << where;
    // Both arrays list the states in the same order, and the index ends up in the message: "button
    // state 5" is the button's m_OnHover, since 0 to 3 are the plain states and 4 to 7 the "on"
    // ones.
    const ::GUIStyleState* as[8] = {&a.m_Normal,   &a.m_Hover,   &a.m_Active,   &a.m_Focused,
                                    &a.m_OnNormal, &a.m_OnHover, &a.m_OnActive, &a.m_OnFocused};
    const ::GUIStyleState* bs[8] = {&b.m_Normal,   &b.m_Hover,   &b.m_Active,   &b.m_Focused,
                                    &b.m_OnNormal, &b.m_OnHover, &b.m_OnActive, &b.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        ExpectSameState(*as[i], *bs[i], where + " state " + std::to_string(i));
    ExpectSameOffset(a.m_Border, b.m_Border, where + " border");
    ExpectSameOffset(a.m_Margin, b.m_Margin, where + " margin");
    ExpectSameOffset(a.m_Padding, b.m_Padding, where + " padding");
    ExpectSameOffset(a.m_Overflow, b.m_Overflow, where + " overflow");
    EXPECT_EQ(a.m_Font.GetInstanceID(), b.m_Font.GetInstanceID()) << where;
    EXPECT_EQ(a.m_FontSize, b.m_FontSize) << where;
    EXPECT_EQ(a.m_FontStyle, b.m_FontStyle) << where;
    EXPECT_EQ(a.m_Alignment, b.m_Alignment) << where;
    EXPECT_EQ(a.m_WordWrap, b.m_WordWrap) << where;
    EXPECT_EQ(a.m_RichText, b.m_RichText) << where;
    EXPECT_EQ(a.m_TextClipping, b.m_TextClipping) << where;
    EXPECT_EQ(a.m_ImagePosition, b.m_ImagePosition) << where;
    EXPECT_EQ(a.m_ContentOffset.x, b.m_ContentOffset.x) << where;
    EXPECT_EQ(a.m_ContentOffset.y, b.m_ContentOffset.y) << where;
    EXPECT_EQ(a.m_FixedWidth, b.m_FixedWidth) << where;
    EXPECT_EQ(a.m_FixedHeight, b.m_FixedHeight) << where;
    EXPECT_EQ(a.m_StretchWidth, b.m_StretchWidth) << where;
    EXPECT_EQ(a.m_StretchHeight, b.m_StretchHeight) << where;
}

// Takes the skins as non-const because FindStyle may build their style caches. A failed ASSERT
// leaves only this helper; the calling test goes on with its next line.
void ExpectSameSkin(GUISkin& a, GUISkin& b)
{
    EXPECT_EQ(a.get_name(), b.get_name());
    EXPECT_EQ(a.get_font().GetWrapper(), b.get_font().GetWrapper());
    // Both caches built, so the built-in styles carry their keys.
    a.FindStyle("box");
    b.FindStyle("box");
    // Walks the built-in styles by enum value, so a style added to the enum is compared without a
    // change here. The null checks come first because the native records are reached through the
    // pointers.
    for (int i = 0; i < GUISkin::kBuiltinStyleCount; ++i)
    {
        const auto which = GUISkin::BuiltinStyle(i);
        ASSERT_NE(a.GetBuiltin(which), nullptr) << GUISkin::BuiltinKey(which);
        ASSERT_NE(b.GetBuiltin(which), nullptr) << GUISkin::BuiltinKey(which);
        ExpectSameStyle(a.GetBuiltin(which)->m_Native, b.GetBuiltin(which)->m_Native, GUISkin::BuiltinKey(which));
    }
    // Both optionals must hold a list before the sizes are read through them. For custom styles it
    // is the number of entries that is compared.
    ASSERT_TRUE(a.get_customStyles().has_value());
    ASSERT_TRUE(b.get_customStyles().has_value());
    EXPECT_EQ(a.get_customStyles()->size(), b.get_customStyles()->size());
    const GUISettings& as = *a.get_settings();
    const GUISettings& bs = *b.get_settings();
    EXPECT_EQ(as.get_doubleClickSelectsWord(), bs.get_doubleClickSelectsWord());
    EXPECT_EQ(as.get_tripleClickSelectsLine(), bs.get_tripleClickSelectsLine());
    EXPECT_EQ(as.get_cursorColor(), bs.get_cursorColor());
    // The stored speed is compared, not the reported one: the ordinary getter turns a negative
    // value into the platform's speed, so a stored -1 and a stored platform speed would look alike
    // through it.
    EXPECT_EQ(as.GetStoredCursorFlashSpeed(), bs.GetStoredCursorFlashSpeed());
    EXPECT_EQ(as.get_selectionColor(), bs.get_selectionColor());
}

int TextureID(const char* name)
{
    return GetBuiltinResourceManager().GetResourceInstanceID(kClassTexture2D, name);
}

// The source's skin entries, from the script's through the skin's, replaced by fresh ones.
bool RewriteSourceEntries(const std::string& entries)
{
    const std::string path = IMGUIStoredSkinTesting::DefaultResourcesSourcePath();
    // Read in binary mode, and written the same way below, so that line endings outside the
    // replaced range stay as they are.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first texture entry marks where the skin's entries end. The marker holds the indent and
    // the comma after the number, so an ID such as 110010 does not match. Without this entry the
    // function gives up before it touches the file.
    const size_t textures = text.find("    {\"id\": 11001,");
    if (textures == std::string::npos)
        return false;
    // The script's entry opens the range. If it is absent, or stands only after the textures, the
    // range is empty: `from` equals `textures`, the replaced length is 0, and the new entries are
    // inserted in front of the textures with nothing removed.
    size_t from = text.find("    {\"id\": 12001,");
    if (from == std::string::npos || from > textures)
        from = textures;
    text.replace(from, textures - from, entries);
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // test that reopens the path straight afterwards reads the new text.
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return true;
}

// Holds at most one set of stored resources at a time. A test asks for it through Resources() and
// writes it before it first looks up the skin.
class StoredSkinTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    // The stored resources go first, while what the base fixture set up is still there; the base
    // is torn down after them.
    void TearDown() override
    {
        m_Resources.reset();
        IMGUIScriptTest::TearDown();
    }

    // Made on first use, so resetting m_Resources is enough to get a fresh set from the next call;
    // the fallback test does this for each of its cases.
    StoredSkinResources& Resources()
    {
        if (!m_Resources)
            m_Resources = std::make_unique<StoredSkinResources>();
        return *m_Resources;
    }

    std::unique_ptr<StoredSkinResources> m_Resources;
};

TEST_F(StoredSkinTest, TheStoredSkinReadsBackAsTheSkinMadeInCodeFieldByField)
{
    std::string error;
    // Two empty edits store the entries unaltered. This has to come before GetBuiltinGameSkin,
    // which looks for the skin in these resources.
    ASSERT_TRUE(Resources().Write({}, {}, &error)) << error;
    ScriptRef<GUISkin> code = BuildGameSkinInCode();
    // The entries generated from the code's skin must appear word for word in the source file, so
    // any change to the skin in code fails this test until the entries are written again.
    const std::string entries = StoredSkinResources::SourceEntriesOf(*code);
    // Only the variable's presence counts, not its value: setting it to 0 also rewrites the source
    // file.
    if (std::getenv("ORVANE_WRITE_GAME_SKIN") != nullptr)
    {
        ASSERT_TRUE(RewriteSourceEntries(entries));
    }
    std::ifstream in(IMGUIStoredSkinTesting::DefaultResourcesSourcePath(), std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(source.find(entries), std::string::npos) << "the stored skin is behind the code; write it again";

    // Capturing starts just before the lookup, so the empty log below speaks for the loading of
    // the skin alone. A fallback would have left an error in it.
    CapturedLog log;
    GUISkin* stored = GetBuiltinGameSkin();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(log.Text(), "");
    EXPECT_NE(stored, code.Get());
    // An engine object: the wrapper of the scriptable object the resources loaded.
    const int skinID = GetBuiltinResourceManager().GetResourceInstanceID(kClassMonoBehaviour, kGameSkinResourceName);
    ASSERT_NE(skinID, 0);
    // The ID is what tells the stored skin from the fallback, whose instance ID is 0. Equal fields
    // could not show this, as both skins are meant to look the same.
    EXPECT_EQ(stored->m_InstanceID.load(), skinID);
    auto* native = dynamic_object_cast<::MonoBehaviour>(::Object::IDToPointer(skinID));
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsScriptableObject());
    EXPECT_EQ(GUIUtility::GetBuiltinSkin(0), stored);

    ExpectSameSkin(*stored, *code);
    // Not two empty skins alike: the button's own look and the textures came through.
    EXPECT_EQ(stored->get_button()->m_Native.m_Padding.m_Left, 6);
    EXPECT_EQ(stored->get_button()->m_Native.m_Hover.m_Background.GetInstanceID(),
              TextureID("GameSkin/button hover.png"));
    EXPECT_EQ(stored->get_window()->m_Native.m_OnNormal.m_Background.GetInstanceID(),
              TextureID("GameSkin/window on.png"));
    // Guards the comparison above it: if the name were not found, both sides could be 0 and still
    // agree.
    EXPECT_NE(TextureID("GameSkin/window on.png"), 0);
    EXPECT_EQ(stored->GetBuiltin(GUISkin::kVerticalScrollbar)->m_Native.m_FixedWidth, 15.0f);
}
// The entry of the object with that ID; null for none.
std::string* EntryWithID(std::vector<std::string>& entries, int64_t id)
{
    // The comma belongs to the prefix, so asking for 1200 does not find the entry of 12001.
    const std::string start = "    {\"id\": " + std::to_string(id) + ",";
    // The loop takes references, so the result points into the caller's vector and can be edited
    // in place. It goes stale once entries are added or erased. Searching backwards from position
    // 0 makes rfind a plain prefix test.
    for (std::string& entry : entries)
        if (entry.rfind(start, 0) == 0)
            return &entry;
    return nullptr;
}

// Changes the first occurrence only. When the text is not there the test fails and the string
// stays as it was, so an edit that no longer fits the source format cannot pass unnoticed.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The skin's stored script fields without one style, as a skin stored before that style: its
// declaration and its value (up to the next field's) go.
void LeaveOut(std::vector<std::string>& entries, const std::string& field)
{
    // The skin's entry has to be among the entries here, as the result is dereferenced without a
    // null check.
    std::string& skin = *EntryWithID(entries, 11000);
    // The trailing comma is part of the match, so this works for a field with another declaration
    // after it. Taking the comma along keeps the list well formed.
    Replace(skin, "\n        [\"" + field + "\", \"GUIStyle\"],", "");
    const std::string value = "\n        \"" + field + "\": ";
    const size_t from = skin.find(value);
    ASSERT_NE(from, std::string::npos) << field;
    // The search starts one character on, because the value itself begins with the same newline,
    // indent and quote; from `from` it would find itself and erase nothing. Lines nested inside
    // the value are indented deeper and do not match, so the next hit is the next field.
    const size_t to = skin.find("\n        \"", from + 1);
    ASSERT_NE(to, std::string::npos) << field;
    skin.erase(from, to - from);
}

TEST_F(StoredSkinTest, AMissingOrDamagedStoredSkinFallsBackToTheSkinMadeInCodeWithAnError)
{
    using IMGUIStoredSkinTesting::EditBytes;
    using IMGUIStoredSkinTesting::EditSource;
    // The stored settings (two flags, each padded, the cursor colour, the platform's flash speed,
    // the selection colour) after an empty list of custom styles: the list's count, then them.
    std::vector<uint8_t> settingsAfterEmptyList(4, 0);
    // Appends raw bytes in memory order, which builds the same layout as the stored data: 4 bytes
    // of count, 4 + 4 of flags and 36 of floats, 48 in all.
    const auto put = [&](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        settingsAfterEmptyList.insert(settingsAfterEmptyList.end(), bytes, bytes + size);
    };
    const uint8_t flag[4] = {1, 0, 0, 0};
    // In stored order: four floats of cursor colour, -1 for the flash speed, then four of
    // selection colour.
    const float values[] = {1, 1, 1, 1, -1, 0.5f, 0.5f, 1, 1};
    put(flag, 4);
    put(flag, 4);
    put(values, sizeof(values));

    // Each case damages the skin at one stage, either in the source entries or in the built bytes,
    // and leaves the other edit empty. `message` is a part of the error that tells this kind of
    // damage from the others.
    const struct
    {
        const char* what;
        EditSource source;
        EditBytes bytes;
        const char* message;
    } cases[] = {
        {"no skin in the resources",
         [](std::vector<std::string>& entries)
         { entries.erase(entries.begin() + (EntryWithID(entries, 11000) - entries.data())); },
         {},
         "missing"},
        {"a script that is not a skin's",
         [](std::vector<std::string>& entries)
         { Replace(*EntryWithID(entries, 12001), "\"m_ClassName\": \"GUISkin\"", "\"m_ClassName\": \"GUIContent\""); },
         {},
         "not a skin"},
        {"the button's style left out",
         [](std::vector<std::string>& entries) { LeaveOut(entries, "m_button"); },
         {},
         "damaged"},
        {"the last style left out",
         [](std::vector<std::string>& entries) { LeaveOut(entries, "m_scrollView"); },
         {},
         "damaged"},
        {"a custom-style count past the data",
         {},
         [&](std::vector<uint8_t>& bytes)
         {
             // The count alone is four zero bytes and would match in many places; together with
             // the settings after it the pattern singles out the custom styles' count.
             auto at =
                 std::search(bytes.begin(), bytes.end(), settingsAfterEmptyList.begin(), settingsAfterEmptyList.end());
             ASSERT_NE(at, bytes.end()) << "the stored settings are where the layout puts them";
             // 268,435,456 styles, a positive count far beyond what the data can hold. Only the
             // count's four bytes change, so the length of the data stays right and the count
             // itself is what has to be refused.
             const int32_t huge = 1 << 28;
             std::memcpy(&*at, &huge, 4);
         },
         "damaged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous case's resources are destroyed before the next set is made, so two sets
        // never exist side by side.
        m_Resources.reset();
        std::string error;
        ASSERT_TRUE(Resources().Write(c.source, c.bytes, &error)) << error;
        CapturedLog log;
        GUISkin* skin = GetBuiltinGameSkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("the skin made in code is used instead"), std::string::npos) << log.Text();
        EXPECT_EQ(skin->m_InstanceID.load(), 0) << "not the stored object";
        ScriptRef<GUISkin> code = BuildGameSkinInCode();
        ExpectSameSkin(*skin, *code);
        // Comparing the two skins would also pass if both were empty; a known padding shows that
        // the fallback has its real look.
        EXPECT_EQ(skin->get_button()->m_Native.m_Padding.m_Left, 6);
        // Asked again, the fallback is kept: one error, not one per use.
        log.Clear();
        EXPECT_EQ(GetBuiltinGameSkin(), skin);
        EXPECT_EQ(log.Text(), "");
    }
}
// Writes the skin fuzz target's seeds: the built-in skin's fields as the streamed and the safe
// reads take them (run by hand with --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set
// to the fuzz/corpus folder).
TEST_F(StoredSkinTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    std::string error;
    ASSERT_TRUE(Resources().Write({}, {}, &error)) << error;
    ScriptRef<GUISkin> code = BuildGameSkinInCode();
    // Builds the style cache, which gives the built-in styles their keys as names, so the names
    // are in the seed's bytes.
    code->FindStyle("box");
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    TransferScriptingObject(writer, code.Get(), mono_orvane_class_for_cpp_type(typeid(GUISkin)), nullptr);
    // The bytes are complete only after this call, so the files are written after it.
    cache.CompleteWriting();
    // Both seeds hold the same skin data. The byte in front selects the read: 0 for the streamed
    // one, 2 for the safe one.
    for (const auto& [name, selector] : {std::pair<const char*, uint8_t>{"builtin-skin-streamed", 0},
                                         std::pair<const char*, uint8_t>{"builtin-skin-safe", 2}})
    {
        // The gui_skin folder must already exist in the corpus, as an output stream creates files
        // but no folders.
        std::ofstream out(std::string(corpus) + "/gui_skin/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&selector), 1);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}
TEST_F(StoredSkinTest, APendingRequestGivesTheHiddenDialogTheBuiltinScriptsBehaviour)
{
    std::string error;
    ASSERT_TRUE(Resources().Write({}, {}, &error)) << error;
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Clears whatever request is pending, so that the null dialog on the next line does not depend
    // on which tests ran before.
    manager.ResetForTests();
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr) << "nothing pending";
    // The dialog is made on demand: asking for it gives null until a request is pending.
    manager.RequestUserAuthorization(UserAuthorizationManager::kWebCam, nullptr);
    CapturedLog log;
    ::Orvane::Component* component = manager.GetAuthorizationDialog();
    EXPECT_EQ(log.Text(), "");
    auto* behaviour = dynamic_object_cast<::MonoBehaviour>(component);
    ASSERT_NE(behaviour, nullptr);
    // The behaviour runs the built-in script, which names the engine library's class.
    EXPECT_EQ(behaviour->GetScript().GetInstanceID(),
              GetBuiltinResourceManager().GetResourceInstanceID(kClassMonoScript, "UserAuthorizationDialog"));
    EXPECT_EQ(behaviour->GetClass(), mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine",
                                                          "UserAuthorizationDialog"));
    ::Orvane::GameObject* object = manager.GetDialogGameObjectForTests();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 1);
    EXPECT_STREQ(object->GetName(), "");
    EXPECT_EQ(object->GetComponentCount(), 2) << "a transform and the behaviour";
    // Asked again while pending: the same object, not a second one.
    EXPECT_EQ(manager.GetAuthorizationDialog(), component);
    // An answer of either kind would end the request; here it is a refusal, after which both the
    // behaviour and its hidden object are gone.
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(manager.GetDialogGameObjectForTests(), nullptr);
    manager.ResetForTests();
}

// Looks the icon up by its file name as GUI code would; the empty log shows that the name was
// found without a complaint.
TEST_F(StoredSkinTest, TheWarningIconIsASixteenTexelSquareInTheResources)
{
    std::string error;
    ASSERT_TRUE(Resources().Write({}, {}, &error)) << error;
    CapturedLog log;
    ::Texture2D* icon = FindBuiltinGUITexture("WarningSign.psd");
    EXPECT_EQ(log.Text(), "");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetDataWidth(), 16);
    EXPECT_EQ(icon->GetDataHeight(), 16);
}

} // namespace
} // namespace OrvaneEngine

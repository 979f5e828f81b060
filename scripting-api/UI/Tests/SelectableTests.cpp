// Selectables and buttons: the states the pointer, the selection and the interaction switches
// lead to, how each transition shows them, navigation between controls, and clicks and submits.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/EventSystems/StandaloneInputModule.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/EventTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

namespace UITesting
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::AnimationTriggers;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::ColorBlock;
using OrvaneEngine::UI::Navigation;
using OrvaneEngine::UI::Selectable;
using OrvaneEngine::UI::SpriteState;

// One recorded call of CrossFadeColor, with its arguments in the same order, so a test can compare
// whole sequences of tints as vectors.
struct Tint
{
    Color color;
    float duration = 0.0f;
    bool ignoreTimeScale = false;
    bool useAlpha = false;
    bool operator==(const Tint& other) const
    {
        // Floats are compared exactly. That works because the probe stores the arguments untouched
        // and the tests form the expected values with the same simple arithmetic.
        return color == other.color && duration == other.duration && ignoreTimeScale == other.ignoreTimeScale &&
               useAlpha == other.useAlpha;
    }
};

// Lets gtest print a readable tint when a comparison fails; without it the failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Tint& tint)
{
    return out << "(" << tint.color.r << " " << tint.color.g << " " << tint.color.b << " " << tint.color.a << " over "
               << tint.duration << (tint.ignoreTimeScale ? " unscaled" : "") << (tint.useAlpha ? " alpha" : "") << ")";
}

// An image that records the cross-fades asked of it instead of tweening.
struct TintProbe : OrvaneEngine::UI::Image
{
    using Image::CrossFadeColor;
    // Records and does not call the base, so no tween starts and the image's colour stays put. The
    // using-declaration above keeps the base's other overloads visible, which this override would
    // otherwise hide.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) override
    {
        tints.push_back({target, duration, ignoreTimeScale, useAlpha});
    }
    std::vector<Tint> tints;
};

// A click listener that counts, then runs an optional callback. The callback runs inside the
// button's click handling, so a test can change the button in the middle of a click.
struct ClickCounter
{
    void Click()
    {
        ++clicks;
        if (then)
            then();
    }
    int clicks = 0;
    std::function<void()> then;
};

Tint Faded(const Color& color, float duration = 0.1f)
{
    return {color, duration, true, true};
}

class SelectableTest : public EventHostTest
{
protected:
    void SetUp() override
    {
        EventHostTest::SetUp();
        // Registers the probe as a script class derived from Image, which lets AddScript create it
        // by name. It must happen before the first Control call.
        ManagedClassBuilder(m_TestImage, "Tests", "TintProbe").Parent(ScriptClass("Image")).CppType<TintProbe>();
        defaults = ColorBlock::defaultColorBlock();
    }
    // A control with a recording image as its target graphic; its enable tint is dropped.
    template<class T = Selectable>
    T& Control(const std::string& name, Orvane::GameObject* parent = nullptr)
    {
        // The image is added before the control, because the selectable looks for its target
        // graphic in Awake; in the other order it would find none. Clearing the list afterwards
        // drops the tint shown on enabling, so a test starts with an empty record.
        Orvane::GameObject& go = MakeRect(name, parent);
        AddScript(go, "TintProbe");
        // The script is chosen by T, so that Get<T> at the end finds a component of that type.
        AddScript(go, std::is_same_v<T, Button> ? "Button" : "Selectable");
        Tints(name).clear();
        return Get<T>(name);
    }
    std::vector<Tint>& Tints(const std::string& name) { return Get<TintProbe>(name).tints; }
    std::vector<Tint> TakeTints(const std::string& name)
    {
        // Swaps the record out and leaves it empty, so the next check sees just what happened
        // since this call. Tints, by contrast, gives the live list without clearing it.
        std::vector<Tint> tints;
        tints.swap(Tints(name));
        return tints;
    }
    ScriptRef<ES::PointerEventData>
    Pointer(const std::string& press = "",
            ES::PointerEventData::InputButton button = ES::PointerEventData::InputButton::Left)
    {
        // An empty press name leaves pointerPress unset, which stands for a pointer that merely
        // hovers.
        auto data = Scripting::New<ES::PointerEventData>(ES::EventSystem::get_current());
        data->button = button;
        if (!press.empty())
            data->set_pointerPress(ES::HandleOf(&Object(press)));
        return data;
    }
    static ScriptRef<ES::BaseEventData> Base()
    {
        return Scripting::New<ES::BaseEventData>(ES::EventSystem::get_current());
    }
    // A sprite of the size (in pixels) over a 4 x 4 texture, and a state of three of them.
    ScriptRef<OrvaneEngine::Sprite> Sprite(float size)
    {
        // The texture is made on first use and shared by all later sprites. It is 4 x 4, so sizes
        // from 1 to 4 fit in it.
        if (!m_SpriteTexture.Get())
            m_SpriteTexture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
        return OrvaneEngine::Sprite::Create(m_SpriteTexture.Get(), OrvaneEngine::Rect(0, 0, size, size), Vector2(),
                                            100.0f);
    }
    SpriteState ThreeSprites()
    {
        // Three different sizes give three separate sprites, so a check against one of them cannot
        // pass with another. Size 4 is left for an image's base sprite.
        SpriteState sprites;
        sprites.highlightedSprite = Sprite(1);
        sprites.pressedSprite = Sprite(2);
        sprites.disabledSprite = Sprite(3);
        return sprites;
    }
    // Holds the shared texture for the length of the test, since the sprites are cut from it at
    // different times.
    ScriptRef<OrvaneEngine::Texture2D> m_SpriteTexture;
    // An event system with the standalone module (forced active) over a scripted raycaster.
    ES::EventSystem& StartSystem()
    {
        // The object names "Sys" and "Ray" are fixed: ClickOver and several tests look them up, so
        // this has to run before them. The first input frame and the discarded events keep the
        // start-up out of what a test observes.
        Build("Sys: EventSystem StandaloneInputModule");
        Build("Ray: TestRaycaster");
        Get<ES::StandaloneInputModule>("Sys").set_forceModuleActive(true);
        InputFrame();
        TakeEvents();
        return Get<ES::EventSystem>("Sys");
    }
    void ClickOver(const std::string& name)
    {
        // Sends a click the long way: the raycaster answers with the object, then press and
        // release arrive in two separate input frames at the same position. The module therefore
        // sees a press and a release over one object, which makes a click.
        auto& ray = Get<TestRaycaster>("Ray");
        ray.answers = {Hit(Object(name))};
        input.mouse = Vector2(50.0f, 50.0f);
        input.mouseDown[0] = true;
        InputFrame();
        input.mouseUp[0] = true;
        InputFrame();
    }

    ColorBlock defaults;
};

// ---- Value types ----

TEST_F(SelectableTest, TheDefaultColourBlockAndTheEqualityOfTheValueTypes)
{
    // Formed by the same division as the expected channels need, since the colours are compared
    // exactly: 245/255 is about 0.961 and 200/255 about 0.784.
    const float c245 = 245.0f / 255.0f, c200 = 200.0f / 255.0f;
    EXPECT_EQ(defaults.normalColor, Color(1, 1, 1, 1));
    EXPECT_EQ(defaults.highlightedColor, Color(c245, c245, c245, 1));
    EXPECT_EQ(defaults.pressedColor, Color(c200, c200, c200, 1));
    EXPECT_EQ(defaults.disabledColor, Color(c200, c200, c200, 128.0f / 255.0f));
    EXPECT_EQ(defaults.colorMultiplier, 1.0f);
    EXPECT_EQ(defaults.fadeDuration, 0.1f);

    // A copy must be equal and have the same hash; then one field is changed to show that the fade
    // takes part in the comparison too.
    ColorBlock slower = defaults;
    EXPECT_TRUE(slower == defaults);
    EXPECT_EQ(slower.GetHashCode(), defaults.GetHashCode());
    slower.fadeDuration = 0.2f;
    EXPECT_FALSE(slower.Equals(defaults)) << "only the fade differs";
    EXPECT_TRUE(slower != defaults);

    // A neighbour destroyed since equals a missing one; a live one only itself.
    Selectable& a = Control("A");
    Selectable& b = Control("B");
    // Three values that share the Explicit mode and differ in the left neighbour alone: A, B and
    // none. Any inequality among them comes from that one reference.
    Navigation withA;
    withA.mode = Navigation::Explicit;
    withA.selectOnLeft = &a;
    Navigation withB = withA;
    withB.selectOnLeft = &b;
    Navigation none = withA;
    none.selectOnLeft = nullptr;
    EXPECT_TRUE(withA.Equals(withA));
    EXPECT_FALSE(withA.Equals(withB));
    EXPECT_FALSE(withA.Equals(none));
    EXPECT_FALSE(Navigation::defaultNavigation().Equals(none)) << "the modes differ";
    // withA is not touched here; the object behind its reference goes away, and the comparison
    // then treats that reference as null. The reference a must not be used after this line.
    DestroyObjectHighLevel(&Object("A"));
    EXPECT_TRUE(withA.Equals(none));

    SpriteState sprites;
    EXPECT_TRUE(sprites.Equals(SpriteState()));
    const ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
    sprites.pressedSprite =
        OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 4, 4), Vector2(), 100.0f);
    EXPECT_FALSE(sprites.Equals(SpriteState()));

    AnimationTriggers triggers;
    // A set drops duplicates, so a size of 4 proves that no two states share a trigger name.
    const std::set<std::string> names = {triggers.get_normalTrigger(), triggers.get_highlightedTrigger(),
                                         triggers.get_pressedTrigger(), triggers.get_disabledTrigger()};
    EXPECT_EQ(names.size(), 4u) << "one name per state";
}

// ---- States and the colour tint ----

TEST_F(SelectableTest, ANewControlShowsTheNormalColourInstantlyAndFindsItsGraphic)
{
    // Built by hand because Control throws away the tint shown on enabling, and that tint is what
    // this test checks. The image still has to come before the selectable.
    Orvane::GameObject& go = MakeRect("B");
    AddScript(go, "TintProbe");
    Selectable& control = static_cast<Selectable&>(AddScript(go, "Selectable"));
    EXPECT_EQ(control.get_targetGraphic(), &Get<TintProbe>("B")) << "found in Awake";
    EXPECT_EQ(control.get_image(), &Get<TintProbe>("B"));
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(defaults.normalColor, 0.0f)}));
    EXPECT_EQ(Selectable::get_allSelectables(), (std::vector<Selectable*>{&control}));
}

TEST_F(SelectableTest, PointerAndSelectionEventsLeadThroughTheStates)
{
    // A press can select the control just when there is a current event system, and the steps
    // below depend on that selection.
    StartSystem();
    Selectable& b = Control("B");
    // One event by name, the state it leads to, and the colours shown for it in order. An empty
    // list means that the event must show nothing.
    struct Step
    {
        const char* what;
        Selectable::SelectionState state;
        std::vector<Color> shown;
    };
    const auto run = [&](const char* what)
    {
        // Turns a step's name into one event with fresh data. The string is made so that ==
        // compares text and not pointers; a name that matches no branch sends nothing.
        const std::string step = what;
        if (step == "enter")
        {
            auto data = Pointer();
            b.OnPointerEnter(*data);
        }
        else if (step == "exit held")
        {
            // The data names "B" as the pressed object, as it would while the button is held down
            // and the pointer leaves.
            auto data = Pointer("B");
            b.OnPointerExit(*data);
        }
        else if (step == "down")
        {
            auto data = Pointer("B");
            b.OnPointerDown(*data);
        }
        else if (step == "up outside")
        {
            auto data = Pointer("B");
            b.OnPointerUp(*data);
        }
        else if (step == "right down" || step == "right up")
        {
            // Right-button events carry the same pressed object as the left ones, so the button
            // alone is the reason they are ignored.
            auto data = Pointer("B", ES::PointerEventData::InputButton::Right);
            if (step == "right down")
                b.OnPointerDown(*data);
            else
                b.OnPointerUp(*data);
        }
        else if (step == "deselect")
        {
            b.OnDeselect(*Base());
        }
    };
    // The steps build on one another, so their order matters. After "down" the control is both
    // pressed and selected: a right release leaves it pressed, leaving while held shows
    // highlighted, and the left release outside stays highlighted because of the selection. The
    // colour is asked for again there although the state is unchanged. Deselecting removes the
    // last reason for highlighting.
    const Step steps[] = {
        {"enter", Selectable::Highlighted, {defaults.highlightedColor}},
        // The press selects first, which evaluates once before the press counts.
        {"down", Selectable::Pressed, {defaults.highlightedColor, defaults.pressedColor}},
        {"right up", Selectable::Pressed, {}},
        {"exit held", Selectable::Highlighted, {defaults.highlightedColor}},
        {"up outside", Selectable::Highlighted, {defaults.highlightedColor}}, // the press selected it
        {"right down", Selectable::Highlighted, {}},
        {"deselect", Selectable::Normal, {defaults.normalColor}},
    };
    for (const Step& step : steps)
    {
        run(step.what);
        EXPECT_EQ(b.get_currentSelectionState(), step.state) << step.what;
        std::vector<Tint> expected;
        for (const Color& color : step.shown)
            expected.push_back(Faded(color));
        // Taking the tints also empties the record for the next step, so an unexpected extra tint
        // is reported at the event that caused it.
        EXPECT_EQ(TakeTints("B"), expected) << step.what;
    }
    EXPECT_FALSE(b.get_hasSelection());

    // Without navigation a press does not select, so releasing outside shows the normal colour.
    Navigation off;
    off.mode = Navigation::None;
    b.set_navigation(off);
    // The same press and release as above, without the selection that kept the control
    // highlighted. The pointer is gone and nothing else holds the state, so it ends at normal.
    for (const char* step : {"enter", "down", "exit held", "up outside"})
        run(step);
    EXPECT_EQ(b.get_currentSelectionState(), Selectable::Normal);
    // Just the last tint is compared; the ones on the way there are covered by the table above.
    EXPECT_EQ(TakeTints("B").back(), Faded(defaults.normalColor));
}

TEST_F(SelectableTest, TheMultiplierScalesTheTintAndDisablingFadesToWhiteAtOnce)
{
    Selectable& b = Control("B");
    ColorBlock colors = defaults;
    // Doubling gives (1.0, 0.5, 2.0, 2.0): the multiplier applies to alpha as well, and the result
    // is not clamped to 1.
    colors.normalColor = Color(0.5f, 0.25f, 1.0f, 1.0f);
    colors.colorMultiplier = 2.0f;
    b.set_colors(colors);
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(Color(1.0f, 0.5f, 2.0f, 2.0f))}));
    b.set_colors(colors);
    EXPECT_TRUE(TakeTints("B").empty()) << "an unchanged value shows nothing";

    // Deactivating clears the tint with zero duration and ignores both the colour block and its
    // multiplier: the result is plain white and not the doubled normal colour. It also takes the
    // control out of the list of selectables.
    Object("B").Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(Color(1, 1, 1, 1), 0.0f)})) << "white, not the normal colour";
    EXPECT_TRUE(Selectable::get_allSelectables().empty());
}

TEST_F(SelectableTest, InteractableOffShowsDisabledKeepingTheSelectionAndBackOnClearsIt)
{
    ES::EventSystem& system = StartSystem();
    Selectable& b = Control("B");
    // Selecting puts the control in the highlighted state, whose tint is dropped so that the next
    // check sees the disabled one alone.
    system.SetSelectedGameObject(ES::HandleOf(&Object("B")));
    TakeTints("B");

    // Disabling changes what is shown but not what is stored. The control still counts as selected
    // underneath, so code that reads currentSelectionState cannot use it to find out whether the
    // control is disabled.
    b.set_interactable(false);
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(defaults.disabledColor)}));
    EXPECT_EQ(ES::NativeGameObject(system.get_currentSelectedGameObject()), &Object("B"));
    EXPECT_EQ(b.get_currentSelectionState(), Selectable::Highlighted) << "disabled is shown, not stored";

    // The selection is given up at this point, not when interaction was turned off. More than one
    // tint may be asked for on the way, so the check looks at the last: normal, as nothing
    // highlights the control any more.
    b.set_interactable(true);
    EXPECT_EQ(ES::NativeGameObject(system.get_currentSelectedGameObject()), nullptr);
    EXPECT_EQ(TakeTints("B").back(), Faded(defaults.normalColor));
}

TEST_F(SelectableTest, CanvasGroupsAboveForbidInteractionUpToOneThatIgnoresItsParents)
{
    Build(R"(
Top: CanvasGroup
  Middle: CanvasGroup
    Parent
)");
    // The control sits below "Parent", which has no group of its own, so the walk upwards has to
    // pass an object without one before it reaches Middle and Top.
    Selectable& b = Control("B", &Object("Parent"));
    auto& top = Get<OrvaneEngine::CanvasGroup>("Top");
    auto& middle = Get<OrvaneEngine::CanvasGroup>("Middle");

    // The tint is checked without running a frame: changing a group reaches the controls below it
    // at once.
    top.set_interactable(false);
    EXPECT_FALSE(b.IsInteractable()) << "two levels up";
    EXPECT_EQ(TakeTints("B").back(), Faded(defaults.disabledColor));

    // Top is still off. The control becomes usable because Middle no longer passes on what the
    // groups above it say.
    middle.set_ignoreParentGroups(true);
    EXPECT_TRUE(b.IsInteractable()) << "the walk stops at the middle group";
    EXPECT_EQ(TakeTints("B").back(), Faded(defaults.normalColor));

    // Ignoring the parents does not exempt Middle itself; its own switch still counts for the
    // controls below.
    middle.set_interactable(false);
    EXPECT_FALSE(b.IsInteractable());
}

// ---- The other transitions ----

TEST_F(SelectableTest, SpriteSwapSetsTheOverrideSpriteAndOtherTransitionsTintNothing)
{
    Selectable& b = Control("B");
    auto& image = Get<TintProbe>("B");
    const SpriteState sprites = ThreeSprites();
    // A base sprite different from the three state sprites, so that "no override" can be told from
    // each of them.
    image.set_sprite(Sprite(4).Get());
    b.set_transition(Selectable::SpriteSwap);
    b.set_spriteState(sprites);

    // The script reference is kept in a local so that the event data stays alive while data refers
    // to it through several calls.
    const auto base = Base();
    ES::BaseEventData& data = *base;
    b.OnSelect(data);
    EXPECT_EQ(image.get_overrideSprite(), sprites.highlightedSprite.Get());
    // Disabled wins over the selection that is still in force, so the shown sprite goes from
    // highlighted to disabled. It is turned back on before the deselect, which would otherwise not
    // show the normal look.
    b.set_interactable(false);
    EXPECT_EQ(image.get_overrideSprite(), sprites.disabledSprite.Get());
    b.set_interactable(true);
    b.OnDeselect(data);
    // With no override set, get_overrideSprite returns the image's own sprite, so equality with
    // get_sprite is the test for none.
    EXPECT_EQ(image.get_overrideSprite(), image.get_sprite()) << "the normal state has no override";
    EXPECT_TRUE(TakeTints("B").empty());

    // The object has no animator, so the Animation mode has nothing to drive here. The same select
    // and deselect must leave both the tint record and the override untouched.
    for (int transition : {Selectable::None, Selectable::Animation})
    {
        b.set_transition(transition);
        b.OnSelect(data);
        b.OnDeselect(data);
        EXPECT_TRUE(TakeTints("B").empty()) << transition;
        EXPECT_EQ(image.get_overrideSprite(), image.get_sprite()) << transition;
    }
}

TEST_F(SelectableTest, AStoredSpriteStateBringsBackTheSpritesItsSwapShows)
{
    Selectable& stored = Control("Stored");
    Selectable& loaded = Control("Loaded");
    auto& image = Get<TintProbe>("Loaded");
    const SpriteState sprites = ThreeSprites();
    stored.set_spriteState(sprites);

    MonoClass* klass = ScriptClass("Selectable");
    // One cache serves the write and both reads, and the test releases it at its end.
    MonoScriptCache* cache = new MonoScriptCache(1, klass);
    // Kept outside the two blocks because the same bytes are read twice: once with all sprites
    // alive and once after one of them is destroyed.
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& out = writer.Init(0, BuildTargetSelection::NoTarget());
        out.InitWrite(cacher);
        TransferScriptingObject(writer, &stored, klass, cache);
        // The writer goes through a cache, so the bytes are complete after this call and not
        // before it.
        out.CompleteWriting();
    }
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& in = reader.GetCachedReader();
        in.InitRead(cacher, 0, bytes.size());
        // Reads over a live control, replacing its stored fields with those of the other one. That
        // includes references such as the target graphic, not the sprite state alone.
        TransferScriptingObject(reader, &loaded, klass, cache);
        in.End();
    }
    EXPECT_TRUE(loaded.get_spriteState().Equals(sprites));

    // The loaded control swaps to the stored sprites, so a dialog built from data shows them (its
    // target graphic came from the stored control too: it is pointed back at its own image).
    loaded.set_targetGraphic(&image);
    // Set after the read, because loading would put the stored control's transition in its place.
    loaded.set_transition(Selectable::SpriteSwap);
    const auto base = Base();
    loaded.OnSelect(*base);
    EXPECT_EQ(image.get_overrideSprite(), sprites.highlightedSprite.Get());
    loaded.set_interactable(false);
    EXPECT_EQ(image.get_overrideSprite(), sprites.disabledSprite.Get());

    // A sprite destroyed before loading reads back as none.
    DestroySingleObject(&sprites.pressedSprite->NativeRef());
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& in = reader.GetCachedReader();
        in.InitRead(cacher, 0, bytes.size());
        TransferScriptingObject(reader, &loaded, klass, cache);
        in.End();
    }
    EXPECT_TRUE(OrvaneEngine::UI::SameEngineObject(loaded.get_spriteState().pressedSprite.Get(), nullptr));
    // The lost sprite affects its own field alone; the highlighted one still resolves to the same
    // object.
    EXPECT_EQ(loaded.get_spriteState().highlightedSprite.Get(), sprites.highlightedSprite.Get());
    cache->Release();
}

// ---- Navigation ----

class SelectableNavigationTest : public SelectableTest
{
protected:
    Selectable& At(const std::string& name, float x, float y)
    {
        // Each call creates and enables its control straight away, so the order of the calls in a
        // test is the order of enabling. The tie check depends on it.
        Selectable& s = Control(name);
        Rect(name).set_anchoredPosition(Vector2(x, y));
        return s;
    }
};

TEST_F(SelectableNavigationTest, TheAutomaticSearchPicksTheNearestAheadAndTheFirstEnabledOnATie)
{
    Selectable& origin = At("Origin", 0, 0);
    // Near lies 40 units off the axis and is still chosen over Far, which is straight ahead at
    // twice the distance.
    Selectable& near = At("Near", 300, 40);
    At("Far", 600, 0);
    At("Beside", 50, 300); // level with the right edge: not ahead
    At("Behind", -300, 0);
    EXPECT_EQ(origin.FindSelectableOnRight(), &near);
    // Behind is the one control placed to the left, and no control has been placed below the
    // origin yet, so the search downwards has no candidate.
    EXPECT_EQ(origin.FindSelectableOnLeft(), &Get<Selectable>("Behind"));
    EXPECT_EQ(origin.FindSelectableOnDown(), nullptr) << "nothing below";

    // Candidates that cannot be navigated to are skipped.
    near.set_interactable(false);
    EXPECT_EQ(origin.FindSelectableOnRight(), &Get<Selectable>("Far"));
    Navigation off;
    off.mode = Navigation::None;
    // Navigation mode None works in both directions: such a control is not offered as a target
    // either. With Near and Far out, Beside alone remains on that side, and it does not count as
    // ahead.
    Get<Selectable>("Far").set_navigation(off);
    EXPECT_EQ(origin.FindSelectableOnRight(), nullptr);

    // Same distance straight ahead either side of the ray: the one enabled first wins.
    Selectable& tieA = At("TieA", 100, -300);
    At("TieB", -100, -300);
    EXPECT_EQ(origin.FindSelectableOnDown(), &tieA);
}

TEST_F(SelectableNavigationTest, ModesLimitTheDirectionsAndExplicitNeighboursAreReturnedAsStored)
{
    Selectable& origin = At("Origin", 0, 0);
    Selectable& right = At("Right", 200, 0);
    At("Up", 0, 200);
    Navigation navigation;
    // A mode switches off the search across its axis: with Horizontal the control above is not
    // found even though it is there, and Vertical turns this around.
    navigation.mode = Navigation::Horizontal;
    origin.set_navigation(navigation);
    EXPECT_EQ(origin.FindSelectableOnRight(), &right);
    EXPECT_EQ(origin.FindSelectableOnUp(), nullptr);
    navigation.mode = Navigation::Vertical;
    origin.set_navigation(navigation);
    EXPECT_EQ(origin.FindSelectableOnRight(), nullptr);
    EXPECT_EQ(origin.FindSelectableOnUp(), &Get<Selectable>("Up"));

    navigation.mode = Navigation::Explicit;
    // Explicit mode does no search at all. The stored control is returned for the left although it
    // lies at x = 200 on the right, and a direction without a stored neighbour gives null.
    navigation.selectOnLeft = &right; // not where it lies
    right.set_interactable(false);
    origin.set_navigation(navigation);
    EXPECT_EQ(origin.FindSelectableOnLeft(), &right) << "even when not interactable";
    EXPECT_EQ(origin.FindSelectableOnRight(), nullptr) << "the stored null";
}

TEST_F(SelectableNavigationTest, NonFinitePositionsAreNeverChosenAndLeaveTheFiniteSearchAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Selectable& origin = At("Origin", 0, 0);
    // Placed at the origin for now; the loop moves it through the non-finite positions while
    // Origin and Good stay where they are.
    At("Bad", 0, 0);
    Selectable& good = At("Good", 400, 0);
    // Covers a NaN in either axis, in both, and infinities of either sign. Comparisons with NaN
    // are false, so a search that merely keeps the better score could go wrong depending on which
    // control it meets first.
    const Vector2 bad[] = {{nan, 0.0f}, {0.0f, nan}, {inf, 0.0f}, {-inf, inf}, {nan, nan}};
    for (const Vector2& position : bad)
    {
        // Adds the position to any failure message in the loop, as the checks themselves read the
        // same for all five.
        SCOPED_TRACE(testing::Message() << position.x << "," << position.y);
        Rect("Bad").set_anchoredPosition(position);
        EXPECT_EQ(origin.FindSelectableOnRight(), &good);
        // Bad is the sole candidate that could be taken as lying to the left, so null means that
        // it was refused and not outscored.
        EXPECT_EQ(origin.FindSelectableOnLeft(), nullptr);
        // Searching from the bad one finds nothing rather than an arbitrary control.
        EXPECT_EQ(Get<Selectable>("Bad").FindSelectableOnRight(), nullptr);
    }
}

TEST_F(SelectableNavigationTest, AMoveFromTheInputModuleSelectsTheNeighbour)
{
    ES::EventSystem& system = StartSystem();
    At("Origin", 0, 0);
    At("Right", 200, 0);
    system.SetSelectedGameObject(ES::HandleOf(&Object("Origin")));
    // The axis at 1 gives the direction, right, and the button-down marks the move as new. The
    // module turns them into one move event for the selected object, so Origin must be selected
    // first.
    input.axes["Horizontal"] = 1.0f;
    input.buttonsDown.insert("Horizontal");
    InputFrame();
    EXPECT_EQ(ES::NativeGameObject(system.get_currentSelectedGameObject()), &Object("Right"));
    // Both controls have to hear of the change: one is told that it is selected and the other that
    // it is deselected.
    EXPECT_TRUE(Get<Selectable>("Right").get_hasSelection());
    EXPECT_FALSE(Get<Selectable>("Origin").get_hasSelection());
}

// ---- Buttons ----

class ButtonTest : public SelectableTest
{
protected:
    Button& MakeButton(const std::string& name)
    {
        // The listener is bound to the fixture's counter by address, so all buttons made in a test
        // add to the same count.
        Button& button = Control<Button>(name);
        button.get_onClick()->AddListener(OrvaneAction<>::Bind<&ClickCounter::Click>(&counter));
        return button;
    }
    // Calls the handler directly, so a submit needs neither an input module nor a selected object.
    void Submit(Button& button) { button.OnSubmit(*Base()); }
    ClickCounter counter;
};

TEST_F(ButtonTest, APressAndReleaseOverTheButtonClicksOnceAndARightClickNever)
{
    // ClickOver uses the raycaster this call creates.
    StartSystem();
    Button& button = MakeButton("B");
    ClickOver("B");
    EXPECT_EQ(counter.clicks, 1);

    // Handed straight to the button, so the button's own check of the mouse button is what is
    // tested, not the module's routing.
    auto right = Pointer("", ES::PointerEventData::InputButton::Right);
    button.OnPointerClick(*right);
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(ButtonTest, ASubmitClicksAndFlashesThePressedLookForOneFadeEvenWithTimeStopped)
{
    Button& button = MakeButton("B");
    // With the scale at 0 the scaled clock stands still, and a flash timed by it would never end.
    m_Time->SetTimeScale(0.0f);
    Frame();
    // The fade counts the engine's unscaled deltas from the submit's own frame on, whose delta
    // began at the frame before it.
    const double before = m_Time->GetUnscaledTime();
    Frame();
    // The listener runs and the pressed tint is asked for inside this call, before another frame.
    Submit(button);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(defaults.pressedColor)}));
    // Unscaled time is the real clock, which the test's frames move by their fixed step: frames
    // until the flash ends, bounded.
    for (int i = 0; i < 400 && Tints("B").empty(); ++i)
        Frame();
    const double waited = m_Time->GetUnscaledTime() - before;
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(defaults.normalColor)}));
    // The small tolerance allows for rounding in the summed frame steps.
    EXPECT_GE(waited, 0.1 - 1e-4) << "one fade of unscaled time, with the scaled clock stopped";
    Frame();
    EXPECT_TRUE(TakeTints("B").empty()) << "the flash ended";

    // With no fade there is nothing to wait for, so both tints are recorded before OnSubmit
    // returns. The tint caused by the new colours is dropped first so that it does not mix with
    // them.
    ColorBlock instant = defaults;
    instant.fadeDuration = 0.0f;
    button.set_colors(instant);
    TakeTints("B");
    Submit(button);
    EXPECT_EQ(TakeTints("B"),
              (std::vector<Tint>{Faded(defaults.pressedColor, 0.0f), Faded(defaults.normalColor, 0.0f)}))
        << "back at the first step, without a frame";
}

TEST_F(ButtonTest, ANonInteractableOrInactiveButtonNeitherClicksNorFlashes)
{
    StartSystem();
    Button& button = MakeButton("B");
    button.set_interactable(false);
    // Drops the disabled look, which is a correct answer to the line before and not part of this
    // check.
    TakeTints("B");
    ClickOver("B");
    Submit(button);
    EXPECT_EQ(counter.clicks, 0);
    // Other tints may appear while the pointer passes over the control; what must not appear is
    // the pressed colour.
    for (const Tint& tint : TakeTints("B"))
        EXPECT_NE(tint.color, defaults.pressedColor);

    // Interaction is restored so that being inactive is the one reason left for the button to
    // refuse.
    button.set_interactable(true);
    Get<TestRaycaster>("Ray").answers.clear();
    Object("B").Deactivate(Orvane::kNormalDeactivate);
    // Deactivating asks for white once; without this the final check for an empty record would
    // fail.
    TakeTints("B");
    Submit(button);
    auto left = Pointer();
    button.OnPointerClick(*left);
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_TRUE(TakeTints("B").empty());
}

TEST_F(ButtonTest, AListenerThatDisablesTheButtonRunsBeforeThePressedLookWhichThenNeverShows)
{
    Button& button = MakeButton("B");
    // The button is disabled from inside its own click, between the listener call and the pressed
    // look. That order is what the test fixes: the count reaches 1, and the look is then skipped
    // as the button is no longer active.
    counter.then = [&] { OrvaneEngine::BehaviourRef(&button).set_enabled(false); };
    Submit(button);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(TakeTints("B"), (std::vector<Tint>{Faded(Color(1, 1, 1, 1), 0.0f)})) << "only the disable's clear";
    // Gives a flash started by mistake time to take a step and leave a tint in the record.
    Frames(2);
    EXPECT_TRUE(TakeTints("B").empty()) << "no flash was started";
}
} // namespace
} // namespace UITesting

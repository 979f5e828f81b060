/*
 * Builds ready-made controls by creating their objects first and then adding graphics, behaviours
 * and rectangle values to them. A composite factory starts from CreateUIElementRoot, hangs
 * children under it with CreateUIObject and draws through AddGraphic or AddImage. The behaviour is
 * then handed the rectangles and graphics it drives, so those must exist before the wiring lines
 * run. Nothing is kept between calls: the constants are fixed and the sprites arrive by value in
 * Resources. The dropdown and the scroll view reuse CreateScrollbar and re-parent its result, so a
 * change to the scrollbar's size or layout shows up in both of them.
 */
#include "scripting-api/UI/DefaultControls.h"

#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Dropdown.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Mask.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

namespace OrvaneEngine::UI
{
namespace
{
// Root sizes, width then height. The fixed margins in the factories below are chosen against them:
// the slider's inner areas take 20 off a width of 160, so a root only 20 wide would leave them no
// length at all.
const Vector2 kThickElementSize(160.0f, 30.0f);
const Vector2 kThinElementSize(160.0f, 20.0f);
const Vector2 kImageElementSize(100.0f, 100.0f);
const Color kDefaultSelectableColor(1.0f, 1.0f, 1.0f, 1.0f);
// White like the colour above but with alpha 0.392, so the backgrounds of the panel and the scroll
// view let what lies behind them show through.
const Color kPanelColor(1.0f, 1.0f, 1.0f, 0.392f);
// The byte value 50 scaled to the 0 to 1 range, about 0.196 per channel, at full alpha.
// CreateInputField derives its fainter placeholder colour from it.
const Color kTextColor(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);

// Names shared where the controls' objects coincide.
constexpr const char* kTextName = "Text";
constexpr const char* kBackgroundName = "Background";
constexpr const char* kHandleName = "Handle";
constexpr const char* kLabelName = "Label";
constexpr const char* kViewportName = "Viewport";
constexpr const char* kContentName = "Content";

// Views the object's transform as a rectangle, so it is meant for objects that were given a
// RectTransform when made, as CreateUIElementRoot and CreateUIObject both do.
RectTransformRef RectOf(const GameObjectRef& go)
{
    return RectTransformRef::From(go.get_transform());
}

GameObjectRef CreateUIElementRoot(const std::string& name, Vector2 size)
{
    const GameObjectRef root = GameObjectRef::New(name);
    RectTransformRef::From(root.AddComponent("RectTransform")).set_sizeDelta(size);
    return root;
}

// Depth-first walk: the object itself, then each child with its whole subtree. An object without
// children ends the recursion, and the depth of the calls equals the depth of the hierarchy.
void SetLayerRecursively(const GameObjectRef& go, int layer)
{
    go.set_layer(layer);
    const TransformRef t(go.get_transform());
    for (int i = 0; i < t.get_childCount(); ++i)
        SetLayerRecursively(t.GetChild(i).get_gameObject(), layer);
}

// Puts the child under the parent and gives its whole subtree the parent's layer. The subtree
// matters for the scrollbars, which arrive here already holding a sliding area and a handle.
void SetParentAndAlign(const GameObjectRef& child, const GameObjectRef& parent)
{
    // Without a parent the child stays a root and keeps its own layer.
    if (!parent)
        return;
    // The false keeps the local values rather than the world position, so anchors, offsets and
    // scale are read relative to the new parent.
    TransformRef(child.get_transform()).SetParent(TransformRef(parent.get_transform()), false);
    SetLayerRecursively(child, parent.get_layer());
}

// Child counterpart of CreateUIElementRoot. The rectangle is added before parenting, so the object
// joins the hierarchy with a RectTransform, and its size is left for the calling factory to set.
GameObjectRef CreateUIObject(const std::string& name, const GameObjectRef& parent)
{
    const GameObjectRef go = GameObjectRef::New(name);
    go.AddComponent("RectTransform");
    SetParentAndAlign(go, parent);
    return go;
}

// A graphic draws through the canvas renderer beside it, which nothing adds by itself.
template<class G>
G& AddGraphic(const GameObjectRef& go)
{
    // Looked up first, so an object that already has a renderer does not get a second one.
    if (!go.GetComponent<CanvasRenderer>().GetWrapper())
        go.AddComponent<CanvasRenderer>();
    // Handed out as a reference: callers configure the component through it and pass its address
    // on to behaviours, as the slider does with its handle image.
    return *go.template AddComponent<G>().GetWrapper();
}

// Changes the colour alone; alignment, font style and content stay with each factory. The input
// field's placeholder does not come through here but copies the colour from its neighbour.
void SetDefaultTextValues(Text& text)
{
    text.set_color(kTextColor);
}

void SetDefaultColorTransitionValues(Selectable& selectable)
{
    // The block is edited as a local copy, so nothing takes effect until set_colors writes it
    // back. Starting from the current block keeps the entries not named here, such as the normal
    // colour.
    ColorBlock colors = selectable.get_colors();
    colors.highlightedColor = Color(0.882f, 0.882f, 0.882f, 1.0f);
    colors.pressedColor = Color(0.698f, 0.698f, 0.698f, 1.0f);
    colors.disabledColor = Color(0.521f, 0.521f, 0.521f, 1.0f);
    selectable.set_colors(colors);
}

// The type goes straight to Image::set_type as a number: callers pass kSliced for the sprites that
// are stretched, and the slider passes 0 for its knob. The sprite may be null.
Image& AddImage(const GameObjectRef& go, Sprite* sprite, int type, const Color& color)
{
    Image& image = AddGraphic<Image>(go);
    image.set_sprite(sprite);
    image.set_type(type);
    image.set_color(color);
    return image;
}

// With the anchors on opposite corners of the parent, sizeDelta is the difference from the
// parent's size, so zero makes the two match. The anchored position is not touched: a rectangle
// moved earlier would stay shifted by that amount.
void Fill(const RectTransformRef& rect)
{
    rect.set_anchorMin(Vector2(0.0f, 0.0f));
    rect.set_anchorMax(Vector2(1.0f, 1.0f));
    rect.set_sizeDelta(Vector2(0.0f, 0.0f));
}

// Sliced images keep their sprite's borders at a fixed thickness while the middle stretches, which
// lets one sprite serve rectangles of different sizes.
constexpr int kSliced = 1;
} // namespace

GameObjectRef DefaultControls::CreatePanel(Resources resources)
{
    // This size does not last. Fill sets sizeDelta to zero, so the panel takes its extent from
    // whatever parent it is later put under.
    const GameObjectRef panel = CreateUIElementRoot("Panel", kThickElementSize);
    const RectTransformRef rect = RectOf(panel);
    Fill(rect);
    rect.set_anchoredPosition(Vector2(0.0f, 0.0f));
    AddImage(panel, resources.backgroundSprite, kSliced, kPanelColor);
    return panel;
}

GameObjectRef DefaultControls::CreateButton(Resources resources)
{
    const GameObjectRef button = CreateUIElementRoot("Button", kThickElementSize);
    // Made with its rectangle at once: adding the text does not give a plain object one here.
    const GameObjectRef label = CreateUIObject(kTextName, button);
    AddImage(button, resources.controlSprite, kSliced, kDefaultSelectableColor);
    SetDefaultColorTransitionValues(*button.AddComponent<Button>().GetWrapper());
    Text& text = AddGraphic<Text>(label);
    // The caption is taken from the object's name, so a new button reads "Button". It is set once:
    // renaming the object later does not change the text.
    text.set_text(button.get_name());
    text.set_alignment(TextAnchor::MiddleCenter);
    SetDefaultTextValues(text);
    // The label covers the whole button, so the centred alignment above centres the caption in the
    // button at whatever size it has.
    Fill(RectOf(label));
    return button;
}

GameObjectRef DefaultControls::CreateText(Resources)
{
    // The resources go unread here, as in the two image factories below, because a plain text uses
    // none of these sprites.
    const GameObjectRef go = CreateUIElementRoot(kTextName, kThickElementSize);
    Text& text = AddGraphic<Text>(go);
    text.set_text("New Text");
    SetDefaultTextValues(text);
    return go;
}

GameObjectRef DefaultControls::CreateImage(Resources)
{
    // Leaves sprite, type and colour as the component starts with them; the caller is expected to
    // assign the picture.
    const GameObjectRef go = CreateUIElementRoot("Image", kImageElementSize);
    AddGraphic<Image>(go);
    return go;
}

GameObjectRef DefaultControls::CreateRawImage(Resources)
{
    const GameObjectRef go = CreateUIElementRoot("RawImage", kImageElementSize);
    AddGraphic<RawImage>(go);
    return go;
}

GameObjectRef DefaultControls::CreateSlider(Resources resources)
{
    const GameObjectRef root = CreateUIElementRoot("Slider", kThinElementSize);
    // Later siblings draw over earlier ones, so the order of creation is also the drawing order:
    // background, then fill, then handle on top.
    const GameObjectRef background = CreateUIObject(kBackgroundName, root);
    const GameObjectRef fillArea = CreateUIObject("Fill Area", root);
    const GameObjectRef fill = CreateUIObject("Fill", fillArea);
    const GameObjectRef handleArea = CreateUIObject("Handle Slide Area", root);
    const GameObjectRef handle = CreateUIObject(kHandleName, handleArea);

    AddImage(background, resources.backgroundSprite, kSliced, kDefaultSelectableColor);
    const RectTransformRef backgroundRect = RectOf(background);
    // The bar takes the middle half of the height: on a 20 high slider it runs from 5 to 15, while
    // the handle may stand out above and below it.
    backgroundRect.set_anchorMin(Vector2(0.0f, 0.25f));
    backgroundRect.set_anchorMax(Vector2(1.0f, 0.75f));
    backgroundRect.set_sizeDelta(Vector2(0.0f, 0.0f));

    const RectTransformRef fillAreaRect = RectOf(fillArea);
    fillAreaRect.set_anchorMin(Vector2(0.0f, 0.25f));
    fillAreaRect.set_anchorMax(Vector2(1.0f, 0.75f));
    // The area is 160 - 20 = 140 wide and its centre is moved 5 left, so it spans 5 to 145. The
    // fill's extra width of 10 below adds 5 at either end, which lets a full bar reach from 0 to
    // 150 and end beneath the handle.
    fillAreaRect.set_anchoredPosition(Vector2(-5.0f, 0.0f));
    fillAreaRect.set_sizeDelta(Vector2(-20.0f, 0.0f));

    AddImage(fill, resources.controlSprite, kSliced, kDefaultSelectableColor);
    RectOf(fill).set_sizeDelta(Vector2(10.0f, 0.0f));

    const RectTransformRef handleAreaRect = RectOf(handleArea);
    // Here the 140 wide area stays centred and spans 10 to 150. The handle is 20 wide, so at
    // either end its outer edge meets the slider's edge, at 0 or at 160.
    handleAreaRect.set_sizeDelta(Vector2(-20.0f, 0.0f));
    handleAreaRect.set_anchorMin(Vector2(0.0f, 0.0f));
    handleAreaRect.set_anchorMax(Vector2(1.0f, 1.0f));

    Image& handleImage = AddImage(handle, resources.knobSprite, 0, kDefaultSelectableColor);
    RectOf(handle).set_sizeDelta(Vector2(20.0f, 0.0f));

    Slider& slider = *root.AddComponent<Slider>().GetWrapper();
    // The slider is given the inner fill and handle, not the areas around them: the areas fix the
    // range of travel. The handle's image is the target graphic, so the state colours tint the
    // handle and not the bar.
    slider.set_fillRect(RectOf(fill));
    slider.set_handleRect(RectOf(handle));
    slider.set_targetGraphic(&handleImage);
    slider.set_direction(Slider::LeftToRight);
    SetDefaultColorTransitionValues(slider);
    return root;
}

GameObjectRef DefaultControls::CreateScrollbar(Resources resources)
{
    const GameObjectRef root = CreateUIElementRoot("Scrollbar", kThinElementSize);
    const GameObjectRef slidingArea = CreateUIObject("Sliding Area", root);
    const GameObjectRef handle = CreateUIObject(kHandleName, slidingArea);
    // The track is drawn by the root itself, so there is no separate background object as in the
    // slider.
    AddImage(root, resources.backgroundSprite, kSliced, kDefaultSelectableColor);
    Image& handleImage = AddImage(handle, resources.controlSprite, kSliced, kDefaultSelectableColor);

    const RectTransformRef areaRect = RectOf(slidingArea);
    // The area loses 20 on both axes, so a 160 by 20 bar leaves 140 by 0. The handle adds 20 by 20
    // to the span its anchors cover, which brings it back to the full height of the bar and lets
    // it touch both ends.
    areaRect.set_sizeDelta(Vector2(-20.0f, -20.0f));
    areaRect.set_anchorMin(Vector2(0.0f, 0.0f));
    areaRect.set_anchorMax(Vector2(1.0f, 1.0f));
    RectOf(handle).set_sizeDelta(Vector2(20.0f, 20.0f));

    Scrollbar& scrollbar = *root.AddComponent<Scrollbar>().GetWrapper();
    scrollbar.set_handleRect(RectOf(handle));
    scrollbar.set_targetGraphic(&handleImage);
    SetDefaultColorTransitionValues(scrollbar);
    return root;
}

GameObjectRef DefaultControls::CreateToggle(Resources resources)
{
    // The checkmark hangs under the background box, so moving the box moves both, while the label
    // is a sibling that stretches by itself.
    const GameObjectRef root = CreateUIElementRoot("Toggle", kThinElementSize);
    const GameObjectRef background = CreateUIObject(kBackgroundName, root);
    const GameObjectRef checkmark = CreateUIObject("Checkmark", background);
    const GameObjectRef label = CreateUIObject(kLabelName, root);

    Toggle& toggle = *root.AddComponent<Toggle>().GetWrapper();
    toggle.set_isOn(true);
    Image& backgroundImage = AddImage(background, resources.controlSprite, kSliced, kDefaultSelectableColor);
    Image& checkmarkImage = AddGraphic<Image>(checkmark);
    checkmarkImage.set_sprite(resources.checkmarkSprite);
    Text& text = AddGraphic<Text>(label);
    // Shows the object's name, "Toggle", copied once at creation.
    text.set_text(root.get_name());
    SetDefaultTextValues(text);
    // The two graphics have different parts: the checkmark shows the on state, and the background
    // box takes the colours for highlight, press and disabling.
    toggle.set_graphic(&checkmarkImage);
    toggle.set_targetGraphic(&backgroundImage);
    SetDefaultColorTransitionValues(toggle);

    const RectTransformRef bgRect = RectOf(background);
    // Both anchors sit in the top left corner, so the box keeps its size when the toggle is
    // resized. Its centre lies 10 right and 10 down, so the 20 by 20 box touches the top and left
    // edges.
    bgRect.set_anchorMin(Vector2(0.0f, 1.0f));
    bgRect.set_anchorMax(Vector2(0.0f, 1.0f));
    bgRect.set_anchoredPosition(Vector2(10.0f, -10.0f));
    bgRect.set_sizeDelta(Vector2(20.0f, 20.0f));

    const RectTransformRef checkRect = RectOf(checkmark);
    checkRect.set_anchorMin(Vector2(0.5f, 0.5f));
    checkRect.set_anchorMax(Vector2(0.5f, 0.5f));
    checkRect.set_anchoredPosition(Vector2(0.0f, 0.0f));
    checkRect.set_sizeDelta(Vector2(20.0f, 20.0f));

    const RectTransformRef labelRect = RectOf(label);
    labelRect.set_anchorMin(Vector2(0.0f, 0.0f));
    labelRect.set_anchorMax(Vector2(1.0f, 1.0f));
    // The label stretches with the root, less these margins. On a 160 by 20 toggle it runs from 23
    // to 155, which leaves a gap of 3 after the box, and is 20 - 1 - 2 = 17 high.
    labelRect.set_offsetMin(Vector2(23.0f, 1.0f));
    labelRect.set_offsetMax(Vector2(-5.0f, -2.0f));
    return root;
}

GameObjectRef DefaultControls::CreateInputField(Resources resources)
{
    const GameObjectRef root = CreateUIElementRoot("InputField", kThickElementSize);
    const GameObjectRef placeholder = CreateUIObject("Placeholder", root);
    const GameObjectRef textObject = CreateUIObject(kTextName, root);

    AddImage(root, resources.inputFieldSprite, kSliced, kDefaultSelectableColor);
    InputField& field = *root.AddComponent<InputField>().GetWrapper();
    SetDefaultColorTransitionValues(field);

    Text& text = AddGraphic<Text>(textObject);
    text.set_text("");
    // Typed text is shown as it is: without this, markup tags entered by a user would be taken as
    // formatting and vanish from view.
    text.set_supportRichText(false);
    SetDefaultTextValues(text);

    Text& placeholderText = AddGraphic<Text>(placeholder);
    placeholderText.set_text("Enter text...");
    placeholderText.set_fontStyle(FontStyle::Italic);
    // Read after SetDefaultTextValues has coloured the text, so the placeholder gets the same grey
    // at half the alpha, 1.0 * 0.5 = 0.5. Moving this above that call would copy the component's
    // starting colour instead.
    Color placeholderColor = text.get_color();
    placeholderColor.a *= 0.5f;
    placeholderText.set_color(placeholderColor);

    // Both texts get the same rectangle, so the first typed character appears where the
    // placeholder began. On a 160 by 30 field that is 140 by 17. Fill comes first because the
    // offsets are measured from the anchors it sets.
    for (const RectTransformRef& rect : {RectOf(textObject), RectOf(placeholder)})
    {
        Fill(rect);
        rect.set_offsetMin(Vector2(10.0f, 6.0f));
        rect.set_offsetMax(Vector2(-10.0f, -7.0f));
    }
    field.set_textComponent(&text);
    field.set_placeholder(&placeholderText);
    return root;
}

GameObjectRef DefaultControls::CreateDropdown(Resources resources)
{
    // The nesting matters to Dropdown: its template check wants the item's toggle below the
    // template, under a parent with a rectangle, and the item text on or below the item. Template,
    // Viewport, Content, Item and Item Label meet this in turn.
    const GameObjectRef root = CreateUIElementRoot("Dropdown", kThickElementSize);
    const GameObjectRef label = CreateUIObject(kLabelName, root);
    const GameObjectRef arrow = CreateUIObject("Arrow", root);
    const GameObjectRef templ = CreateUIObject("Template", root);
    const GameObjectRef viewport = CreateUIObject(kViewportName, templ);
    const GameObjectRef content = CreateUIObject(kContentName, viewport);
    const GameObjectRef item = CreateUIObject("Item", content);
    const GameObjectRef itemBackground = CreateUIObject("Item Background", item);
    const GameObjectRef itemCheckmark = CreateUIObject("Item Checkmark", item);
    const GameObjectRef itemLabel = CreateUIObject("Item Label", item);

    // The scrollbar is attached before the components above are added.
    const GameObjectRef scrollbarObject = CreateScrollbar(resources);
    scrollbarObject.set_name("Scrollbar");
    // Parented after CreateScrollbar has built the whole bar, so the sliding area and the handle
    // take the template's layer as well.
    SetParentAndAlign(scrollbarObject, templ);
    Scrollbar& scrollbar = *scrollbarObject.GetComponent<Scrollbar>().GetWrapper();
    // The direction comes before the rectangle values: the width kept further down is read from
    // sizeDelta after the turn to vertical. The zero height then makes the bar as tall as the
    // template through its anchors.
    scrollbar.SetDirection(Scrollbar::BottomToTop, true);
    const RectTransformRef scrollbarRect = RectOf(scrollbarObject);
    scrollbarRect.set_anchorMin(Vector2(1.0f, 0.0f));
    scrollbarRect.set_anchorMax(Vector2(1.0f, 1.0f));
    scrollbarRect.set_pivot(Vector2(1.0f, 1.0f));
    scrollbarRect.set_sizeDelta(Vector2(scrollbarRect.get_sizeDelta().x, 0.0f));

    Text& itemLabelText = AddGraphic<Text>(itemLabel);
    SetDefaultTextValues(itemLabelText);
    itemLabelText.set_alignment(TextAnchor::MiddleLeft);

    Image& itemBackgroundImage = AddGraphic<Image>(itemBackground);
    itemBackgroundImage.set_color(Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f));
    Image& itemCheckmarkImage = AddGraphic<Image>(itemCheckmark);
    itemCheckmarkImage.set_sprite(resources.checkmarkSprite);

    Toggle& itemToggle = *item.AddComponent<Toggle>().GetWrapper();
    itemToggle.set_targetGraphic(&itemBackgroundImage);
    itemToggle.set_graphic(&itemCheckmarkImage);
    // The item in the template starts checked; Dropdown sets the state of each copy itself when it
    // builds the list.
    itemToggle.set_isOn(true);

    AddImage(templ, resources.controlSprite, kSliced, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ScrollRect& scrollRect = *templ.AddComponent<ScrollRect>().GetWrapper();
    scrollRect.set_content(RectOf(content));
    scrollRect.set_viewport(RectOf(viewport));
    // The list moves vertically only, and Bounded stops it at the ends of the content.
    scrollRect.set_horizontal(false);
    scrollRect.set_movementType(ScrollRect::Bounded);
    scrollRect.set_verticalScrollbar(&scrollbar);
    scrollRect.set_verticalScrollbarVisibility(ScrollRect::HideAndExpandView);
    scrollRect.set_verticalScrollbarSpacing(-3.0f);

    // The mask's image gives the shape that clips the options but is not drawn itself, so the
    // template's own image stays visible behind them.
    viewport.AddComponent<Mask>().GetWrapper()->set_showMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, kSliced, Color(1.0f, 1.0f, 1.0f, 1.0f));

    Text& labelText = AddGraphic<Text>(label);
    SetDefaultTextValues(labelText);
    labelText.set_alignment(TextAnchor::MiddleLeft);
    Image& arrowImage = AddGraphic<Image>(arrow);
    arrowImage.set_sprite(resources.arrowSprite);

    Image& backgroundImage = AddImage(root, resources.controlSprite, kSliced, kDefaultSelectableColor);
    Dropdown& dropdown = *root.AddComponent<Dropdown>().GetWrapper();
    dropdown.set_targetGraphic(&backgroundImage);
    SetDefaultColorTransitionValues(dropdown);
    // The caption text is assigned before the options are added, so the refresh inside AddOptions
    // can already write the shown option into the label.
    dropdown.set_template(RectOf(templ));
    dropdown.set_captionText(&labelText);
    dropdown.set_itemText(&itemLabelText);
    itemLabelText.set_text(kOptionTexts[0]);
    // The element type is spelled out because AddOptions also has overloads for strings and
    // sprites.
    dropdown.AddOptions(std::vector<Dropdown::OptionData>{Dropdown::OptionData(kOptionTexts[0]),
                                                          Dropdown::OptionData(kOptionTexts[1]),
                                                          Dropdown::OptionData(kOptionTexts[2])});
    dropdown.RefreshShownValue();

    const RectTransformRef labelRect = RectOf(label);
    labelRect.set_anchorMin(Vector2(0.0f, 0.0f));
    labelRect.set_anchorMax(Vector2(1.0f, 1.0f));
    // On a 160 by 30 dropdown the label runs from 10 to 135. The arrow below, 20 wide with its
    // centre 15 from the right edge, covers 135 to 155, so the two meet without overlapping.
    labelRect.set_offsetMin(Vector2(10.0f, 6.0f));
    labelRect.set_offsetMax(Vector2(-25.0f, -7.0f));

    const RectTransformRef arrowRect = RectOf(arrow);
    arrowRect.set_anchorMin(Vector2(1.0f, 0.5f));
    arrowRect.set_anchorMax(Vector2(1.0f, 0.5f));
    arrowRect.set_sizeDelta(Vector2(20.0f, 20.0f));
    arrowRect.set_anchoredPosition(Vector2(-15.0f, 0.0f));

    const RectTransformRef templRect = RectOf(templ);
    // Anchored along the root's bottom edge with the pivot on its own top edge, so the list hangs
    // down 150 units and is as wide as the root. The offset of 2 lifts it slightly over the
    // control, which leaves no gap.
    templRect.set_anchorMin(Vector2(0.0f, 0.0f));
    templRect.set_anchorMax(Vector2(1.0f, 0.0f));
    templRect.set_pivot(Vector2(0.5f, 1.0f));
    templRect.set_anchoredPosition(Vector2(0.0f, 2.0f));
    templRect.set_sizeDelta(Vector2(0.0f, 150.0f));

    const RectTransformRef viewportRect = RectOf(viewport);
    Fill(viewportRect);
    // With the pivot at the left edge the 18 units come off the right side, where the scrollbar
    // is: 160 wide becomes 142. This has to follow Fill, which resets sizeDelta to zero.
    viewportRect.set_sizeDelta(Vector2(-18.0f, 0.0f));
    viewportRect.set_pivot(Vector2(0.0f, 1.0f));

    const RectTransformRef contentRect = RectOf(content);
    contentRect.set_anchorMin(Vector2(0.0f, 1.0f));
    contentRect.set_anchorMax(Vector2(1.0f, 1.0f));
    contentRect.set_pivot(Vector2(0.5f, 1.0f));
    contentRect.set_anchoredPosition(Vector2(0.0f, 0.0f));
    // The item is 20 high and centred in these 28 units, which leaves 4 above and 4 below.
    // Dropdown::Show measures these margins and keeps them around the finished list, so changing
    // either height changes the list's padding.
    contentRect.set_sizeDelta(Vector2(0.0f, 28.0f));

    const RectTransformRef itemRect = RectOf(item);
    itemRect.set_anchorMin(Vector2(0.0f, 0.5f));
    itemRect.set_anchorMax(Vector2(1.0f, 0.5f));
    itemRect.set_sizeDelta(Vector2(0.0f, 20.0f));

    Fill(RectOf(itemBackground));

    const RectTransformRef checkRect = RectOf(itemCheckmark);
    checkRect.set_anchorMin(Vector2(0.0f, 0.5f));
    checkRect.set_anchorMax(Vector2(0.0f, 0.5f));
    checkRect.set_sizeDelta(Vector2(20.0f, 20.0f));
    // The 20 wide checkmark has its centre 10 from the left edge, so it covers 0 to 20, and the
    // item label begins at 20.
    checkRect.set_anchoredPosition(Vector2(10.0f, 0.0f));

    const RectTransformRef itemLabelRect = RectOf(itemLabel);
    itemLabelRect.set_anchorMin(Vector2(0.0f, 0.0f));
    itemLabelRect.set_anchorMax(Vector2(1.0f, 1.0f));
    itemLabelRect.set_offsetMin(Vector2(20.0f, 1.0f));
    itemLabelRect.set_offsetMax(Vector2(-10.0f, -2.0f));

    // Switched off last, once everything is wired. Dropdown::Show turns the template on for the
    // time it needs to copy it.
    templ.SetActive(false);
    return root;
}

GameObjectRef DefaultControls::CreateScrollView(Resources resources)
{
    const GameObjectRef root = CreateUIElementRoot("Scroll View", Vector2(200.0f, 200.0f));
    const GameObjectRef viewport = CreateUIObject(kViewportName, root);
    const GameObjectRef content = CreateUIObject(kContentName, viewport);

    const GameObjectRef horizontal = CreateScrollbar(resources);
    horizontal.set_name("Scrollbar Horizontal");
    SetParentAndAlign(horizontal, root);
    const RectTransformRef hRect = RectOf(horizontal);
    hRect.set_anchorMin(Vector2(0.0f, 0.0f));
    hRect.set_anchorMax(Vector2(1.0f, 0.0f));
    hRect.set_pivot(Vector2(0.0f, 0.0f));
    // The width becomes 0 so that it follows the bottom edge through the anchors, while the height
    // of 20 from CreateScrollbar is kept.
    hRect.set_sizeDelta(Vector2(0.0f, hRect.get_sizeDelta().y));

    const GameObjectRef vertical = CreateScrollbar(resources);
    vertical.set_name("Scrollbar Vertical");
    SetParentAndAlign(vertical, root);
    // As in the dropdown, turned to vertical before its width is read back from sizeDelta.
    vertical.GetComponent<Scrollbar>().GetWrapper()->SetDirection(Scrollbar::BottomToTop, true);
    const RectTransformRef vRect = RectOf(vertical);
    vRect.set_anchorMin(Vector2(1.0f, 0.0f));
    vRect.set_anchorMax(Vector2(1.0f, 1.0f));
    vRect.set_pivot(Vector2(1.0f, 1.0f));
    vRect.set_sizeDelta(Vector2(vRect.get_sizeDelta().x, 0.0f));

    const RectTransformRef viewportRect = RectOf(viewport);
    Fill(viewportRect);
    viewportRect.set_pivot(Vector2(0.0f, 1.0f));
    const RectTransformRef contentRect = RectOf(content);
    contentRect.set_anchorMin(Vector2(0.0f, 1.0f));
    contentRect.set_anchorMax(Vector2(1.0f, 1.0f));
    // Content 300 high in a view of 200 gives a new scroll view something to scroll. Its width
    // follows the viewport, and the top left pivot makes it grow downwards.
    contentRect.set_sizeDelta(Vector2(0.0f, 300.0f));
    contentRect.set_pivot(Vector2(0.0f, 1.0f));

    ScrollRect& scrollRect = *root.AddComponent<ScrollRect>().GetWrapper();
    scrollRect.set_content(contentRect);
    scrollRect.set_viewport(viewportRect);
    // Fetched again from the objects, because CreateScrollbar returns the object and not the
    // component.
    scrollRect.set_horizontalScrollbar(horizontal.GetComponent<Scrollbar>().GetWrapper());
    scrollRect.set_verticalScrollbar(vertical.GetComponent<Scrollbar>().GetWrapper());
    scrollRect.set_horizontalScrollbarVisibility(ScrollRect::HideAndExpandView);
    scrollRect.set_verticalScrollbarVisibility(ScrollRect::HideAndExpandView);
    scrollRect.set_horizontalScrollbarSpacing(-3.0f);
    scrollRect.set_verticalScrollbarSpacing(-3.0f);
    AddImage(root, resources.backgroundSprite, kSliced, kPanelColor);

    // Clips the content to the viewport without drawing the mask's own image over the root's
    // background.
    viewport.AddComponent<Mask>().GetWrapper()->set_showMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, kSliced, Color(1.0f, 1.0f, 1.0f, 1.0f));
    return root;
}
} // namespace OrvaneEngine::UI

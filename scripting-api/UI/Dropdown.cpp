/*
 * Runs a dropdown: it keeps the options and the chosen index, shows them in a caption, and opens a
 * popup list built from a template. Show checks the template once, copies it, makes an item per
 * option, sizes and places the list, fades it in and puts a full-canvas blocker behind it. An
 * item's toggle reports to OnSelectItem, which stores the index through set_value and calls Hide;
 * cancelling or clicking the blocker calls Hide directly. m_Dropdown, m_Blocker and m_Items
 * describe the open popup, and m_Dropdown stays set until the closing fade ends, which keeps Show
 * from opening a second list.
 */
#include "scripting-api/UI/Dropdown.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Application.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/GraphicRaycaster.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
namespace
{
// One shared empty option that lives as long as the program, so RefreshShownValue can bind a
// reference to it or to a real option without copying either.
const Dropdown::OptionData& NoOptionData()
{
    static const Dropdown::OptionData s_None;
    return s_None;
}

GameObjectRef OwnObject(const MonoObject* component)
{
    return EventSystems::GameObjectHandleOf(component);
}

// Keeps a component that the template already carries, with its settings, and adds one only where
// the search finds none.
template<class T>
T* GetOrAddComponent(const GameObjectRef& go)
{
    if (T* found = go.GetComponent<T>().GetWrapper())
        return found;
    return go.AddComponent<T>().GetWrapper();
}
} // namespace

// ---- Items ----

RectTransformRef Dropdown::DropdownItem::get_rectTransform() const
{
    return StoredRect(m_RectTransform);
}

void Dropdown::DropdownItem::set_rectTransform(const RectTransformRef& value)
{
    m_RectTransform = StoreRect(value);
}

// Hovering moves the event system's selection to this item, so pointer and keyboard navigation go
// on from the same place.
void Dropdown::DropdownItem::OnPointerEnter(EventSystems::PointerEventData&)
{
    if (EventSystems::EventSystem* current = EventSystems::EventSystem::get_current(); AliveScript(current))
        current->SetSelectedGameObject(OwnObject(this));
}

// The item finds its dropdown by searching upwards. That works because Show hangs the list beside
// the template, so the template has to sit somewhere below the dropdown.
void Dropdown::DropdownItem::OnCancel(EventSystems::BaseEventData&)
{
    if (Dropdown* dropdown = OwnObject(this).GetComponentInParent<Dropdown>().GetWrapper(); AliveScript(dropdown))
        dropdown->Hide();
}

// The new state is ignored on purpose of the call: a click on the option already chosen turns its
// toggle off, and that too must count as a choice. OnSelectItem then switches the toggle back on.
void Dropdown::DropdownItem::OnToggleValueChanged(bool)
{
    if (Dropdown* dropdown = OwnObject(this).GetComponentInParent<Dropdown>().GetWrapper(); AliveScript(dropdown))
        dropdown->OnSelectItem(m_Toggle.Get());
}

// Ties each managed field name to the offset of the native member. The classes of Text, Image and
// Toggle are looked up by name at this moment, so they need to be found in the image by then.
MonoClass* Dropdown::DropdownItem::Register(MonoClass* uiBehaviour)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Dropdown/DropdownItem");
    builder.Parent(uiBehaviour).CppType<DropdownItem>();
    StoredFields fields(builder);
    fields.Class("m_Text", mono_class_from_name(image, "OrvaneEngine.UI", "Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(DropdownItem, m_Text));
    fields.Class("m_Image", mono_class_from_name(image, "OrvaneEngine.UI", "Image"),
                 ORVANE_SCRIPT_FIELD_OFFSET(DropdownItem, m_Image));
    fields.Engine("m_RectTransform", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(DropdownItem, m_RectTransform));
    fields.Class("m_Toggle", mono_class_from_name(image, "OrvaneEngine.UI", "Toggle"),
                 ORVANE_SCRIPT_FIELD_OFFSET(DropdownItem, m_Toggle));
    return builder.Get();
}

// ---- Dropdown ----

Dropdown::Dropdown()
{
    m_OnValueChanged = new DropdownEvent();
}

Dropdown::~Dropdown()
{
    ReleaseItems();
}

// Neighbouring item toggles hold each other through their explicit navigation, and each toggle
// its listener: both are let go here, whether or not the objects still live.
void Dropdown::ReleaseItems()
{
    for (const ScriptRef<DropdownItem>& item : m_Items)
    {
        if (item.Get() == nullptr)
            continue;
        // Destroying is limited to living items, but the links below are cut in either case, since
        // dead objects' wrappers could still hold one another.
        if (AliveScript(item.Get()))
            DestroyItem(item.Get());
        Toggle* toggle = item->m_Toggle.Get();
        if (toggle == nullptr)
            continue;
        // The default navigation drops the references to the neighbours above and below that Show
        // stored here.
        toggle->m_Navigation = Navigation();
        if (toggle->get_onValueChanged() != nullptr)
            toggle->get_onValueChanged()->RemoveAllListeners();
    }
    m_Items.clear();
}

RectTransformRef Dropdown::get_template() const
{
    return StoredRect(m_Template);
}

// Like the other setters here, stores the reference and refreshes the caption at once, so
// properties may be assigned in any order.
void Dropdown::set_template(const RectTransformRef& value)
{
    m_Template = StoreRect(value);
    RefreshShownValue();
}

void Dropdown::set_captionText(Text* value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void Dropdown::set_captionImage(Image* value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}

void Dropdown::set_itemText(Text* value)
{
    m_ItemText = value;
    RefreshShownValue();
}

void Dropdown::set_itemImage(Image* value)
{
    m_ItemImage = value;
    RefreshShownValue();
}

// Replaces the whole list but leaves m_Value alone. With m_Value 4 and two new options the caption
// shows index 1, because the refresh clamps for display, while the stored value stays 4.
void Dropdown::set_options(std::vector<OptionData> value)
{
    m_Options.options = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_value(int value)
{
    const int count = static_cast<int>(m_Options.options.size());
    // While playing, an unchanged value or an empty list ends here without an event. Outside play
    // mode both go on, so the caption is refreshed and the event is raised.
    if (Application::get_isPlaying() && (value == m_Value || count == 0))
        return;
    // With three options, 7 becomes 2 and -1 becomes 0. The inner max keeps the upper bound at 0
    // for an empty list, as clamp needs a range that is not reversed. Listeners receive the
    // clamped value, not the one passed in.
    m_Value = std::clamp(value, 0, std::max(0, count - 1));
    RefreshShownValue();
    if (m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(m_Value);
}

// Writes the option at m_Value into the caption text and image. The index is clamped for reading
// only, and an empty list shows the blank option, which clears both.
void Dropdown::RefreshShownValue()
{
    const std::vector<OptionData>& options = m_Options.options;
    const OptionData& shown =
        options.empty() ? NoOptionData()
                        : options[static_cast<size_t>(std::clamp(m_Value, 0, static_cast<int>(options.size()) - 1))];
    if (Text* caption = m_CaptionText.Get(); AliveScript(caption))
        caption->set_text(shown.hasText ? shown.text : std::string());
    if (Image* image = m_CaptionImage.Get(); AliveScript(image))
    {
        image->set_sprite(shown.image.Get());
        // An image without a sprite is switched off, as it would otherwise draw as a plain
        // rectangle.
        BehaviourRef(image).set_enabled(shown.image.Get() != nullptr);
    }
}

// Appends, so existing indices and the chosen value keep their meaning. The refresh matters when
// the list was empty before or when the stored value lay past its end.
void Dropdown::AddOptions(const std::vector<OptionData>& options)
{
    m_Options.options.insert(m_Options.options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options)
{
    for (const std::string& text : options)
        m_Options.options.emplace_back(text);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Sprite*>& options)
{
    for (Sprite* sprite : options)
        m_Options.options.emplace_back(sprite);
    RefreshShownValue();
}

// The chosen index is not reset; the caption goes blank because there is no option to show.
void Dropdown::ClearOptions()
{
    m_Options.options.clear();
    RefreshShownValue();
}

// The selectable's own wake-up does not run: the target graphic is not looked up by itself.
void Dropdown::Awake()
{
    // The runner gets its owner here, before AlphaFadeList can start a tween on it.
    m_AlphaTweenRunner.InitOwnedBy(this);
    if (Image* image = m_CaptionImage.Get(); AliveScript(image))
        BehaviourRef(image).set_enabled(image->get_sprite() != nullptr);
    // The template is only a pattern to copy, so it is hidden even if the scene was saved with it
    // visible.
    if (const RectTransformRef templ = get_template())
        templ.get_gameObject().SetActive(false);
}

// A list shown while the dropdown goes away would otherwise stay, and the dropdown never open
// again (Show returns while a list is set).
void Dropdown::OnDisable()
{
    // Runs before the base class handles the disabling, and without a fade, since Hide starts its
    // delayed removal only while the dropdown is active.
    DestroyShown();
    Selectable::OnDisable();
}

// Immediate teardown, used on disabling and when a copied list holds no usable item. Both handles
// are reset even if nothing was open, so a second call finds nothing to do and Show can run again.
void Dropdown::DestroyShown()
{
    ReleaseItems();
    if (m_Dropdown)
        DestroyDropdownList(m_Dropdown);
    m_Dropdown = GameObjectRef();
    if (m_Blocker)
        DestroyBlocker(m_Blocker);
    m_Blocker = GameObjectRef();
}

void Dropdown::OnPointerClick(EventSystems::PointerEventData&)
{
    Show();
}

void Dropdown::OnSubmit(EventSystems::BaseEventData&)
{
    Show();
}

void Dropdown::OnCancel(EventSystems::BaseEventData&)
{
    Hide();
}

// Checks the template and prepares it for copying. Show calls it as long as m_ValidTemplate is
// false, so a rejected template is examined and reported again at the next attempt to open.
void Dropdown::SetupTemplate()
{
    m_ValidTemplate = false;
    const RectTransformRef templ = get_template();
    if (!templ)
    {
        Debug::LogError("The dropdown template is not assigned. The template needs to be assigned and must have a "
                        "child GameObject with a Toggle component serving as the item.",
                        MonoBehaviourRef(this));
        return;
    }
    const GameObjectRef templateObject = templ.get_gameObject();
    // Switched on for the search and the set-up, and switched off again on both ways out below.
    templateObject.SetActive(true);
    Toggle* itemToggle = templateObject.GetComponentInChildren<Toggle>().GetWrapper();
    m_ValidTemplate = true;
    const char* problem = nullptr;
    // Stays empty without a toggle. The tests that use it come after the one for a missing toggle,
    // so they never see it empty for that reason.
    RectTransformRef toggleRect = itemToggle != nullptr ? OwnRectTransform(itemToggle) : RectTransformRef();
    // The first failed test decides the message. A toggle on the template itself is refused as
    // well: items are copied under the toggle's parent, which has to lie inside the list.
    if (itemToggle == nullptr || GameObjectOf(itemToggle) == GameObjectOf(templ.GetWrapper()))
        problem = "The dropdown template is not valid. The template must have a child GameObject with a Toggle "
                  "component serving as the item.";
    else if (!ParentRect(toggleRect))
        problem = "The dropdown template is not valid. The child GameObject with a Toggle component (the item) "
                  "must have a RectTransform on its parent.";
    else if (AliveScript(m_ItemText.Get()) && !m_ItemText->get_rectTransform().IsChildOf(toggleRect))
        problem = "The dropdown template is not valid. The Item Text must be on the item GameObject or children "
                  "of it.";
    else if (AliveScript(m_ItemImage.Get()) && !m_ItemImage->get_rectTransform().IsChildOf(toggleRect))
        problem = "The dropdown template is not valid. The Item Image must be on the item GameObject or children "
                  "of it.";
    if (problem != nullptr)
    {
        m_ValidTemplate = false;
        Debug::LogError(problem, templ);
        templateObject.SetActive(false);
        return;
    }
    // Added to the template's item, so the copies made from it already carry a DropdownItem with
    // text, image, toggle and rectangle assigned.
    DropdownItem* item = toggleRect.get_gameObject().AddComponent<DropdownItem>().GetWrapper();
    item->set_text(m_ItemText.Get());
    item->set_image(m_ItemImage.Get());
    item->set_toggle(itemToggle);
    item->set_rectTransform(toggleRect);
    // A canvas with its own sorting lifts the list above its surroundings. A nested canvas needs
    // its own raycaster to receive clicks, and the canvas group carries the alpha that
    // AlphaFadeList changes.
    Canvas* popupCanvas = GetOrAddComponent<Canvas>(templateObject);
    popupCanvas->set_overrideSorting(true);
    popupCanvas->set_sortingOrder(kListSortingOrder);
    GetOrAddComponent<GraphicRaycaster>(templateObject);
    GetOrAddComponent<CanvasGroup>(templateObject);
    templateObject.SetActive(false);
    m_ValidTemplate = true;
}

// Does nothing while the dropdown is inactive or not interactable, or while a list is open or
// still fading out.
void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_Dropdown)
        return;
    if (!m_ValidTemplate)
    {
        SetupTemplate();
        if (!m_ValidTemplate)
            return;
    }
    // The first canvas found serves twice below: as the area the list must stay inside and as the
    // parent of the blocker. Without one there is nowhere to show a list.
    PooledList<Canvas*> canvases;
    GetComponentsInParent<Canvas>(TransformOf(this), *canvases);
    if (canvases->empty())
        return;
    Canvas* rootCanvas = canvases->front();
    const RectTransformRef templ = get_template();
    templ.get_gameObject().SetActive(true);
    m_Dropdown = CreateDropdownList(templ.get_gameObject());
    m_Dropdown.set_name(kListName);
    m_Dropdown.SetActive(true);
    const RectTransformRef listRect = RectTransformRef::From(m_Dropdown.get_transform());
    // Placed beside the template with its local values kept, so the copy appears exactly where the
    // template was laid out.
    listRect.SetParent(templ.get_parent(), false);

    DropdownItem* itemTemplate = m_Dropdown.GetComponentInChildren<DropdownItem>().GetWrapper();
    if (!AliveScript(itemTemplate))
    {
        DestroyShown();
        return;
    }
    const RectTransformRef itemRect = itemTemplate->get_rectTransform();
    const RectTransformRef content = ParentRect(itemRect);
    itemRect.get_gameObject().SetActive(true);
    const Rect contentBox = content.get_rect();
    const Rect itemBox = itemRect.get_rect();
    const Vector3 local = itemRect.get_localPosition();
    // Distances between the item's edges and the content's edges, in the content's space. In the
    // control from DefaultControls the content spans -28 to 0 and the item -10 to 10 around local
    // y -14, so the lower margin is -10 + 28 - 14 = 4 and the upper one 10 - 0 - 14 = -4.
    const Vector2 offsetMin = itemBox.get_min() - contentBox.get_min() + Vector2(local.x, local.y);
    const Vector2 offsetMax = itemBox.get_max() - contentBox.get_max() + Vector2(local.x, local.y);
    const Vector2 itemSize = itemBox.get_size();

    // Clears items left from an earlier opening before m_Items is filled again; the names and the
    // count below rely on it starting empty.
    ReleaseItems();
    Toggle* prev = nullptr;
    for (size_t i = 0; i < m_Options.options.size(); ++i)
    {
        // A copy: scripts woken by the new item may change the options under it.
        const OptionData option = m_Options.options[i];
        DropdownItem* item = AddItem(option, static_cast<int>(i) == m_Value, itemTemplate);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->get_toggle();
        if (!AliveScript(toggle))
            continue;
        // Set before the listener is added, so marking the current option cannot be taken for a
        // choice, which would close the list while it is being built.
        toggle->set_isOn(static_cast<int>(i) == m_Value);
        toggle->get_onValueChanged()->AddListener(
            OrvaneAction<bool>::Bind<&DropdownItem::Listener::OnValueChanged>(&item->m_Listener));
        // Starts keyboard navigation on the current option.
        if (toggle->get_isOn())
            toggle->Select();
        // Links each toggle with the one before it, in both directions: down or right leads on, up
        // or left leads back. The first keeps no link backwards and the last none forwards, so
        // navigation stops at the ends. A skipped item leaves prev as it was, and its neighbours
        // are joined.
        if (prev != nullptr)
        {
            Navigation prevNav = prev->get_navigation();
            Navigation toggleNav = toggle->get_navigation();
            prevNav.mode = Navigation::Explicit;
            toggleNav.mode = Navigation::Explicit;
            prevNav.selectOnDown = toggle;
            prevNav.selectOnRight = toggle;
            toggleNav.selectOnLeft = prev;
            toggleNav.selectOnUp = prev;
            prev->set_navigation(prevNav);
            toggle->set_navigation(toggleNav);
        }
        prev = toggle;
    }

    // Counts the items made, not the options, since an item may fail to be created. With 20 high
    // items, margins of 4 and -4 and three items, the content becomes 20 * 3 + 4 + 4 = 68 high.
    const int count = static_cast<int>(m_Items.size());
    Vector2 sizeDelta = content.get_sizeDelta();
    sizeDelta.y = itemSize.y * static_cast<float>(count) + offsetMin.y - offsetMax.y;
    content.set_sizeDelta(sizeDelta);

    // A list taller than its content is shortened to fit: 150 - 68 = 82 is taken off, which leaves
    // 68. A longer content gives a negative number, and the list keeps its height and scrolls.
    const float extra = listRect.get_rect().get_height() - content.get_rect().get_height();
    if (extra > 0.0f)
        listRect.set_sizeDelta(Vector2(listRect.get_sizeDelta().x, listRect.get_sizeDelta().y - extra));

    // Kept inside the canvas: a list that would leave it on an axis is mirrored on that axis.
    Vector3 corners[4];
    listRect.GetWorldCorners(corners);
    const RectTransformRef canvasRect = OwnRectTransform(rootCanvas);
    const Rect canvasBox = canvasRect.get_rect();
    for (int axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (const Vector3& corner : corners)
        {
            // The corners are compared in the canvas's local space, so its scale and position do
            // not matter. They were read once before the loop: the second axis is tested with the
            // positions from before a flip on the first.
            const Vector3 p = canvasRect.InverseTransformPoint(corner);
            const float v = axis == 0 ? p.x : p.y;
            const float lo = axis == 0 ? canvasBox.get_xMin() : canvasBox.get_yMin();
            const float hi = axis == 0 ? canvasBox.get_xMax() : canvasBox.get_yMax();
            if (v < lo || v > hi)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(listRect, axis, false, false);
    }

    for (int i = 0; i < count; ++i)
    {
        const RectTransformRef rect = m_Items[static_cast<size_t>(i)]->get_rectTransform();
        // Anchored to the content's bottom edge, so positions count upwards and the first option
        // gets the highest one. With three 20 high items, a lower margin of 4 and a centred pivot
        // they are 4 + 40 + 10 = 54, then 34, then 14. This follows the resizing above, which
        // fixes the content's height.
        rect.set_anchorMin(Vector2(rect.get_anchorMin().x, 0.0f));
        rect.set_anchorMax(Vector2(rect.get_anchorMax().x, 0.0f));
        rect.set_anchoredPosition(
            Vector2(rect.get_anchoredPosition().x,
                    offsetMin.y + itemSize.y * static_cast<float>(count - 1 - i) + itemSize.y * rect.get_pivot().y));
        rect.set_sizeDelta(Vector2(rect.get_sizeDelta().x, itemSize.y));
    }

    AlphaFadeList(kFadeDuration, 0.0f, 1.0f);
    templ.get_gameObject().SetActive(false);
    // The item template is hidden but stays in the content as its first child; OnSelectItem counts
    // on that when it turns a child's position into an index.
    itemRect.get_gameObject().SetActive(false);
    // Made last, because it takes its sorting layer and order from the canvas of the list in
    // m_Dropdown.
    m_Blocker = CreateBlocker(rootCanvas);
}

// Copies the item template, puts the copy after the children already in the content and fills in
// the option's name, text and sprite. An item that cannot be made yields null and is not recorded,
// and Show skips it.
Dropdown::DropdownItem* Dropdown::AddItem(const OptionData& data, bool, DropdownItem* itemTemplate)
{
    DropdownItem* item = CreateItem(itemTemplate);
    if (!AliveScript(item))
        return nullptr;
    const RectTransformRef rect = OwnRectTransform(item);
    rect.SetParent(ParentRect(itemTemplate->get_rectTransform()), false);
    rect.get_gameObject().SetActive(true);
    // The number is the count of items before this one is stored, so the first item gets 0.
    std::string name = kItemPrefix + std::to_string(m_Items.size());
    if (data.hasText)
        name += kItemSeparator + data.text;
    rect.get_gameObject().set_name(name);
    // The copy takes over the template's state, which DefaultControls leaves switched on. Clearing
    // it here means that Show alone decides which item is marked.
    if (Toggle* toggle = item->get_toggle(); AliveScript(toggle))
        toggle->set_isOn(false);
    if (Text* text = item->get_text(); AliveScript(text))
        text->set_text(data.text);
    if (Image* image = item->get_image(); AliveScript(image))
    {
        image->set_sprite(data.image.Get());
        BehaviourRef(image).set_enabled(data.image.Get() != nullptr);
    }
    m_Items.emplace_back(item);
    return item;
}

void Dropdown::OnSelectItem(Toggle* toggle)
{
    if (!AliveScript(toggle))
        return;
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const RectTransformRef rect = OwnRectTransform(toggle);
    const TransformRef parent = rect.get_parent();
    // The index comes from the toggle's place among its siblings: the second option is child 2 and
    // gives 1. The template itself would give 0 - 1 = -1 and is turned away below, as is a toggle
    // without a parent.
    int index = -1;
    if (parent)
        for (int i = 0; i < parent.get_childCount(); ++i)
            if (parent.GetChild(i).GetWrapper() == rect.GetWrapper())
            {
                index = i - 1; // child 0 is the hidden item template
                break;
            }
    if (index < 0)
        return;
    // Picking the current option again raises no event during play, because set_value returns
    // early, but the list is still closed.
    set_value(index);
    Hide();
}

// Starts the fade and leaves the list in place until the coroutine removes it. The blocker goes at
// once, so the rest of the interface reacts during the fade, and the selection returns to the
// dropdown itself.
void Dropdown::Hide()
{
    if (m_Dropdown)
    {
        AlphaFadeList(kFadeDuration, 0.0f);
        if (IsActive())
            MonoBehaviourRef(this).StartCoroutine(DelayedDestroyDropdownList(kFadeDuration));
    }
    if (m_Blocker)
        DestroyBlocker(m_Blocker);
    m_Blocker = GameObjectRef();
    Select();
}

// Waits frame by frame on real time, which matches the fade that ignores the time scale: a paused
// game still closes its list. The list is tested again after the wait because DestroyShown may
// have removed it meanwhile.
System::Collections::EnumeratorRoutine Dropdown::DelayedDestroyDropdownList(float delay)
{
    const float start = Time::get_realtimeSinceStartup();
    while (Time::get_realtimeSinceStartup() - start < delay)
        co_yield nullptr;
    ReleaseItems();
    if (m_Dropdown)
        DestroyDropdownList(m_Dropdown);
    m_Dropdown = GameObjectRef();
}

void Dropdown::AlphaFadeList(float duration, float alpha)
{
    if (!m_Dropdown)
        return;
    CanvasGroup* group = m_Dropdown.GetComponent<CanvasGroup>().GetWrapper();
    AlphaFadeList(duration, AliveScript(group) ? group->get_alpha() : 1.0f, alpha);
}

void Dropdown::AlphaFadeList(float duration, float start, float end)
{
    // Equal ends need no tween, and without a list or its canvas group there is nothing to fade.
    if (end == start || !m_Dropdown)
        return;
    CanvasGroup* group = m_Dropdown.GetComponent<CanvasGroup>().GetWrapper();
    if (!AliveScript(group))
        return;
    CoroutineTween::FloatTween tween;
    tween.duration = duration;
    tween.startValue = start;
    tween.targetValue = end;
    tween.ignoreTimeScale = true;
    // The list's group takes each value: a routine of this dropdown bound to the dropdown itself
    // would keep it alive through its own coroutine list.
    tween.AddOnChangedCallback(OrvaneAction<float>::Bind<&CanvasGroup::set_alpha>(group));
    m_AlphaTweenRunner.StartTween(tween);
}

void Dropdown::SetAlpha(float alpha)
{
    if (!m_Dropdown)
        return;
    if (CanvasGroup* group = m_Dropdown.GetComponent<CanvasGroup>().GetWrapper(); AliveScript(group))
        group->set_alpha(alpha);
}

// ---- Factories ----

GameObjectRef Dropdown::CreateDropdownList(const GameObjectRef& templateObject)
{
    return GameObjectRef(ObjectRefBase::Instantiate(templateObject).GetWrapper());
}

void Dropdown::DestroyDropdownList(const GameObjectRef& list)
{
    ObjectRefBase::Destroy(list);
}

// Copies the whole item object, not just the component, so background, checkmark and label come
// along. An empty copy gives null, which AddItem checks for.
Dropdown::DropdownItem* Dropdown::CreateItem(DropdownItem* itemTemplate)
{
    const GameObjectRef copy(ObjectRefBase::Instantiate(OwnObject(itemTemplate)).GetWrapper());
    return copy ? copy.GetComponent<DropdownItem>().GetWrapper() : nullptr;
}

// Makes an invisible button over the whole canvas, just behind the list, so that a click anywhere
// outside the list closes it.
GameObjectRef Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    const GameObjectRef blocker = GameObjectRef::New(kBlockerName);
    const RectTransformRef rect = RectTransformRef::From(blocker.AddComponent("RectTransform"));
    rect.SetParent(OwnRectTransform(rootCanvas), false);
    rect.set_anchorMin(Vector2(0.0f, 0.0f));
    rect.set_anchorMax(Vector2(1.0f, 1.0f));
    rect.set_sizeDelta(Vector2(0.0f, 0.0f));
    Canvas* canvas = blocker.AddComponent<Canvas>().GetWrapper();
    canvas->set_overrideSorting(true);
    // One below the list's order on the same layer: above the rest of the interface, yet beneath
    // the options, which must receive their own clicks. Without a list canvas the layer and order
    // stay as they were created.
    Canvas* listCanvas = m_Dropdown ? m_Dropdown.GetComponent<Canvas>().GetWrapper() : nullptr;
    if (AliveScript(listCanvas))
    {
        canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
        canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    }
    blocker.AddComponent<GraphicRaycaster>();
    // Raycasts find only graphics that draw, through a canvas renderer.
    blocker.AddComponent<CanvasRenderer>();
    Image* image = blocker.AddComponent<Image>().GetWrapper();
    // Alpha 0 keeps the blocker out of sight, while the image still gives the raycaster something
    // to hit.
    image->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
    Button* button = blocker.AddComponent<Button>().GetWrapper();
    // The listener refers to this dropdown, so the blocker must not outlast it; Hide and
    // DestroyShown both remove it.
    button->get_onClick()->AddListener(OrvaneAction<>::Bind<&Dropdown::Hide>(this));
    return blocker;
}

void Dropdown::DestroyBlocker(const GameObjectRef& blocker)
{
    ObjectRefBase::Destroy(blocker);
}

MonoClass* Dropdown::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // The event class is registered first, since the m_OnValueChanged field below is declared with
    // it.
    MonoClass* dropdownEvent =
        Events::RegisterEventClass<DropdownEvent>(image, "OrvaneEngine.UI", "Dropdown/DropdownEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Dropdown");
    builder.Parent(selectable).CppType<Dropdown>();
    StoredFields fields(builder);
    fields.Engine("m_Template", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_Template));
    fields.Class("m_CaptionText", mono_class_from_name(image, "OrvaneEngine.UI", "Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_CaptionText));
    fields.Class("m_CaptionImage", mono_class_from_name(image, "OrvaneEngine.UI", "Image"),
                 ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_CaptionImage));
    fields.Class("m_ItemText", mono_class_from_name(image, "OrvaneEngine.UI", "Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_ItemText));
    fields.Class("m_ItemImage", mono_class_from_name(image, "OrvaneEngine.UI", "Image"),
                 ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_ItemImage));
    fields.Int("m_Value", ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_Value));
    fields.Class("m_OnValueChanged", dropdownEvent, ORVANE_SCRIPT_FIELD_OFFSET(Dropdown, m_OnValueChanged));
    return builder.Get();
}
} // namespace OrvaneEngine::UI

#pragma once
// Dropdown: a selectable that shows the current option of a list (caption text and image) and,
// when clicked or submitted, opens a pop-up list made from a hidden template: one toggle per
// option stacked from the top, on a sorting canvas above everything, with an invisible
// full-screen blocker behind it that closes the list when clicked. The list fades in and out
// and is destroyed shortly after it closes.
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/CoroutineTween.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class Canvas;
class Sprite;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{

class Dropdown : public Selectable,
                 public EventSystems::IPointerClickHandler,
                 public EventSystems::ISubmitHandler,
                 public EventSystems::ICancelHandler
{
public:
    struct OptionData
    {
        OptionData() = default;
        explicit OptionData(std::string t) : text(std::move(t)), hasText(true) {}
        explicit OptionData(Sprite* i) : image(i) {}
        OptionData(std::string t, Sprite* i) : text(std::move(t)), image(i), hasText(true) {}
        std::string text;
        ScriptRef<Sprite> image;
        // A null text (shown as the empty string) differs from an empty one in item names.
        bool hasText = false;
    };
    struct OptionDataList
    {
        std::vector<OptionData> options;
    };
    class DropdownEvent : public Events::OrvaneEvent<int32_t>
    {
    };
    // On each item's toggle object: hovering selects the item, cancel closes the list.
    class DropdownItem : public EventSystems::UIBehaviour,
                         public EventSystems::IPointerEnterHandler,
                         public EventSystems::ICancelHandler
    {
    public:
        Text* get_text() const { return m_Text.Get(); }
        void set_text(Text* value) { m_Text = value; }
        Image* get_image() const { return m_Image.Get(); }
        void set_image(Image* value) { m_Image = value; }
        RectTransformRef get_rectTransform() const;
        void set_rectTransform(const RectTransformRef& value);
        Toggle* get_toggle() const { return m_Toggle.Get(); }
        void set_toggle(Toggle* value) { m_Toggle = value; }
        void OnPointerEnter(EventSystems::PointerEventData& eventData) override;
        void OnCancel(EventSystems::BaseEventData& eventData) override;
        // The item toggle's listener: the dropdown above the item chooses it. Found by the
        // hierarchy rather than held, since the dropdown holds its items.
        void OnToggleValueChanged(bool);

        static MonoClass* Register(MonoClass* uiBehaviour);

        ScriptRef<Text> m_Text;
        ScriptRef<Image> m_Image;
        ScriptRef<MonoObject> m_RectTransform;
        ScriptRef<Toggle> m_Toggle;

        // The toggle's listener, a plain target: a delegate to the item itself would count it,
        // and item and toggle would keep each other alive.
        struct Listener
        {
            DropdownItem* item = nullptr;
            void OnValueChanged(bool on) { item->OnToggleValueChanged(on); }
        };
        Listener m_Listener{this};
    };

    // Names of the objects the list is made of.
    static constexpr const char* kListName = "Dropdown List";
    static constexpr const char* kBlockerName = "Blocker";
    static constexpr const char* kItemPrefix = "Item ";
    static constexpr const char* kItemSeparator = ": ";
    static constexpr int kListSortingOrder = 30000;
    static constexpr float kFadeDuration = 0.15f;

    Dropdown();
    ~Dropdown() override;

    RectTransformRef get_template() const;
    void set_template(const RectTransformRef& value);
    Text* get_captionText() const { return m_CaptionText.Get(); }
    void set_captionText(Text* value);
    Image* get_captionImage() const { return m_CaptionImage.Get(); }
    void set_captionImage(Image* value);
    Text* get_itemText() const { return m_ItemText.Get(); }
    void set_itemText(Text* value);
    Image* get_itemImage() const { return m_ItemImage.Get(); }
    void set_itemImage(Image* value);
    const std::vector<OptionData>& get_options() const { return m_Options.options; }
    void set_options(std::vector<OptionData> value);
    DropdownEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(DropdownEvent* value) { m_OnValueChanged = value; }
    int get_value() const { return m_Value; }
    void set_value(int value);

    void RefreshShownValue();
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& options);
    void AddOptions(const std::vector<Sprite*>& options);
    void ClearOptions();

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;
    void OnCancel(EventSystems::BaseEventData& eventData) override;
    void Show();
    void Hide();
    void OnSelectItem(Toggle* toggle);

    void Awake() override;
    void OnDisable() override;

    GameObjectRef DropdownList() const { return m_Dropdown; }
    GameObjectRef Blocker() const { return m_Blocker; }
    const std::vector<ScriptRef<DropdownItem>>& Items() const { return m_Items; }
    bool ValidTemplate() const { return m_ValidTemplate; }

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    ScriptRef<MonoObject> m_Template;
    ScriptRef<Text> m_CaptionText;
    ScriptRef<Image> m_CaptionImage;
    ScriptRef<Text> m_ItemText;
    ScriptRef<Image> m_ItemImage;
    int32_t m_Value = 0;
    ScriptRef<DropdownEvent> m_OnValueChanged;

protected:
    virtual GameObjectRef CreateDropdownList(const GameObjectRef& templateObject);
    virtual void DestroyDropdownList(const GameObjectRef& list);
    virtual DropdownItem* CreateItem(DropdownItem* itemTemplate);
    virtual void DestroyItem(DropdownItem*) {}
    virtual GameObjectRef CreateBlocker(Canvas* rootCanvas);
    virtual void DestroyBlocker(const GameObjectRef& blocker);

private:
    void SetupTemplate();
    DropdownItem* AddItem(const OptionData& data, bool selected, DropdownItem* itemTemplate);
    void AlphaFadeList(float duration, float alpha);
    void AlphaFadeList(float duration, float start, float end);
    void SetAlpha(float alpha);
    System::Collections::EnumeratorRoutine DelayedDestroyDropdownList(float delay);
    void DestroyShown();
    void ReleaseItems();

    OptionDataList m_Options;
    GameObjectRef m_Dropdown;
    GameObjectRef m_Blocker;
    std::vector<ScriptRef<DropdownItem>> m_Items;
    CoroutineTween::TweenRunner<CoroutineTween::FloatTween> m_AlphaTweenRunner;
    bool m_ValidTemplate = false;
};
} // namespace OrvaneEngine::UI

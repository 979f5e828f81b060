// The UI's lookups on engine objects answer for each object whatever kinds were looked up before
// it: script behaviours of several classes (one of them derived from several bases), the wrappers
// of a game object and of a transform, and a script object that wraps no engine object.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
namespace ES = OrvaneEngine::EventSystems;

class ScriptComponentsTest : public UIHostTest
{
protected:
    // The engine component the script is attached as, found through the object's component list.
    ::Object* ComponentOf(const std::string& name, const MonoObject* script) const
    {
        Orvane::GameObject& go = Object(name);
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (go.GetComponentPtrAtIndex(i)->GetCachedScriptingObject() == script)
                return go.GetComponentPtrAtIndex(i);
        return nullptr;
    }
};

// The layout's cross-casts from script objects to its interfaces answer as a plain cast does for
// each object, whatever was cast before: a group that is an element and a group controller, a
// fitter that is a self controller, an element that controls nothing, a field that is none.
TEST_F(ScriptComponentsTest, CastsToTheLayoutInterfacesAnswerAsPlainCastsWhateverWasCastBefore)
{
    Build(R"(
Canvas: Canvas
  A: CanvasRenderer Text
  C: CanvasRenderer Image InputField
  D: VerticalLayoutGroup ContentSizeFitter LayoutElement
)");
    using namespace OrvaneEngine::UI;
    std::vector<MonoObject*> objects;
    for (const char* name : {"A", "C", "D"})
    {
        std::vector<MonoObject*> found;
        ScriptComponentsOf(Object(name), found);
        objects.insert(objects.end(), found.begin(), found.end());
    }
    ASSERT_GE(objects.size(), 6u);
    int elements = 0, selfControllers = 0, groups = 0;
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < objects.size(); ++k)
        {
            MonoObject* object = objects[round == 1 ? objects.size() - 1 - k : k];
            const std::string what = std::to_string(k) + ", round " + std::to_string(round);
            ILayoutElement* element = CachedDynamicCast<ILayoutElement>(object);
            EXPECT_EQ(element, dynamic_cast<ILayoutElement*>(object)) << what;
            ILayoutController* controller = CachedDynamicCast<ILayoutController>(object);
            EXPECT_EQ(controller, dynamic_cast<ILayoutController*>(object)) << what;
            EXPECT_EQ(CachedDynamicCast<ILayoutGroupController>(object), dynamic_cast<ILayoutGroupController*>(object))
                << what;
            if (controller != nullptr)
                EXPECT_EQ(CachedDynamicCast<ILayoutSelfController>(controller),
                          dynamic_cast<ILayoutSelfController*>(controller))
                    << what;
            elements += element != nullptr;
            selfControllers += controller != nullptr && dynamic_cast<ILayoutSelfController*>(controller) != nullptr;
            groups += dynamic_cast<ILayoutGroupController*>(object) != nullptr;
        }
    EXPECT_GT(elements, 0);
    EXPECT_GT(selfControllers, 0);
    EXPECT_GT(groups, 0);
}

TEST_F(ScriptComponentsTest, EachLookupAnswersForItsObjectWhateverWasLookedUpBefore)
{
    Build(R"(
Canvas: Canvas
  ES: EventSystem
  A: CanvasRenderer Text
  B: CanvasRenderer Image
  C: CanvasRenderer Image InputField
)");
    auto* text = &Get<OrvaneEngine::UI::Text>("A");
    auto* image = &Get<OrvaneEngine::UI::Image>("B");
    auto* field = &Get<OrvaneEngine::UI::InputField>("C");
    auto* fieldImage = &Get<OrvaneEngine::UI::Image>("C");
    OrvaneEngine::BehaviourRef(image).set_enabled(false);
    ScriptRef<ES::BaseEventData> data = Scripting::New<ES::BaseEventData>(ES::EventSystem::get_current());
    Transform& transformC = Object("C").GetComponentTransform();
    const MonoObject* goWrapper = Scripting::ScriptingWrapperFor(&Object("A"));
    const MonoObject* transformWrapper = Scripting::ScriptingWrapperFor(&transformC);
    ASSERT_NE(goWrapper, nullptr);
    ASSERT_NE(transformWrapper, nullptr);

    struct Case
    {
        const char* what;
        const MonoObject* script;
        ::Object* native;
        Orvane::GameObject* go;
        bool activeOrNotBehaviour;
        bool activeAndEnabled;
    };
    const Case cases[] = {
        {"text", text, ComponentOf("A", text), &Object("A"), true, true},
        {"event data", data.Get(), nullptr, nullptr, true, false},
        {"disabled image", image, ComponentOf("B", image), &Object("B"), false, false},
        {"input field", field, ComponentOf("C", field), &Object("C"), true, true},
        {"game object", goWrapper, &Object("A"), &Object("A"), true, false},
        {"image beside the field", fieldImage, ComponentOf("C", fieldImage), &Object("C"), true, true},
        {"transform", transformWrapper, &transformC, &Object("C"), true, false},
        {"none", nullptr, nullptr, nullptr, true, false},
    };
    // Three rounds, the second backwards: each kind is asked for after each other kind.
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < std::size(cases); ++k)
        {
            const Case& c = cases[round == 1 ? std::size(cases) - 1 - k : k];
            const std::string what = std::string(c.what) + ", round " + std::to_string(round);
            ASSERT_TRUE(c.script == nullptr || c.native != nullptr || c.go == nullptr) << what;
            using namespace OrvaneEngine::UI;
            EXPECT_EQ(NativeOf(c.script), c.native) << what;
            EXPECT_EQ(GameObjectOf(c.script), c.go) << what;
            EXPECT_EQ(TransformOf(c.script), c.go != nullptr ? &c.go->GetComponentTransform() : nullptr) << what;
            EXPECT_EQ(IsActiveOrNotBehaviour(c.script), c.activeOrNotBehaviour) << what;
            EXPECT_EQ(IsActiveAndEnabled(c.script), c.activeAndEnabled) << what;
        }
}
} // namespace
} // namespace UITesting

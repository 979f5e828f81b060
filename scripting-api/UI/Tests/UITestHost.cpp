/*
 * Gives UI tests a small engine to run in: a recording graphics device, a screen they can size and
 * a clock stepped by hand. SetUp registers the script classes and installs the screen, device,
 * default UI shader and tag manager that the canvases then use, and TearDown lets the canvases go
 * before it resets the statics they notify. Build turns a text description into rectangles through
 * MakeRect and attaches classes that ScriptClass finds by name. MakeRect also fills the name map
 * from which Object, Rect and the script lookups answer. Changes made between frames reach the
 * canvases when Frame steps the phases in player order.
 */
#include "scripting-api/UI/Tests/UITestHost.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/UIStatics.h"

#include <sstream>

namespace UITesting
{
void MessageProbe::Record(const std::string& message)
{
    // A probe without a game object is still recorded, as in "?:OnDisable", so the message is not
    // lost.
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    BehaviourScriptTesting::Events().push_back((go != nullptr ? go->GetName() : std::string("?")) + ":" + message);
}

void UIHostTest::SetUp()
{
    // The base fixture goes first: m_TestImage and m_Manager, used below, are inherited from it.
    BehaviourScriptTest::SetUp();
    RegisterScriptingApiClasses();
    // Wrappers of engine objects (materials, textures) take the script classes just registered.
    m_Manager->RebuildClassIDToScriptingClass();
    // Reset here as well as in TearDown, so state left by code that ran earlier in the process
    // does not reach this test.
    OrvaneEngine::UI::ResetUIStatics();
    // The other notifications are virtual overrides; OnTransformChildrenChanged is not, so it is
    // bound here under its name.
    m_MessageProbe = ManagedClassBuilder(m_TestImage, "Tests", "MessageProbe")
                         .Parent(OrvaneEngine::EventSystems::UIBehaviour::Class())
                         .CppType<MessageProbe>()
                         .Method<&MessageProbe::OnTransformChildrenChanged>("OnTransformChildrenChanged");
    m_TestGraphic = ManagedClassBuilder(m_TestImage, "Tests", "TestGraphic")
                        .Parent(OrvaneEngine::UI::Graphic::Class())
                        .CppType<TestGraphic>();
    // The parent is looked up by name, so the script API classes must be registered by this point.
    m_TestCanvasRenderer = ManagedClassBuilder(m_TestImage, "Tests", "TestCanvasRenderer")
                               .Parent(mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"),
                                                            "OrvaneEngine", "CanvasRenderer"))
                               .CppType<TestCanvasRenderer>();
    screen.width = 800;
    screen.height = 600;
    screen.dpi = 0.0f;
    // The manager and the device set below are members of this fixture, so TearDown must clear
    // both pointers before the fixture goes.
    SetScreenManager(&screen);
    // Remembers whether this fixture started the property names; TearDown cleans them up only then
    // and leaves names that were already there alone.
    m_StartedPropertyNames = !Prismel::CommonPropertyNames::IsInitialized();
    if (m_StartedPropertyNames)
        Prismel::CommonPropertyNames::StaticInitialize();
    SetGfxDevice(&device);
    // The app's UI shader under the default UI material: masks need its stencil properties.
    std::string shaderError;
    Shader* uiShader = ContentShadersForTests::LoadContentShader("UI-Default", &shaderError);
    // A failure here leaves SetUp early. The test body is then skipped but TearDown still runs, so
    // it has to cope with a half-finished setup.
    ASSERT_NE(uiShader, nullptr) << shaderError;
    UI::GetDefaultUIMaterial()->SetShader(uiShader);
    // The engine canvas under every script Canvas reads sorting layers from the tag manager.
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    tags->Reset();
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    m_Objects.clear();
}

void UIHostTest::TearDown()
{
    // Disabling the canvases notifies the graphics below, which queue themselves again: that
    // happens before the statics are reset, so nothing outlives the test.
    UI::ReleaseAllCanvasesForTests();
    OrvaneEngine::UI::ResetUIStatics();
    m_Objects.clear();
    BehaviourScriptTest::TearDown();
    // Cleared after the base teardown, so whatever that destroys can still reach a screen and a
    // device.
    SetScreenManager(nullptr);
    SetGfxDevice(nullptr);
    ResetSharedPassContextForTests();
    if (m_StartedPropertyNames)
        Prismel::CommonPropertyNames::StaticCleanup();
}

// With no canvas manager the script will-render event is raised directly, so its listeners run
// even in a test without an engine canvas.
void UIHostTest::Frame()
{
    // The engine canvases follow the screen before input, as in the player loop.
    if (UI::CanvasManager* canvases = UI::GetCanvasManagerPtr())
        canvases->UpdateCanvasRectTransforms();
    UpdateTime();
    m_Delayed->Update(4);
    // Runs once for each fixed step that is due after the clock moved, which may be several or
    // none, and comes before the normal update.
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        m_Delayed->Update(1);
    }
    GetBehaviourManager().Update();
    m_Delayed->Update(2);
    GetLateBehaviourManager().Update();
    m_Delayed->Update(2);
    // The engine's will-render raises the script event, then batches the canvases.
    if (UI::CanvasManager* canvases = UI::GetCanvasManagerPtr())
        canvases->WillRenderCanvases();
    else
        OrvaneEngine::Canvas::SendWillRenderCanvases();
    m_Delayed->Update(32);
}

void UIHostTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

// Only stores the numbers; the canvas rectangles follow at the start of the next Frame.
void UIHostTest::SetScreen(int width, int height, float dpi)
{
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
}

MonoClass* UIHostTest::ScriptClass(const std::string& name) const
{
    if (name == "MessageProbe")
        return m_MessageProbe;
    if (name == "TestGraphic")
        return m_TestGraphic;
    if (name == "TestCanvasRenderer")
        return m_TestCanvasRenderer;
    // Searched in this order and the first match wins. The last place finds classes that a derived
    // fixture adds under the Tests namespace, such as DimensionsHook.
    const std::pair<const char*, const char*> places[] = {
        {"OrvaneEngine.UI.dll", "OrvaneEngine.UI"},
        {"OrvaneEngine.UI.dll", "OrvaneEngine.EventSystems"},
        {"OrvaneEngine.dll", "OrvaneEngine"},
        {"OrvaneEngine.dll", "Tests"},
    };
    for (const auto& [image, nameSpace] : places)
        if (MonoClass* klass = mono_class_from_name(mono_orvane_image_loaded(image), nameSpace, name.c_str()))
            return klass;
    return nullptr;
}

MonoObject& UIHostTest::AddScript(Orvane::GameObject& go, const std::string& className)
{
    MonoClass* klass = ScriptClass(className);
    EXPECT_NE(klass, nullptr) << className;
    MonoBehaviour& behaviour = Attach(go, klass);
    return *behaviour.GetInstance();
}

Orvane::GameObject& UIHostTest::MakeRect(const std::string& name, Orvane::GameObject* parent, float width, float height)
{
    Orvane::GameObject& go = CreateGameObject(name, "RectTransform", nullptr);
    auto& rect = static_cast<UI::RectTransform&>(go.GetComponentTransform());
    if (parent != nullptr)
        rect.SetParent(&parent->GetComponentTransform(), Transform::kLocalPositionStays);
    rect.SetSizeDelta(Vector2f(width, height));
    // A name used again replaces the earlier entry, so lookups return the newest object while the
    // older one stays in the scene.
    m_Objects[name] = &go;
    return go;
}

Orvane::GameObject& UIHostTest::Build(const std::string& description)
{
    std::vector<Orvane::GameObject*> parents; // by depth
    Orvane::GameObject* first = nullptr;
    std::istringstream lines(description);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        // Two spaces make one level; an odd count rounds down, so three spaces also give depth 1.
        const size_t depth = indent / 2;
        std::istringstream words(line.substr(indent));
        std::string name;
        words >> name;
        if (!name.empty() && name.back() == ':')
            name.pop_back();
        // Keeps just the ancestors of this line. After Canvas, Row and A at depths 0, 1 and 2,
        // another line at depth 2 cuts the list to Canvas and Row and takes Row as its parent. A
        // line that skips a level finds a null parent and becomes a root.
        parents.resize(depth);
        Orvane::GameObject* parent = depth > 0 ? parents[depth - 1] : nullptr;
        Orvane::GameObject& go = MakeRect(name, parent);
        parents.push_back(&go);
        if (first == nullptr)
            first = &go;
        std::string word;
        bool inactive = false;
        while (words >> word)
        {
            float w = 0.0f, h = 0.0f;
            // Both numbers must parse, or the word is taken for a class name. A zero width has to
            // be written 0.0, because %f reads "0x0" as one hexadecimal number and then finds no
            // x.
            if (std::sscanf(word.c_str(), "size=%fx%f", &w, &h) == 2)
                static_cast<UI::RectTransform&>(go.GetComponentTransform()).SetSizeDelta(Vector2f(w, h));
            else if (word == "-inactive")
                inactive = true;
            else
                AddScript(go, word);
        }
        // Done after the whole line is read, so the scripts are attached while the object is
        // active, wherever "-inactive" stands.
        if (inactive)
            go.Deactivate(Orvane::kNormalDeactivate);
    }
    EXPECT_NE(first, nullptr) << "empty description";
    return *first;
}

// The name must have come from MakeRect or Build in the current test.
Orvane::GameObject& UIHostTest::Object(const std::string& name) const
{
    auto found = m_Objects.find(name);
    EXPECT_NE(found, m_Objects.end()) << name;
    return *found->second;
}

OrvaneEngine::RectTransformRef UIHostTest::Rect(const std::string& name) const
{
    Transform& transform = Object(name).GetComponentTransform();
    return OrvaneEngine::RectTransformRef(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&transform)));
}

std::vector<MonoObject*> UIHostTest::ScriptsOf(const std::string& name) const
{
    std::vector<MonoObject*> scripts;
    OrvaneEngine::UI::ScriptComponentsOf(Object(name), scripts);
    return scripts;
}
} // namespace UITesting

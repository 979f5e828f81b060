#pragma once
// A UI world outside the test framework, for the benchmarks and fuzz targets that drive whole
// canvases: the object model with the UI, material and font classes, the scripting manager with
// the script API, a clock, delayed calls, a tag manager, a screen of a set size and the null
// device. Frame() steps a frame as the player loop does (update, late update, then the
// canvases' will-render, the UI's rebuild and batching). Made once per process and kept: the
// engine keeps its managers for the process too.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Font.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/UIStatics.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace HeadlessUI
{
// A dynamic font over the bytes of a font file (none: a font without a face), under the name.
inline OrvaneEngine::Font MakeDynamicFont(const std::vector<char>& bytes, int size, const char* name)
{
    using TextRenderingPrivate::Font;
    auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font->SetFontSize(size);
    font->SetFontNames({name});
    font->GetFontData() = bytes;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return OrvaneEngine::Font::Of(font);
}

// The whole file, empty when it cannot be read.
inline std::vector<char> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scripting manager (the one installed, else a new one) with the common and core script
// classes and the class table of every native class and assembly registered so far. A process
// that brings up its parts in turn (a benchmark program's folders) may have registered classes
// or assemblies since the manager was installed: the tables are filled again, as the engine
// fills them after it loads assemblies, or those classes would have no script class.
inline void InstallScriptingManager()
{
    auto* manager = static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kScriptingManager));
    if (manager == nullptr)
    {
        manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        Object::CalculateCachedClassID(manager);
        Object::AllocateAndAssignInstanceID(manager);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
    }
    FillCommonScriptingClasses(manager->GetCommonClasses());
    manager->RebuildClassIDToScriptingClass();
    FillCoreScriptingClasses();
}

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int width = 800;
    int height = 600;
};

class CanvasWorld
{
public:
    CanvasWorld()
    {
        RegisterScriptingApiClasses();
        mono_thread_attach(mono_domain_get());
        if (Object::ClassIDToRTTI(TextRenderingPrivate::Font::kClassID) == nullptr)
            InitializeObjectModel(
                []()
                {
                    RegisterClass_Material();
                    RegisterUIClasses();
                    RegisterClass_Font();
                });
        InstallScriptingManager();
        OrvaneEngine::UI::ResetUIStatics();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        SetGfxDevice(&device);
        SetScreenManager(&screen);
        if (GetTimeManagerPtr() == nullptr)
        {
            time = Produce<TimeManager>();
            time->Reset();
            time->ResetTime(true);
            time->SetCaptureFramerate(60);
            SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        }
        else
            time = GetTimeManagerPtr();
        if (GetDelayedCallManagerPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, Produce<DelayedCallManager>());
        if (GetManagerPtrFromContext(ManagerContext::kTagManager) == nullptr)
        {
            auto* tags = Produce<TagManager>();
            tags->Reset();
            SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        }
    }
    CanvasWorld(const CanvasWorld&) = delete;
    CanvasWorld& operator=(const CanvasWorld&) = delete;

    // A rectangle object under the parent (none: a root) of the size.
    static Orvane::GameObject& MakeRect(const std::string& name, Orvane::GameObject* parent, float width, float height)
    {
        Orvane::GameObject& go = CreateGameObject(name, "RectTransform", nullptr);
        auto& rect = static_cast<UI::RectTransform&>(go.GetComponentTransform());
        if (parent != nullptr)
            rect.SetParent(&parent->GetComponentTransform(), Transform::kLocalPositionStays);
        rect.SetSizeDelta(Vector2f(width, height));
        return go;
    }
    static UI::RectTransform& RectOf(Orvane::GameObject& go)
    {
        return static_cast<UI::RectTransform&>(go.GetComponentTransform());
    }
    // The script class by name from the UI library (either namespace) or the engine library.
    static MonoClass* ScriptClass(const char* name)
    {
        const std::pair<const char*, const char*> places[] = {
            {"OrvaneEngine.UI.dll", "OrvaneEngine.UI"},
            {"OrvaneEngine.UI.dll", "OrvaneEngine.EventSystems"},
            {"OrvaneEngine.dll", "OrvaneEngine"},
        };
        for (const auto& [image, nameSpace] : places)
            if (MonoClass* klass = mono_class_from_name(mono_orvane_image_loaded(image), nameSpace, name))
                return klass;
        return nullptr;
    }
    // Attaches the script class, enabled and awake; its instance, null for an unknown class.
    // prepare runs between attaching and waking, as a loaded object's stored fields arrive.
    template<class Prepare>
    static MonoObject* AddScript(Orvane::GameObject& go, const char* className, Prepare&& prepare)
    {
        return AddScriptOfClass(go, ScriptClass(className), prepare);
    }
    // The same for a script class of any image (a game's own behaviours).
    template<class Prepare>
    static MonoObject* AddScriptOfClass(Orvane::GameObject& go, MonoClass* klass, Prepare&& prepare)
    {
        if (klass == nullptr)
            return nullptr;
        auto* behaviour =
            static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(klass)));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        prepare(*behaviour->GetInstance());
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return behaviour->GetInstance();
    }
    static MonoObject* AddScript(Orvane::GameObject& go, const char* className)
    {
        return AddScript(go, className, [](MonoObject&) {});
    }
    template<class T>
    static T& Add(Orvane::GameObject& go, const char* className)
    {
        return *static_cast<T*>(AddScript(go, className));
    }

    // One frame of the player loop's behaviour and canvas steps.
    void Frame()
    {
        if (UI::CanvasManager* canvases = UI::GetCanvasManagerPtr())
            canvases->UpdateCanvasRectTransforms();
        time->Update();
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->Update(4);
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
        CanvasUpdate();
    }
    // The canvases' will-render alone: the UI's layout and graphic rebuild, then batching.
    static void CanvasUpdate()
    {
        if (UI::CanvasManager* canvases = UI::GetCanvasManagerPtr())
            canvases->WillRenderCanvases();
        else
            OrvaneEngine::Canvas::SendWillRenderCanvases();
    }

    GfxDeviceNull device;
    FixedScreen screen;
    TimeManager* time = nullptr;

private:
    template<class T>
    static T* Produce()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};
} // namespace HeadlessUI

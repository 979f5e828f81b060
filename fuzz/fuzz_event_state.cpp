// The stored state of an event read from outside bytes, as a script component holding a click
// event is stored in scene and bundle data: streamed or through the safe reader against the
// class's own type tree. Every read record is then registered on a live listener with its
// stored method name, mode and argument, and the event is invoked: the type-name tidying and
// resolving, the method searches of every mode and the building of the calls run on what was
// read. Nothing may crash, overrun or raise out of the rebuild for any bytes.
// Input: one selector byte (bit 0 the read: streamed or safe), then the object's data.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Events/OrvaneEvent.h"

#include <cstddef>
#include <cstdint>

namespace EventStateFuzz
{
using namespace OrvaneEngine::Events;

struct FuzzClick : OrvaneEvent<>
{
};

struct FuzzButton : OrvaneEngine::MonoBehaviour
{
    ScriptRef<FuzzClick> m_OnClick;
};

// Methods of every parameter kind the modes search for.
struct FuzzListener : OrvaneEngine::MonoBehaviour
{
    void Click() {}
    void Count(int32_t) {}
    void Scale(float) {}
    void Say(MonoString*) {}
    void Toggle(bool) {}
    void Pick(OrvaneEngine::Object*) {}
    void Any(MonoObject*) {}
};

struct Fixture
{
    Fixture()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        RegisterEventClasses();
        MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
        MonoClass* monoBehaviour = mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour");
        MonoClass* click = RegisterEventClass<FuzzClick>(image, "Fuzz", "Click");
        button = ManagedClassBuilder(image, "Fuzz", "Button").Parent(monoBehaviour).CppType<FuzzButton>();
        ManagedClassBuilder(button).AddField(
            {"m_OnClick", MONO_TYPE_CLASS, click, ORVANE_SCRIPT_FIELD_OFFSET(FuzzButton, m_OnClick)});
        ManagedClassBuilder(image, "Fuzz", "Listener")
            .Parent(monoBehaviour)
            .CppType<FuzzListener>()
            .Method<&FuzzListener::Click>("Click")
            .Method<&FuzzListener::Count>("Count")
            .Method<&FuzzListener::Scale>("Scale")
            .Method<&FuzzListener::Say>("Say")
            .Method<&FuzzListener::Toggle>("Toggle")
            .Method<&FuzzListener::Pick>("Pick")
            .Method<&FuzzListener::Any>("Any");
        FillCoreScriptingClasses();
        listener = Scripting::New<FuzzListener>();
        listener->m_CachedPtr.store(&fakeNative); // counts as a live engine object
        ScriptRef<FuzzButton> sample = Scripting::New<FuzzButton>();
        sample->m_OnClick = ScriptRef<FuzzClick>(new FuzzClick());
        sample->m_OnClick->GetPersistentCallGroup().AddListener();
        ProxyTransfer proxy(tree, 0, nullptr, 0);
        proxy.BeginTransfer("Base", "Button", nullptr, 0);
        TransferScriptingObject(proxy, sample.Get(), button, nullptr);
        proxy.EndTransfer();
    }

    MonoClass* button = nullptr;
    ScriptRef<FuzzListener> listener;
    int fakeNative = 0;
    TypeTree tree;
};

void Read(Fixture& fixture, const dynamic_array<uint8_t>& bytes, MonoObject* instance, bool safe)
{
    MemoryCacheReader cacher(bytes);
    if (!safe)
    {
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        TransferScriptingObject(reader, instance, fixture.button, nullptr);
        cache.End();
        return;
    }
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(fixture.tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "Button", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, instance, fixture.button, nullptr);
        reader.EndTransfer();
    }
    cache.End();
}
} // namespace EventStateFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace EventStateFuzz;
    static Fixture* fixture = new Fixture();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    {
        ScriptRef<FuzzButton> button = Scripting::New<FuzzButton>();
        Read(*fixture, bytes, button.Get(), (data[0] & 1) != 0);
        if (FuzzClick* event = button->m_OnClick.Get())
        {
            PersistentCallGroup& group = event->GetPersistentCallGroup();
            for (int i = 0; i < group.get_Count(); ++i)
                if (PersistentCall* call = group.GetListener(i))
                    call->RegisterPersistentListener(fixture->listener.Get(), ScriptStringText(call->get_methodName()));
            event->DirtyPersistentCalls();
            event->Invoke();
        }
    }
    mono_gc_collect(0);
    return 0;
}

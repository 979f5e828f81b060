// ToJson and FromJson of a script object holding a list of 10,000 small structs, and of an
// object of 50 scalar fields, against RapidJSON alone: a Writer over the same values, and a
// parse plus a walk of the document into the same native structs.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/JSONSerialize/JSONUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// Times JSON conversion of two script objects, each against a RapidJSON loop over the same data.
// One shared setup starts the runtime, describes the managed classes from the C++ structs below,
// and fills the objects and a native copy of the list. The write rows start from those values. The
// parse rows start from text that the engine's own ToJson produced before timing began, so both
// sides read the same bytes. The engine rows also collect garbage inside the timed loop.
constexpr int kItems = 10000;
constexpr int kScalars = 50;

// The layout is shared with the managed runtime: the setup registers sizeof(Item) and the offset
// of each field, then copies whole values into the managed array's elements. A field added,
// removed or retyped here needs the same change in the AddField calls.
struct Item
{
    int32_t id;
    float weight;
    int32_t count;
};

// Derives from MonoObject so that the object mono_object_new returns for listClass can be cast to
// it. The reference points to the managed list, whose elements live in a separate array.
struct ItemList : MonoObject
{
    ScriptRef<System::Collections::Generic::ListBase> m_Items;
};

// The one C++ array backs fifty separate managed fields: field i is registered at the array's
// offset plus i * 4, so "f3" lies 12 bytes after "f0". The registration relies on the elements
// being four bytes wide. The parse baseline also uses the struct as an ordinary local.
struct Scalars : MonoObject
{
    int32_t values[kScalars] = {};
};

std::string ScalarName(int i)
{
    std::string name(1, 'f');
    name += std::to_string(i);
    return name;
}

// Building this changes process-wide state (memory manager, object model, registered classes), so
// it is reached through TheSetup, which builds it once.
struct Setup
{
    MonoClass* listClass = nullptr;
    MonoClass* scalarsClass = nullptr;
    MonoObject* listType = nullptr;
    MonoObject* scalarsType = nullptr;
    ScriptRef<ItemList> list;
    ScriptRef<Scalars> scalars;
    std::vector<Item> native;
    std::vector<std::string> names;

    // The order matters: the runtime is started before classes are registered, classes are
    // complete before their type objects are requested, and the instances come last because they
    // are allocated from those classes.
    Setup()
    {
        // The memory manager as the engine starts it: the conversions' TempAlloc memory comes
        // from the main thread's temporary stack, as in the app, not from the start-up heap.
        GetMemoryManager().StaticInitialize();
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
        MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
        MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
        MonoClass* object = mono_orvane_defaults().objectClass;
        // Item is a value type, so the managed array stores its elements in place rather than as
        // references. That is what lets the fill loop below write them as plain C++ structs.
        MonoClass* item = ManagedClassBuilder(image, "Bench", "Item").ValueType(int(sizeof(Item))).Serializable();
        ManagedClassBuilder(item).AddField({"id", MONO_TYPE_I4, int32, int(offsetof(Item, id))});
        ManagedClassBuilder(item).AddField({"weight", MONO_TYPE_R4, single, int(offsetof(Item, weight))});
        ManagedClassBuilder(item).AddField({"count", MONO_TYPE_I4, int32, int(offsetof(Item, count))});
        MonoClass* itemList = mono_orvane_generic_list_class(item);
        listClass = ManagedClassBuilder(image, "Bench", "ItemList").Parent(object).Serializable().CppType<ItemList>();
        ManagedClassBuilder(listClass).AddField(
            {"m_Items", MONO_TYPE_GENERICINST, itemList, ORVANE_SCRIPT_FIELD_OFFSET(ItemList, m_Items)});
        scalarsClass = ManagedClassBuilder(image, "Bench", "Scalars").Parent(object).Serializable().CppType<Scalars>();
        // All the names are stored before the first c_str() is taken. Pushing more names later
        // could reallocate the vector and move short strings, which would invalidate pointers
        // already passed to AddField.
        for (int i = 0; i < kScalars; ++i)
            names.push_back(ScalarName(i));
        for (int i = 0; i < kScalars; ++i)
            ManagedClassBuilder(scalarsClass)
                .AddField({names[size_t(i)].c_str(), MONO_TYPE_I4, int32,
                           ORVANE_SCRIPT_FIELD_OFFSET(Scalars, values) + i * 4});
        FillCoreScriptingClasses();
        listType = mono_type_get_object(mono_domain_get(), mono_class_get_type(listClass));
        scalarsType = mono_type_get_object(mono_domain_get(), mono_class_get_type(scalarsClass));

        list = static_cast<ItemList*>(mono_object_new(mono_domain_get(), listClass));
        auto* items =
            static_cast<System::Collections::Generic::ListBase*>(mono_object_new(mono_domain_get(), itemList));
        // The list keeps its element count apart from the array's length, so both are set. With
        // _size left at zero the list would count as empty, however long the array is.
        items->_items = mono_array_new(mono_domain_get(), item, kItems);
        items->_size = kItems;
        list->m_Items = items;
        for (int i = 0; i < kItems; ++i)
        {
            // Item 10 becomes {10, 2.5, 3}. Weights are multiples of 0.25 up to 2499.75, which a
            // float holds exactly, so widening them to double adds no stray digits to the
            // baseline's text.
            Item value{i, float(i) * 0.25f, i % 7};
            native.push_back(value);
            *reinterpret_cast<Item*>(mono_array_addr_with_size(items->_items.Get(), sizeof(Item), uintptr_t(i))) =
                value;
        }
        scalars = static_cast<Scalars*>(mono_object_new(mono_domain_get(), scalarsClass));
        for (int i = 0; i < kScalars; ++i)
            scalars->values[i] = i * 1000;
    }
};

// The static is initialised on the first call, which each row makes before its timed loop. The
// object is never deleted, so its script references are not destroyed during process exit.
Setup& TheSetup()
{
    static Setup* setup = new Setup();
    return *setup;
}

// A benchmark that raised stops with the message.
template<class Call>
void Checked(benchmark::State& state, Call&& call)
{
    // Only MonoException is turned into a benchmark error; any other exception type passes on to
    // the caller.
    try
    {
        call();
    }
    catch (const MonoException& exception)
    {
        state.SkipWithError(exception.GetMessage().c_str());
    }
}

// The text as an internal-call argument; the string is held so that collections keep it.
struct HeldText
{
    explicit HeldText(const std::string& text) : string(scripting_string_new(text.data(), text.size()))
    {
        call.str = string.Get();
    }
    ScriptRef<MonoString> string;
    ICallString call;
};

// Both the conversion and the collection that follows it are inside the timed loop, so the
// reported time is their sum.
void BM_ToJson_Items(benchmark::State& state)
{
    Setup& setup = TheSetup();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(JsonUtility_CUSTOM_ToJson(setup.list.Get(), 0));
        // The text is garbage at once: freed here as the baseline frees its string.
        mono_gc_collect(0);
    }
}
BENCHMARK(BM_ToJson_Items)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_Write_Items(benchmark::State& state)
{
    Setup& setup = TheSetup();
    for (auto _ : state)
    {
        // The buffer is new in each iteration, so the cost of growing it to the full text is
        // measured every time.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("m_Items");
        writer.StartArray();
        for (const Item& item : setup.native)
        {
            writer.StartObject();
            writer.Key("id");
            writer.Int(item.id);
            writer.Key("weight");
            writer.Double(double(item.weight));
            writer.Key("count");
            writer.Int(item.count);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        // The copy gives the baseline an owned string as its result, as ToJson returns one. The
        // length is passed explicitly, so the text is not scanned for its end.
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RapidJSON_Write_Items)->Unit(benchmark::kMillisecond);

void BM_FromJson_Items(benchmark::State& state)
{
    Setup& setup = TheSetup();
    // The input is made once, outside the timing. HeldText must stay alive for the whole loop,
    // because text.call holds a bare pointer and a collection runs after each conversion.
    HeldText text(JsonUtility_CUSTOM_ToJson(setup.list.Get(), 0)->text);
    for (auto _ : state)
    {
        Checked(state, [&] { benchmark::DoNotOptimize(JsonUtility_CUSTOM_FromJson(text.call, setup.listType)); });
        mono_gc_collect(0);
    }
}
BENCHMARK(BM_FromJson_Items)->Unit(benchmark::kMillisecond);

// Returns null when the name is absent, so callers test the pointer before the type. The value
// passed in must be a JSON object, which FindMember requires. The pointer refers into the document
// and is valid only as long as the document is.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// RapidJSON at its best for repeated parses: the values and the parse stack come from pools
// over buffers reused by every iteration, so no iteration pays the system allocator (whose
// first touches of fresh pages otherwise make the baseline swing by a factor of several).
class PooledDocument
{
public:
    using Pool = rapidjson::MemoryPoolAllocator<>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Pool, Pool>;

    // Both pools start at the beginning of static buffers shared by all instances, so only one
    // PooledDocument may be alive at a time. A second would overwrite the first one's values.
    PooledDocument() : m_Values(ValueBuffer(), kValueBytes), m_Stack(StackBuffer(), kStackBytes)
    {
        // The parse stack starts at half its buffer, 524,288 of 1,048,576 bytes. The rest leaves
        // room for the pool's own bookkeeping, which lies in the same buffer, and for growth.
        m_Document.emplace(&m_Values, kStackBytes / 2, &m_Stack);
    }
    Document& Get() { return *m_Document; }

private:
    // The item document needs about 70,000 values: for each of 10,000 items, one object plus three
    // names and three numbers. At 24 bytes or less apiece that is under 1.7 MB, so the pool need
    // not allocate beyond its buffer. Strings parsed in situ stay in the text.
    static constexpr size_t kValueBytes = 8u << 20;
    static constexpr size_t kStackBytes = 1u << 20;
    static char* ValueBuffer()
    {
        static std::vector<char> buffer(kValueBytes);
        return buffer.data();
    }
    static char* StackBuffer()
    {
        static std::vector<char> buffer(kStackBytes);
        return buffer.data();
    }
    // The pools are declared before the document, so they are built before it and destroyed after
    // it. The document holds their addresses, so this object must not be copied or moved.
    Pool m_Values;
    Pool m_Stack;
    std::optional<Document> m_Document;
};

void BM_RapidJSON_ParseWalk_Items(benchmark::State& state)
{
    Setup& setup = TheSetup();
    const std::string text = JsonUtility_CUSTOM_ToJson(setup.list.Get(), 0)->text;
    for (auto _ : state)
    {
        // The same in-situ parse of a copy that FromJson makes.
        std::string copy = text;
        // In-situ parsing rewrites the text and leaves strings pointing into it. The copy is
        // therefore declared before the document, so that it outlives it, and is made anew for
        // each iteration.
        PooledDocument pooled;
        PooledDocument::Document& document = pooled.Get();
        document.ParseInsitu(copy.data());
        std::vector<Item> items;
        if (const rapidjson::Value* array = Member(document, "m_Items"); array != nullptr && array->IsArray())
        {
            // The new elements are zero-initialised, so a member that is missing or of the wrong
            // type leaves its field at 0.
            items.resize(array->Size());
            for (rapidjson::SizeType i = 0; i < array->Size(); ++i)
            {
                const rapidjson::Value& element = (*array)[i];
                if (const rapidjson::Value* id = Member(element, "id"); id != nullptr && id->IsInt())
                    items[i].id = id->GetInt();
                // IsNumber rather than IsDouble, because a whole weight such as item 4's 1.0 may
                // be written without a fraction and would then parse as an integer.
                if (const rapidjson::Value* weight = Member(element, "weight"); weight != nullptr && weight->IsNumber())
                    items[i].weight = float(weight->GetDouble());
                if (const rapidjson::Value* count = Member(element, "count"); count != nullptr && count->IsInt())
                    items[i].count = count->GetInt();
            }
        }
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_RapidJSON_ParseWalk_Items)->Unit(benchmark::kMillisecond);

void BM_ToJson_Scalars(benchmark::State& state)
{
    Setup& setup = TheSetup();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(JsonUtility_CUSTOM_ToJson(setup.scalars.Get(), 0));
        mono_gc_collect(0);
    }
}
BENCHMARK(BM_ToJson_Scalars);

void BM_RapidJSON_Write_Scalars(benchmark::State& state)
{
    Setup& setup = TheSetup();
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        for (int i = 0; i < kScalars; ++i)
        {
            writer.Key(setup.names[size_t(i)].c_str());
            // The values are read straight from the managed object; unlike the items, the scalars
            // have no separate native copy.
            writer.Int(setup.scalars->values[i]);
        }
        writer.EndObject();
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RapidJSON_Write_Scalars);

void BM_FromJson_Scalars(benchmark::State& state)
{
    Setup& setup = TheSetup();
    HeldText text(JsonUtility_CUSTOM_ToJson(setup.scalars.Get(), 0)->text);
    for (auto _ : state)
    {
        Checked(state, [&] { benchmark::DoNotOptimize(JsonUtility_CUSTOM_FromJson(text.call, setup.scalarsType)); });
        mono_gc_collect(0);
    }
}
BENCHMARK(BM_FromJson_Scalars);

void BM_RapidJSON_ParseWalk_Scalars(benchmark::State& state)
{
    Setup& setup = TheSetup();
    const std::string text = JsonUtility_CUSTOM_ToJson(setup.scalars.Get(), 0)->text;
    for (auto _ : state)
    {
        std::string copy = text;
        PooledDocument pooled;
        PooledDocument::Document& document = pooled.Get();
        document.ParseInsitu(copy.data());
        // This Scalars is never handed to the runtime; it only gives the walk the same destination
        // layout as the managed object. Its values start at zero.
        Scalars values;
        // Each field is looked up by name, and FindMember by default compares members one after
        // another. Fifty lookups among fifty members make 1 + 2 + ... + 50 = 1275 name comparisons
        // per iteration.
        for (int i = 0; i < kScalars; ++i)
            if (const rapidjson::Value* value = Member(document, setup.names[size_t(i)].c_str());
                value != nullptr && value->IsInt())
                values.values[i] = value->GetInt();
        benchmark::DoNotOptimize(values.values);
    }
}
BENCHMARK(BM_RapidJSON_ParseWalk_Scalars);
} // namespace

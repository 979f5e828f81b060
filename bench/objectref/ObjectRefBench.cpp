// Liveness and equality of script object handles (ObjectRef over the wrapper slot) against a
// raw pointer test and an atomic load of the slot; OrvaneString.Format against snprintf of the
// same values.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/OrvaneString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
// A multiple of eight, so the pattern in HandleSet gives exactly 128 dead handles and 896 live
// ones.
constexpr int kHandles = 1024;

// Parallel arrays describe the same objects: index i names one wrapper, its handle and its raw
// pointer. The slots point into this struct's own natives array, so a copied or moved set would
// still refer to the old one.
struct HandleSet
{
    HandleSet()
    {
        for (int i = 0; i < kHandles; ++i)
        {
            auto* wrapper = new OrvaneEngine::Object();
            // Every eighth object is dead, as after a Destroy.
            wrapper->m_CachedPtr = i % 8 == 0 ? nullptr : &natives[static_cast<size_t>(i)];
            // Live IDs are distinct, negative and even (i = 1 gives -12, i = 2 gives -14), while
            // the dead ones share 0.
            wrapper->m_InstanceID = i % 8 == 0 ? 0 : -2 * (i + 5);
            wrappers.push_back(wrapper);
            refs.emplace_back(wrapper);
            // Read back from the slot just written, so raw is null exactly where the handle is
            // dead. It is a snapshot: a later change to a slot would not reach it.
            raw.push_back(static_cast<int*>(wrapper->m_CachedPtr.load()));
        }
    }
    // Only the addresses matter, as distinct non-null targets; the ints are never read.
    int natives[kHandles] = {};
    std::vector<OrvaneEngine::Object*> wrappers;
    std::vector<OrvaneEngine::ObjectRef<>> refs;
    std::vector<int*> raw;
};

HandleSet& Handles()
{
    // Built on the first call, which each benchmark makes before its timed loop, and never
    // deleted, so the handles stay valid for the whole process.
    static HandleSet* s_Set = new HandleSet();
    return *s_Set;
}

void BM_ObjectRefAlive(benchmark::State& state)
{
    const auto& refs = Handles().refs;
    for (auto _ : state)
    {
        int alive = 0;
        for (const auto& ref : refs)
            alive += ref ? 1 : 0;
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * kHandles);
}
BENCHMARK(BM_ObjectRefAlive);

void BM_AtomicSlotLoad(benchmark::State& state)
{
    const auto& wrappers = Handles().wrappers;
    for (auto _ : state)
    {
        // The wrapper pointer is tested before its slot is loaded, so this loop pays for two null
        // tests and one acquire load per handle.
        int alive = 0;
        for (const OrvaneEngine::Object* wrapper : wrappers)
            alive += wrapper != nullptr && wrapper->m_CachedPtr.load(std::memory_order_acquire) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * kHandles);
}
BENCHMARK(BM_AtomicSlotLoad);

void BM_RawPointerTest(benchmark::State& state)
{
    const auto& raw = Handles().raw;
    for (auto _ : state)
    {
        // Comes to 896 on every pass, the same count the slot loop reaches.
        int alive = 0;
        for (const int* pointer : raw)
            alive += pointer != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * kHandles);
}
BENCHMARK(BM_RawPointerTest);

void BM_ObjectRefEquality(benchmark::State& state)
{
    const auto& refs = Handles().refs;
    for (auto _ : state)
    {
        int equal = 0;
        // Compares neighbours, so 1,024 handles give 1,023 pairs, which is the count reported as
        // items.
        for (int i = 0; i + 1 < kHandles; ++i)
            equal += refs[static_cast<size_t>(i)] == refs[static_cast<size_t>(i + 1)] ? 1 : 0;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * (kHandles - 1));
}
BENCHMARK(BM_ObjectRefEquality);

void BM_RawPointerEquality(benchmark::State& state)
{
    const auto& raw = Handles().raw;
    for (auto _ : state)
    {
        // Stays 0: the dead entries are eight apart, so two nulls never meet, and live entries
        // have different addresses.
        int equal = 0;
        for (int i = 0; i + 1 < kHandles; ++i)
            equal += raw[static_cast<size_t>(i)] == raw[static_cast<size_t>(i + 1)] ? 1 : 0;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * (kHandles - 1));
}
BENCHMARK(BM_RawPointerEquality);

// The equality the handles' rule asks for, over raw wrapper pointers: two live handles are equal
// when their instance IDs are, so both wrappers are read, as ObjectRef's equality reads them.
void BM_WrapperInstanceIdEquality(benchmark::State& state)
{
    const auto& wrappers = Handles().wrappers;
    for (auto _ : state)
    {
        // Both wrappers are dereferenced without a null test, which holds because the constructor
        // fills every entry.
        int equal = 0;
        for (int i = 0; i + 1 < kHandles; ++i)
            equal += wrappers[static_cast<size_t>(i)]->m_InstanceID.load(std::memory_order_relaxed) ==
                             wrappers[static_cast<size_t>(i + 1)]->m_InstanceID.load(std::memory_order_relaxed)
                         ? 1
                         : 0;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * (kHandles - 1));
}
BENCHMARK(BM_WrapperInstanceIdEquality);

void BM_OrvaneStringFormat(benchmark::State& state)
{
    double value = 3.14159;
    int count = 42;
    for (auto _ : state)
    {
        // Makes the compiler treat value as changed on each pass, so the formatting cannot be
        // moved out of the loop.
        benchmark::DoNotOptimize(value);
        std::string text = OrvaneEngine::OrvaneString::Format("{0:F2} {1}", value, count);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_OrvaneStringFormat);

void BM_Snprintf(benchmark::State& state)
{
    double value = 3.14159;
    int count = 42;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        char buffer[64];
        // Writes "3.14 42" and returns 7, the length without the terminator.
        const int length = std::snprintf(buffer, sizeof(buffer), "%.2f %d", value, count);
        // Building a string here makes this side pay for one too, as Format returns one.
        std::string text(buffer, static_cast<size_t>(length));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Snprintf);
} // namespace

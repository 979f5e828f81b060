// The work a call through a Java handle does on its arguments before the native call: the
// method's signature built from six boxed script values (int, bool, short, long, float,
// double), against the same six descriptors concatenated; and the JNI argument array packed
// from them, against six jvalue filled directly. The native table is the constants one, as on
// this platform.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNINative.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Boxes the six script values once and keeps them for the benchmarks that pass boxed arguments.
// The raw pointers in values are what the helper calls take. Each object also gets a ScriptRef in
// held, because a pointer inside a heap vector is not a root the collector knows of. Works() is
// the check to make before timing anything.
struct SixArguments
{
    SixArguments()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        const int32_t i = 7;
        const bool z = true;
        const int16_t s = -3;
        // The shift starts from an int64_t because 1 << 40 would overflow a plain int. The result
        // needs more than 32 bits, so it can only travel as a long.
        const int64_t j = int64_t{1} << 40;
        const float f = 2.5f;
        const double d = -0.125;
        // The order here fixes the order of the descriptors: Int32, Boolean, Int16, Int64, Single,
        // Double must come out as I, Z, S, J, F, D. Boxing copies each value, so the locals may go
        // out of scope after the constructor.
        values = {Box("Int32", &i), Box("Boolean", &z), Box("Int16", &s),
                  Box("Int64", &j), Box("Single", &f),  Box("Double", &d)};
        for (MonoObject* value : values)
            held.emplace_back(value);
    }
    static MonoObject* Box(const char* name, const void* value)
    {
        return mono_value_box(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", name), value);
    }
    bool Works() const { return OrvaneEngine::AndroidJNIHelper::GetSignature(values) == "(IZSJFD)V"; }

    std::vector<MonoObject*> values;
    std::vector<ScriptRef<MonoObject>> held;
};

SixArguments& TheArguments()
{
    // Built on the first call and shared afterwards. The library may enter a benchmark function
    // several times to settle on an iteration count, and the runtime setup must not be repeated.
    static SixArguments s_Arguments;
    return s_Arguments;
}

void BM_SignatureOfSixBoxedArguments(benchmark::State& state)
{
    const SixArguments& args = TheArguments();
    // A runtime that gives another signature is reported as an error, not as a time. The return is
    // needed so that the timing loop is not entered after SkipWithError.
    if (!args.Works())
    {
        state.SkipWithError("the signature is not (IZSJFD)V");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvaneEngine::AndroidJNIHelper::GetSignature(args.values));
}
BENCHMARK(BM_SignatureOfSixBoxedArguments);

void BM_SignatureOfSixDescriptorsBaseline(benchmark::State& state)
{
    const char* descriptors[] = {"I", "Z", "S", "J", "F", "D"};
    // Makes the array's contents opaque to the compiler, which could otherwise build the finished
    // string ahead of the loop.
    benchmark::DoNotOptimize(descriptors);
    for (auto _ : state)
    {
        std::string signature = "(";
        for (const char* descriptor : descriptors)
            signature += descriptor;
        signature += ")V";
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(BM_SignatureOfSixDescriptorsBaseline);

void BM_ArgumentArrayOfSixBoxedValues(benchmark::State& state)
{
    const SixArguments& args = TheArguments();
    if (!args.Works())
    {
        state.SkipWithError("the signature is not (IZSJFD)V");
        return;
    }
    for (auto _ : state)
    {
        // Creation and deletion are both inside the loop, so an iteration measures the whole life
        // of the array, with deletion given the same values it was packed from.
        OrvaneEngine::JValueArray packed = OrvaneEngine::AndroidJNIHelper::CreateJNIArgArray(args.values);
        benchmark::DoNotOptimize(packed.data());
        OrvaneEngine::AndroidJNIHelper::DeleteJNIArgArray(args.values, packed);
    }
}
BENCHMARK(BM_ArgumentArrayOfSixBoxedValues);

void BM_ArgumentArrayOfSixValuesBaseline(benchmark::State& state)
{
    int32_t i = 7;
    bool z = true;
    int16_t s = -3;
    int64_t j = int64_t{1} << 40;
    float f = 2.5f;
    double d = -0.125;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(i);
        OrvaneEngine::JValueArray packed(6);
        // Each slot is written through the union member that matches its descriptor, so slot 3, a
        // J, goes through .j.
        packed[0].i = i;
        packed[1].z = z;
        packed[2].s = s;
        packed[3].j = j;
        packed[4].f = f;
        packed[5].d = d;
        benchmark::DoNotOptimize(packed.data());
    }
}
BENCHMARK(BM_ArgumentArrayOfSixValuesBaseline);
} // namespace

// The poll a text field makes every frame while the keyboard is open: text, active, done and
// wasCanceled of a script keyboard, called through the internal calls a script reaches (the text
// as a new script string, collected every 64 polls as a frame's garbage would be), against the
// four calls of the shell's keyboard made directly; the three flags alone, both ways; and the
// script string alone.
#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/TouchScreenKeyboard.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using Keyboard = OrvaneEngine::TouchScreenKeyboard*;
constexpr int kPollsPerCollection = 64;

struct OpenKeyboard
{
    OpenKeyboard()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        OrvaneEngine::TouchScreenKeyboard::Register();
        KeyboardDelegate::Initialize();
        SetKeyboardHost(&GetShellKeyboardHost());
        keyboard = OrvaneEngine::TouchScreenKeyboard::Open("1380013", 4);
        iphone::DeliverOrvaneUIEvents();
        text = LookupInternalCall<MonoString*(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_text");
        active = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_active");
        done = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_done");
        canceled = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_wasCanceled");
    }
    bool Works() const { return keyboard && text && active && done && canceled && OrvaneKeyboard_IsActive(); }

    ScriptRef<OrvaneEngine::TouchScreenKeyboard> keyboard;
    MonoString* (*text)(Keyboard) = nullptr;
    bool (*active)(Keyboard) = nullptr;
    bool (*done)(Keyboard) = nullptr;
    bool (*canceled)(Keyboard) = nullptr;
};

OpenKeyboard& TheKeyboard()
{
    static OpenKeyboard s_Keyboard;
    return s_Keyboard;
}

void BM_ScriptKeyboardPoll(benchmark::State& state)
{
    OpenKeyboard& open = TheKeyboard();
    if (!open.Works())
    {
        state.SkipWithError("the keyboard did not open");
        return;
    }
    Keyboard keyboard = open.keyboard.Get();
    int polls = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(open.text(keyboard));
        benchmark::DoNotOptimize(open.active(keyboard));
        benchmark::DoNotOptimize(open.done(keyboard));
        benchmark::DoNotOptimize(open.canceled(keyboard));
        if (++polls == kPollsPerCollection)
        {
            polls = 0;
            mono_gc_collect(0);
        }
    }
    if (!open.active(keyboard))
        state.SkipWithError("the keyboard closed during the runs");
}
BENCHMARK(BM_ScriptKeyboardPoll);

void BM_ShellKeyboardPollBaseline(benchmark::State& state)
{
    if (!TheKeyboard().Works())
    {
        state.SkipWithError("the keyboard did not open");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(OrvaneKeyboard_GetText());
        benchmark::DoNotOptimize(OrvaneKeyboard_IsActive());
        benchmark::DoNotOptimize(OrvaneKeyboard_IsDone());
        benchmark::DoNotOptimize(OrvaneKeyboard_WasCanceled());
    }
}
BENCHMARK(BM_ShellKeyboardPollBaseline);
// The same poll without the text: what the three flags cost through the internal calls and the
// keyboard host, against the three shell calls.
void BM_ScriptKeyboardFlags(benchmark::State& state)
{
    OpenKeyboard& open = TheKeyboard();
    if (!open.Works())
    {
        state.SkipWithError("the keyboard did not open");
        return;
    }
    Keyboard keyboard = open.keyboard.Get();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(open.active(keyboard));
        benchmark::DoNotOptimize(open.done(keyboard));
        benchmark::DoNotOptimize(open.canceled(keyboard));
    }
}
BENCHMARK(BM_ScriptKeyboardFlags);

void BM_ShellKeyboardFlagsBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(OrvaneKeyboard_IsActive());
        benchmark::DoNotOptimize(OrvaneKeyboard_IsDone());
        benchmark::DoNotOptimize(OrvaneKeyboard_WasCanceled());
    }
}
BENCHMARK(BM_ShellKeyboardFlagsBaseline);

// What the text getter adds: a script string made from the text and left to the collector
// (collected every 64 as above), against the text copied into a std::string, as the shell call
// hands it back. A phone number, and a text too long for a string's own buffer.
const char* const kTexts[] = {"1380013", "the verification code was sent to 1380013"};

void BM_ScriptStringFromText(benchmark::State& state)
{
    TheKeyboard();
    const std::string text = kTexts[state.range(0)];
    int made = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
        if (++made == kPollsPerCollection)
        {
            made = 0;
            mono_gc_collect(0);
        }
    }
    mono_gc_collect(0);
}
BENCHMARK(BM_ScriptStringFromText)->Arg(0)->Arg(1);

void BM_StdStringFromTextBaseline(benchmark::State& state)
{
    const std::string text = kTexts[state.range(0)];
    for (auto _ : state)
    {
        std::string copy(text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StdStringFromTextBaseline)->Arg(0)->Arg(1);
} // namespace

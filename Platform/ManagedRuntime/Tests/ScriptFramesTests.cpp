/*
 * Checks that C++ function signatures turn into managed-style names, that one thread's script
 * frames stay out of another's trace, and that the console's writer can be swapped while other
 * threads print. The signature cases pass through a helper that flattens each parsed method into
 * one line of text. The console test counts characters over all its writers, so it sees whether
 * whole lines arrived whichever writer took them.
 */
#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"
#include "Platform/ManagedRuntime/StackTrace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using System::Diagnostics::DescribeCppFunction;
using System::Diagnostics::StackFrameMethod;

// Gives "[namespace|type] name(parameters)", or "[] " in front when there is no declaring type, so
// one string comparison covers all the parts.
std::string Describe(const char* signature)
{
    const StackFrameMethod method = DescribeCppFunction(signature);
    std::string text = method.hasDeclaringType ? "[" + method.typeNamespace + "|" + method.typeName + "] " : "[] ";
    text += method.name + "(";
    for (size_t i = 0; i < method.parameterTypeNames.size(); ++i)
        text += (i == 0 ? "" : ",") + method.parameterTypeNames[i];
    return text + ")";
}

TEST(ScriptFrames, CppSignaturesBecomeTypeMethodAndParameterNames)
{
    struct Case
    {
        const char* signature;
        const char* expected;
    };
    // The last scope before the method is the type and the scopes before it join with dots. Commas
    // and "::" inside template arguments must not split a name, "(void)" means no parameters, and
    // a lambda takes the name of the method around it.
    const Case cases[] = {
        {"void Game::UI::Dialog::Open(const std::string &, int)", "[Game.UI|Dialog] Open(string&,int)"},
        {"static int Login::Start()", "[|Login] Start()"},
        {"int main()", "[] main()"},
        {"void FreeFunction(void)", "[] FreeFunction()"},
        {"std::vector<int> Ns::Box<std::pair<int, int>>::Items(std::map<int, float> *) const",
         "[Ns|Box<std::pair<int, int>>] Items(map<int, float>*)"},
        {"auto Game::Entry::Awake()::(anonymous class)::operator()() const", "[Game|Entry] Awake()"},
        {"", "[] ()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.signature), c.expected) << c.signature;
}

TEST(ScriptFrames, EachThreadKeepsItsOwnRecord)
{
    static const ScriptSourcePosition position{"void Game::A::Run()", "/src/A.cpp", 3};
    // The scope stays open on this thread until the test ends, so the empty trace below comes from
    // the other thread having no frames, not from a closed scope.
    ScriptFrames::SourceScope outer(position);
    EXPECT_EQ(ScriptFrames::RawStackTrace(), "Game.A:Run () in: /src/A.cpp:3\n");
    std::string other = "unset";
    std::thread([&] { other = ScriptFrames::RawStackTrace(); }).join();
    EXPECT_EQ(other, "");
}

// A writer that counts the characters written through it.
struct CountingWriter : System::IO::TextWriter
{
    // Relaxed counting is enough, since the total that is checked is read after the writing
    // threads were joined.
    void Write(char) override { count.fetch_add(1, std::memory_order_relaxed); }
    void Write(const std::string& value) override
    {
        count.fetch_add(static_cast<int>(value.size()), std::memory_order_relaxed);
    }
    std::atomic<int> count{0};
};

TEST(ConsoleConcurrent, WritersMayBeReplacedWhileOtherThreadsWrite)
{
    // These references keep the writers alive after the console lets go of them, so their counts
    // can still be added up.
    std::vector<ScriptRef<CountingWriter>> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back(new CountingWriter());
    System::Console::SetOut(writers[0]);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [&]
            {
                while (!stop.load(std::memory_order_acquire))
                    System::Console::WriteLine("line");
            });
    auto written = [&]
    {
        int total = 0;
        for (const auto& writer : writers)
            total += writer->count.load();
        return total;
    };
    // Swaps until the writers have written a good deal meanwhile.
    for (int round = 0; round < 200 || written() < 5000; ++round)
    {
        System::Console::SetOut(writers[static_cast<size_t>(round % 8)]);
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    const int total = written();
    EXPECT_EQ(total % 5, 0); // "line" and its line break, never half of it
    System::Console::ResetForTests();
    EXPECT_NE(System::Console::Out().Get(), static_cast<System::IO::TextWriter*>(writers[0].Get()));
}
} // namespace

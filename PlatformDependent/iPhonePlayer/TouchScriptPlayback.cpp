/*
 * Loads an input script and plays its touches into the engine view, one script frame per call.
 * Loading parses the file into a player and hands it sinks for keys and a check for logged lines.
 * If the script waits on log texts, a log handler is installed that marks each text once a line
 * contains it, and the player asks for those marks through WasLogged(). Lines may be logged on any
 * thread, so the marks sit behind a mutex and the handler state is atomic; the player itself has
 * no lock.
 */
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"

#include "Platform/Application/TouchScript.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::unique_ptr<TouchScriptPlayer> s_Player;

// The wait lines' texts and which of them the app has logged. Lines are logged from any thread.
struct AwaitedLog
{
    // Guards both lists. logged[i] belongs to texts[i], so the two must change together and keep
    // the same length.
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<bool> logged;
};

// Built on first use, which the language makes thread-safe, so it is ready for whichever thread
// logs first.
AwaitedLog& Awaited()
{
    static AwaitedLog awaited;
    return awaited;
}

// The app's own handler, which the noting one passes every line on to.
std::atomic<LogEntryHandler> s_AppHandler{nullptr};
std::atomic<bool> s_Noting{false};

bool NoteLoggedLine(LogType type, const char* format, va_list args)
{
    // Longer lines are seen by their first 4 KiB, where a line's subject stands.
    char line[4096];
    // Formatting uses up an argument list, and the app's handler still needs args unread, so a
    // copy is formatted.
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    {
        AwaitedLog& awaited = Awaited();
        std::lock_guard<std::mutex> hold(awaited.lock);
        // A text counts once it appears anywhere in a line, and its mark then stays set.
        for (size_t i = 0; i < awaited.texts.size(); ++i)
            if (!awaited.logged[i] && std::strstr(line, awaited.texts[i].c_str()) != nullptr)
                awaited.logged[i] = true;
    }
    // The lock is released by now, so an app handler that logs something itself can come back here
    // without a deadlock. With no app handler the result is true.
    LogEntryHandler next = s_AppHandler.load();
    return next == nullptr || next(type, format, args);
}


bool WasLogged(const std::string& text)
{
    AwaitedLog& awaited = Awaited();
    std::lock_guard<std::mutex> hold(awaited.lock);
    // Compares whole texts, since the player asks with the wait text and not with the logged line.
    // A text that waits twice is marked in both places by the same line.
    for (size_t i = 0; i < awaited.texts.size(); ++i)
        if (awaited.logged[i] && awaited.texts[i] == text)
            return true;
    return false;
}
} // namespace

bool OrvaneLoadInputScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ErrorString(("Input script: cannot open " + path).c_str());
        return false;
    }
    // Room for one byte above the limit: a file of exactly the limit passes, and a larger one
    // shows itself by filling that byte, without being read to its end.
    std::string text(TouchScript::kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > TouchScript::kMaxFileSize)
    {
        ErrorString(("Input script: " + path + " is larger than the 4 MiB a script may be").c_str());
        return false;
    }
    std::vector<std::string> errors;
    std::vector<TouchScriptEvent> events = TouchScript::Parse(text, &errors);
    for (const std::string& error : errors)
        ErrorString(("Input script " + path + ": " + error + " (line skipped)").c_str());
    // Replaces an earlier script only now, after the file was accepted; a failed load leaves the
    // earlier player in place.
    s_Player = std::make_unique<TouchScriptPlayer>(std::move(events), GetEngineTouchView());
    s_Player->SetBackKeySink(OrvanePressBackKey);
    s_Player->SetKeyStateSink([](int key, bool down) { OrvaneSetKeyState(key, down ? 1 : 0); });
    s_Player->SetLoggedCheck(WasLogged);
    std::vector<std::string> texts = s_Player->WaitTexts();
    if (!texts.empty())
    {
        {
            AwaitedLog& awaited = Awaited();
            std::lock_guard<std::mutex> hold(awaited.lock);
            // Marks and texts are swapped under one lock, so the handler cannot see lists of
            // different lengths. Lines logged before this point do not satisfy a wait.
            awaited.logged.assign(texts.size(), false);
            awaited.texts = std::move(texts);
        }
        // Every line still goes where it went: the noting handler only looks, then passes it on.
        s_Noting = true;
        SetLogEntryHandler(NoteLoggedLine);
    }
    return true;
}

void OrvanePlayInputScriptFrame()
{
    if (!s_Player)
        return;
    s_Player->PlayNextFrame([](const TouchSet& touches, const TouchSet& allTouches)
                            { OrvaneSendTouchesMoved(touches, allTouches); });
}

LogEntryHandler OrvaneInputScriptLogHandler(LogEntryHandler app)
{
    // Stored even when no script waits, so that a script loaded later knows where to pass the
    // lines on.
    s_AppHandler = app;
    return s_Noting ? NoteLoggedLine : app;
}

bool OrvaneInputScriptHolding()
{
    return s_Player && s_Player->Holding();
}

double OrvaneInputScriptTime()
{
    return s_Player ? s_Player->Time() : -1.0;
}

void ResetInputScriptForTests()
{
    s_Player.reset();
}

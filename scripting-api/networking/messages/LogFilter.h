#pragma once
// LogFilter: the library's one diagnostic level. Lower levels let more through; a line of a
// given kind is written only when its test holds (logDebug for debug lines, logWarn for
// warnings, ...). A level of 6 or more silences everything.
namespace OrvaneEngine::Networking
{
struct LogFilter
{
    static constexpr int Dev = 0;
    static constexpr int Debug = 1;
    static constexpr int Info = 2;
    static constexpr int Warn = 3;
    static constexpr int Error = 4;
    static constexpr int Fatal = 5;
    static constexpr int kDefaultLevel = Info;

    static int get_currentLogLevel() { return s_CurrentLogLevel; }
    static void set_currentLogLevel(int value) { s_CurrentLogLevel = value; }

    static bool get_logDev() { return s_CurrentLogLevel <= Dev; }
    static bool get_logDebug() { return s_CurrentLogLevel < Info; }
    static bool get_logInfo() { return s_CurrentLogLevel < Warn; }
    static bool get_logWarn() { return s_CurrentLogLevel < Error; }
    static bool get_logError() { return s_CurrentLogLevel < Fatal; }
    static bool get_logFatal() { return s_CurrentLogLevel < 6; }

    static void ResetForTests() { s_CurrentLogLevel = kDefaultLevel; }

private:
    static int s_CurrentLogLevel;
};
} // namespace OrvaneEngine::Networking

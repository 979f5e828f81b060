#pragma once
// The record the engine logs for a managed exception, and the reading of the first source
// location out of a stack trace.
#include <string>

struct StackTraceInfo
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int errorNum = 0;
    std::string file;
    int line = 0;
};

// The path and line of the first "(at path:line)" frame, skipping frames on a drive path
// outside the current folder. Sets both or neither; nothing while no file system is mounted.
void ExceptionToLineAndPath(const std::string& stackTrace, int& line, std::string& path);

// The stripped form of a managed stack trace, by the script library's cleaner when it is
// loaded; without it the trace stays as it is.
void PostprocessStacktrace(const char* stackTrace, std::string& stripped);

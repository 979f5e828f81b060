#pragma once
// Profiler and RuntimeUndo: the script services this player does not offer. The profiler
// reports itself supported but never records; its switches read off and refuse changes with an
// error. Only the memory totals are real: the engine memory manager's.
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/ObjectRef.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine
{
struct Profiler
{
    static bool get_supported() { return true; }
    static bool get_enabled() { return false; }
    static void set_enabled(bool);
    static bool get_enableBinaryLog() { return false; }
    static void set_enableBinaryLog(bool);
    static ScriptRef<MonoString> get_logFile() { return nullptr; }
    static void set_logFile(const std::string&);
    static int get_maxNumberOfSamplesPerFrame() { return 0; }
    static void set_maxNumberOfSamplesPerFrame(int) {}
    static uint32_t get_usedHeapSize() { return 0; }
    static void AddFramesFromFile(const std::string&) {}
    static void BeginSample(const std::string& name) { BeginSampleOnly(name); }
    static void BeginSample(const std::string&, const ObjectRefBase&) {}
    static void EndSample() {}
    static int GetRuntimeMemorySize(const ObjectRefBase&) { return 0; }
    static uint32_t GetMonoHeapSize() { return 0; }
    static uint32_t GetMonoUsedSize() { return 0; }
    static uint32_t GetTotalAllocatedMemory();
    static uint32_t GetTotalReservedMemory();
    static uint32_t GetTotalUnusedReservedMemory();

private:
    static void BeginSampleOnly(const std::string&) {}
};

struct RuntimeUndo
{
    static void SetTransformParent(const ObjectRefBase&, const ObjectRefBase&, const std::string&) {}
    static void RecordObject(const ObjectRefBase&, const std::string&) {}
    static void RecordObjects(MonoArray*, const std::string&) {}
};
} // namespace OrvaneEngine

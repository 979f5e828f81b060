#pragma once
// The number of physical processor cores this process can run on: hyper-threads of one core
// count once. Read from the kernel's CPU topology (/sys/devices/system/cpu), else from
// /proc/cpuinfo, else the number of online logical processors; never less than 1.
#include <cstddef>

int GetPhysicalProcessorCountOfHost();

// Distinct ("physical id", "core id") pairs among the processor blocks of a /proc/cpuinfo
// text; blocks without a core id count as one core each. 0 for a text with no processor.
int CountPhysicalCoresInCpuInfo(const char* text, size_t length);

#pragma once
// RenderingPluginEvents: the native callbacks command buffers call when they replay a plug-in
// event. A recording keeps the callback's ID here, never the function's address, so a stream
// can only ever call a function that was handed over through this table.
#include <cstdint>

namespace RenderingPluginEvents
{
using Callback = void (*)(int eventID);

// The callback's ID (the same one each time it is given); 0 for null.
uint32_t Register(Callback callback);
// Null for 0 or an ID this table never gave.
Callback Find(uint32_t id);
// Tests only: the table empties and IDs start again from 1.
void ResetForTests();
} // namespace RenderingPluginEvents

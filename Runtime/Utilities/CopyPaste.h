#pragma once
// The engine's own copy buffer of the immediate-mode GUI (not the system pasteboard).
#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);

#pragma once
// Replacing a small private file in one step: the bytes go to a temporary file of mode 0600
// in the same folder, are flushed, and the temporary file is renamed over the target. A crash
// or a full disk leaves the previous file whole.
#include <cstddef>

// Returns 0 on success, else the errno of the step that failed (the target is untouched).
int WriteFileAtomically(const char* path, const void* data, size_t size);

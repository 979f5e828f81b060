#pragma once
// Shader property identifiers from script strings, for the script bindings of shaders,
// materials, render textures, compute shaders and command buffers.
#include <cstddef>

// A script string arrives as its UTF-8 bytes (not necessarily terminated), or as null for a
// null string, which gives -1 without touching the shader runtime. Short ASCII names (at
// most 255 bytes) are converted on the stack without allocating; any other text is copied
// out, interned and freed.
int ScriptingStringToProperty(const char* utf8, size_t length);

#pragma once
// The shell's folder functions (the bundle, Documents, Library and Caches folders and the
// no-backup switch live in the folder stand-in) and the system fonts to fall back on.
#include "Platform/AppFolders/AppFolders.h"

// Null-terminated list of the font families to try, in order, when a font lacks a character.
const char** OrvaneFontFallbacks();

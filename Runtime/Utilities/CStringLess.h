#pragma once
#include <cstring>

// Orders C strings by their text rather than by address, for maps keyed by names.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

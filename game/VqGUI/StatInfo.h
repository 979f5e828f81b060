// A data asset of seven tuning numbers with their defaults; the game reads none of them yet.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

class StatInfo : public OrvaneEngine::ScriptableObject
{
public:
    float first = 30.0f;
    float second = 2.0f;
    float third = 2.0f;
    float fourth = 10.0f;
    float fifth = 1.5f;
    float sixth = 1.0f;
    float seventh = 5.0f;

    static MonoClass* Register(MonoImage* image);
};

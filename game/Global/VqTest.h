// A test behaviour: asks the singleton registry for an instance and writes a sample XML file
// into the streaming-assets folder.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

struct MonoImage;
struct MonoClass;

class VqTest : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void Update() {}
    void CreateLocalXML();

    // The file it writes.
    static std::string TargetFile();
    static MonoClass* Register(MonoImage* image);

    static constexpr const char* kInstanceName = "Base.LogModelForAndroid";
    static constexpr const char* kFileName = "LocalTest.xml";
};

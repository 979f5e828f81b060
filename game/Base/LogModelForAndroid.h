// A kept behaviour whose methods each write one outside text to the managed log. The text is
// the argument of "{0}", never a format.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace Base
{
class LogModelForAndroid : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void LogDebug(const std::string& text);
    void Error(const std::string& text);
    void Warn(const std::string& text);
    void Info(const std::string& text);

    static MonoClass* Register(MonoImage* image);
};
} // namespace Base

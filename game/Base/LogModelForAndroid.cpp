/*
 * Gives the managed log a behaviour as its entry point, with one forwarding method per log level.
 */
#include "game/Base/LogModelForAndroid.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/LogModule.h"
#include "scripting-api/MonoBehaviourRef.h"

namespace Base
{
// Marks the whole game object, not just this component, to survive scene loads, so the object
// stays available for logging afterwards.
void LogModelForAndroid::Start()
{
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

void LogModelForAndroid::LogDebug(const std::string& text)
{
    LogModule::LogDebug("{0}", text);
}

void LogModelForAndroid::Error(const std::string& text)
{
    LogModule::Error("{0}", text);
}

void LogModelForAndroid::Warn(const std::string& text)
{
    LogModule::Warn("{0}", text);
}

void LogModelForAndroid::Info(const std::string& text)
{
    LogModule::Info("{0}", text);
}

// Describes the class to the managed runtime as a MonoBehaviour subclass. Start is the one method
// bound by name here; the four writers are not.
MonoClass* LogModelForAndroid::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "Base", "LogModelForAndroid")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<LogModelForAndroid>()
        .Method<&LogModelForAndroid::Start>("Start");
}
} // namespace Base

#include "scripting-api/PlayerPrefs.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "scripting-api/InternalCalls.h"

namespace OrvaneEngine
{
namespace
{
// Script strings reach the store as C strings.
std::string CText(const std::string& text)
{
    return std::string(text.c_str());
}
} // namespace

bool PlayerPrefs::TrySetInt(const std::string& key, int value)
{
    return ::PlayerPrefs::SetInt(CText(key), value);
}

bool PlayerPrefs::TrySetFloat(const std::string& key, float value)
{
    return ::PlayerPrefs::SetFloat(CText(key), value);
}

bool PlayerPrefs::TrySetSetString(const std::string& key, const std::string& value)
{
    return ::PlayerPrefs::SetString(CText(key), CText(value));
}

void PlayerPrefs::SetInt(const std::string& key, int value)
{
    if (!TrySetInt(key, value))
        throw PlayerPrefsException(kSetFailedMessage);
}

void PlayerPrefs::SetFloat(const std::string& key, float value)
{
    if (!TrySetFloat(key, value))
        throw PlayerPrefsException(kSetFailedMessage);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    if (!TrySetSetString(key, value))
        throw PlayerPrefsException(kSetFailedMessage);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    return ::PlayerPrefs::GetInt(CText(key), defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    return ::PlayerPrefs::GetFloat(CText(key), defaultValue);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    return ::PlayerPrefs::GetString(CText(key), defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return ::PlayerPrefs::HasKey(CText(key));
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    ::PlayerPrefs::DeleteKey(CText(key));
}

void PlayerPrefs::DeleteAll()
{
    ::PlayerPrefs::DeleteAll();
}

void PlayerPrefs::Save()
{
    ::PlayerPrefs::Sync();
}

void PlayerPrefs::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    if (mono_class_from_name(image, "OrvaneEngine", "PlayerPrefsException") == nullptr)
        ManagedClassBuilder(image, "OrvaneEngine", "PlayerPrefsException")
            .Parent(mono_orvane_defaults().exceptionClass)
            .Serializable()
            .CppType<PlayerPrefsException>();
    const InternalCallEntry entries[] = {
        {"TrySetInt", InternalCallAddress(&TrySetInt)},
        {"TrySetFloat", InternalCallAddress(&TrySetFloat)},
        {"TrySetSetString", InternalCallAddress(&TrySetSetString)},
        {"GetInt", InternalCallAddress(static_cast<int (*)(const std::string&, int)>(&GetInt))},
        {"GetFloat", InternalCallAddress(static_cast<float (*)(const std::string&, float)>(&GetFloat))},
        {"GetString",
         InternalCallAddress(static_cast<std::string (*)(const std::string&, const std::string&)>(&GetString))},
        {"HasKey", InternalCallAddress(&HasKey)},
        {"DeleteKey", InternalCallAddress(&DeleteKey)},
        {"DeleteAll", InternalCallAddress(&DeleteAll)},
        {"Save", InternalCallAddress(&Save)},
    };
    RegisterInternalCalls("OrvaneEngine.PlayerPrefs", entries);
}
} // namespace OrvaneEngine

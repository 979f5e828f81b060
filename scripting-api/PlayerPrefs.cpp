/*
 * Carries preference reads and writes from scripts to the platform store in two steps. The natives
 * in the unnamed namespace turn script strings into std::string and call the static methods, which
 * cut keys at the first NUL and call the store. A refused write travels as false through the
 * TrySet methods; the Set methods used from C++ turn that false into an exception. No value is
 * held here, so the store is the single source of truth.
 */
#include "scripting-api/PlayerPrefs.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "scripting-api/ScriptString.h"

namespace OrvaneEngine
{
namespace
{
// Script strings reach the store as C strings.
std::string CText(const std::string& text)
{
    // Building from the bare pointer stops at the first NUL: three characters 'a', NUL, 'b' come
    // out as just "a".
    return std::string(text.c_str());
}

// The natives scripts call; keys and values cross as script strings, a null one as empty text.
bool PlayerPrefs_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::TrySetInt(TextOrEmpty(key), value);
}

bool PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::TrySetFloat(TextOrEmpty(key), value);
}

bool PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    // A null value is stored as empty text; it does not delete the key.
    return PlayerPrefs::TrySetSetString(TextOrEmpty(key), TextOrEmpty(value));
}

int PlayerPrefs_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(TextOrEmpty(key), defaultValue);
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(TextOrEmpty(key), defaultValue);
}

MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    // A null default has become empty text by the time it is returned, so a script asking for a
    // missing key with a null default gets an empty string, not null.
    return ScriptStringResult(PlayerPrefs::GetString(TextOrEmpty(key), TextOrEmpty(defaultValue)));
}

bool PlayerPrefs_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(TextOrEmpty(key));
}

void PlayerPrefs_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(TextOrEmpty(key));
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
    // Shares the write path with scripts; the message is fixed and does not name the key.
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
    // Just the key is cut at a NUL; the default is handed on as given.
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
    ManagedClassBuilder(image, "OrvaneEngine", "PlayerPrefsException")
        .Parent(mono_orvane_defaults().exceptionClass)
        .Serializable()
        .CppType<PlayerPrefsException>();
    // Scripts are bound to the TrySet natives, so a refused write reaches them as false and no C++
    // exception is thrown on that path. DeleteAll and Save take no strings and are bound directly,
    // without a wrapper.
    InternalCallBinder<void>("OrvaneEngine.PlayerPrefs")
        .Static<&PlayerPrefs_TrySetInt>("TrySetInt")
        .Static<&PlayerPrefs_TrySetFloat>("TrySetFloat")
        .Static<&PlayerPrefs_TrySetSetString>("TrySetSetString")
        .Static<&PlayerPrefs_GetInt>("GetInt")
        .Static<&PlayerPrefs_GetFloat>("GetFloat")
        .Static<&PlayerPrefs_GetString>("GetString")
        .Static<&PlayerPrefs_HasKey>("HasKey")
        .Static<&PlayerPrefs_DeleteKey>("DeleteKey")
        .Static<&DeleteAll>("DeleteAll")
        .Static<&Save>("Save");
}
} // namespace OrvaneEngine

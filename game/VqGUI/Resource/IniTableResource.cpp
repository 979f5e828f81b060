#include "game/VqGUI/Resource/IniTableResource.h"

#include "game/Global/GameLog.h"
#include "game/Global/ResManager.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TextAssetRef.h"

namespace VqGUI::Resource
{
namespace
{
std::optional<std::vector<uint8_t>> ReadAsset(const std::string& name)
{
    if (ResManager::InstanceIfExists() == nullptr)
        return std::nullopt;
    const OrvaneEngine::TextAssetRef asset = ResManager::LoadAsset<OrvaneEngine::TextAsset>(name);
    if (!asset)
        return std::nullopt;
    const ScriptRef<MonoArray> bytes = asset.get_bytes();
    const intptr_t length = bytes ? static_cast<intptr_t>(mono_array_length(bytes.Get())) : 0;
    if (length <= 0)
        return std::vector<uint8_t>();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data.get());
    return std::vector<uint8_t>(data, data + length);
}
} // namespace

void IniTableResource::ReadFileFromStream(const std::string& name, const OnRead& onRead)
{
    GameLog(GameLogLevel::Debug, "Reading the table " + name);
    const std::optional<std::vector<uint8_t>> bytes = s_Reader ? s_Reader(name) : ReadAsset(name);
    if (!bytes)
    {
        GameLog(GameLogLevel::Warning, "The table " + name + " could not be read");
        return;
    }
    if (onRead)
        onRead(*bytes);
}

MonoObject* IniTableResource::FindOrCreate(const std::type_info& type, const char* objectName)
{
    MonoObject* typeObject = OrvaneEngine::AssetBundleRef::TypeOf(type);
    if (const OrvaneEngine::ObjectRef<> found = OrvaneEngine::ObjectRef<>::FindObjectOfType(typeObject))
        return found.GetWrapper();
    return OrvaneEngine::GameObjectRef::New(objectName).AddComponent(typeObject).GetWrapper();
}

void IniTableResource::LoadTable(const std::string& assetName)
{
    ReadFileFromStreamming(assetName, [this, assetName](const std::vector<uint8_t>& bytes)
                           { m_Parser = std::make_unique<IniParser>(assetName, bytes); });
}
} // namespace VqGUI::Resource

/*
 * Gets a table's bytes from the test reader if one is set, else from the resource manager, and
 * parses them into the instance's own parser. It also finds or makes the scene object that carries
 * a table.
 */
#include "game/VqGUI/Resource/IniTableResource.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "game/Global/GameLog.h"
#include "game/Global/ResManager.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"

namespace VqGUI::Resource
{
void IniTableResource::ReadFileFromStream(const std::string& name, const OnRead& onRead)
{
    GameLog(GameLogLevel::Debug, "Reading the table " + name);
    const std::optional<std::vector<uint8_t>> bytes = s_Reader ? s_Reader(name) : ResManager::LoadTextAssetBytes(name);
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
    // The callback runs before this call returns, so capturing this is enough. After a failed read
    // it does not run and m_Parser stays as it was, null on a new instance.
    ReadFileFromStreamming(assetName, [this, assetName](const std::vector<uint8_t>& bytes)
                           { m_Parser = std::make_unique<IniParser>(assetName, bytes); });
}
} // namespace VqGUI::Resource

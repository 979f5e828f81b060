/*
 * Turns an emotion's number into sprites: the table gives the frame names, each name is put behind
 * the folder prefix and loaded, and the finished list is remembered under the number.
 */
#include "game/VqGUI/Resource/EmotionResource.h"

#include "game/Global/ResManager.h"
#include "game/VqGUI/Resource/IniTables.h"
#include "scripting-api/Sprite.h"

namespace VqGUI::Resource
{
namespace
{
ScriptRef<OrvaneEngine::Sprite> LoadSprite(const std::string& path)
{
    if (ResManager::InstanceIfExists() == nullptr)
        return nullptr;
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAssetInternal(
        ResManager::WrapAbPath(path), typeid(OrvaneEngine::Object), ResManager::AssetLoadType::Multi);
    return ScriptRef<OrvaneEngine::Sprite>(dynamic_cast<OrvaneEngine::Sprite*>(asset.GetWrapper()));
}
} // namespace

std::vector<ScriptRef<OrvaneEngine::Sprite>> EmotionResource::GetEmotionAni(int emotion)
{
    if (const auto cached = m_Cache.find(emotion); cached != m_Cache.end())
        return cached->second;
    std::vector<ScriptRef<OrvaneEngine::Sprite>> frames;
    if (Parser() == nullptr)
        return frames;
    for (const std::string& name : LookUpEmotionFrames(*Parser(), emotion))
    {
        const std::string path = kEmotionSpritePrefix + name;
        // A frame whose sprite does not load, or whose asset is of another type, still adds an
        // empty reference, which is then remembered with the others.
        frames.push_back(s_Loader ? s_Loader(path) : LoadSprite(path));
    }
    return m_Cache[emotion] = frames;
}
} // namespace VqGUI::Resource

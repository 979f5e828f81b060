// The animation frames of the chat emotions by number, as sprites of the emotion folder.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "game/VqGUI/Resource/IniTables.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Sprite;
}

namespace VqGUI::Resource
{
class EmotionResource : public SingleIniTable<EmotionResource>
{
public:
    static constexpr const char* kObjectName = "EmotionResource";
    static constexpr const char* kAsset = kEmotionAsset;

    using SpriteLoader = std::function<ScriptRef<OrvaneEngine::Sprite>(const std::string& path)>;
    // Empty and not remembered without a table; an emotion the table lacks is remembered empty.
    std::vector<ScriptRef<OrvaneEngine::Sprite>> GetEmotionAni(int emotion);

    // Tests hand out sprites of their own for the frame paths.
    static void SetSpriteLoaderForTests(SpriteLoader loader) { s_Loader = std::move(loader); }

    static MonoClass* Register(MonoImage* image) { return RegisterTable(image, "EmotionResource"); }

private:
    static inline SpriteLoader s_Loader;
    std::map<int, std::vector<ScriptRef<OrvaneEngine::Sprite>>> m_Cache;
};
} // namespace VqGUI::Resource

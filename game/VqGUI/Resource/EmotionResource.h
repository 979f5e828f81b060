// The animation frames of the chat emotions by number, as sprites of the emotion folder.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "scripting-api/ObjectRef.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Sprite;
}

namespace VqGUI::Resource
{
class EmotionResource : public IniTableResource
{
public:
    static constexpr const char* kObjectName = "EmotionResource";
    using SpriteLoader = std::function<ScriptRef<OrvaneEngine::Sprite>(const std::string& path)>;

    static EmotionResource* GetInstance();
    void Awake();
    void OnDestroy();
    // Empty and not remembered without a table; an emotion the table lacks is remembered empty.
    std::vector<ScriptRef<OrvaneEngine::Sprite>> GetEmotionAni(int emotion);

    // Tests hand out sprites of their own for the frame paths.
    static void SetSpriteLoaderForTests(SpriteLoader loader) { s_Loader = std::move(loader); }

    static MonoClass* Register(MonoImage* image);

private:
    // Holds the wrapper, so a destroyed instance reads as none rather than dangling.
    static inline OrvaneEngine::ObjectRef<EmotionResource> s_Instance;
    static inline SpriteLoader s_Loader;
    std::map<int, std::vector<ScriptRef<OrvaneEngine::Sprite>>> m_Cache;
};
} // namespace VqGUI::Resource

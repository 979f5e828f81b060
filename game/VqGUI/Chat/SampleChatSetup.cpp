/*
 * Stands in for the chat's outside sources so that the dialog can run from the scene alone. Start
 * first installs three replacements, for prefabs, for the emotion table and for sprites, then
 * fills in the labels, the hero and the history, and lastly initialises the dialog, which can then
 * draw on all of them. The table and the sprite loader share a naming scheme: the table lists
 * frame names such as e3_1, and the loader reads the emotion and frame numbers back out of them.
 * The replacements are static hooks that outlive Start, so OnDestroy takes them out again.
 */
#include "game/VqGUI/Chat/SampleChatSetup.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Resource/IniTableResource.h"
#include "game/VqGUI/Resource/IniTables.h"
#include "scripting-api/Color.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Sprite.h"

#include <cstdio>
#include <utility>
#include <string>

namespace VqGUI::Chat
{
namespace
{
// Sets both the number of sections in the table and the number of colour rows, so the two must
// grow together.
constexpr int kSampleEmotions = 10;

// A frame's colour: emotion n's first frame and a darker second one.
OrvaneEngine::Color FrameColour(int emotion, int frame)
{
    static const float kColours[kSampleEmotions][3] = {
        {0.94f, 0.35f, 0.63f}, {0.98f, 0.86f, 0.24f}, {0.24f, 0.47f, 0.9f},  {0.55f, 0.08f, 0.08f},
        {0.98f, 0.7f, 0.16f},  {0.47f, 0.43f, 0.78f}, {0.16f, 0.16f, 0.24f}, {1.0f, 0.59f, 0.59f},
        {0.31f, 0.82f, 0.47f}, {0.35f, 0.55f, 0.67f}};
    const float shade = frame == 0 ? 1.0f : 0.7f;
    // The remainder keeps the index inside the table, so emotion 12 takes row 2; a negative number
    // would not be covered, and the sprite loader turns those away. Frame 1 of emotion 3 has red
    // 0.55 * 0.7 = 0.385.
    const float* c = kColours[emotion % kSampleEmotions];
    return OrvaneEngine::Color(c[0] * shade, c[1] * shade, c[2] * shade, 1.0f);
}

std::string EmotionTable()
{
    std::string table;
    for (int n = 0; n < kSampleEmotions; ++n)
    {
        char block[96];
        // For n = 3 this gives section Emotion3 with frames e3_0 and e3_1. With one-digit numbers
        // a block is 43 characters, well within the buffer.
        std::snprintf(block, sizeof(block), "[Emotion%d]\nCount=2\nFrame0=e%d_0\nFrame1=e%d_1\n", n, n, n);
        table += block;
    }
    return table;
}

GameLogic::ChatHistoryItemPtr Line(int channel, const std::string& sender, const std::string& text, uint64_t guid,
                                   uint64_t time)
{
    auto record = std::make_shared<GameLogic::ChatHistoryItem>();
    // The same name that Start gives the hero data.
    record->AccountPlayerName = SampleChatSetup::kHero;
    record->SenderName = sender;
    record->ChannelType = channel;
    record->SenderGuid = guid;
    record->TimeTick = time;
    record->ParseText(text);
    return record;
}
} // namespace

void SampleChatSetup::Start()
{
    const OrvaneEngine::TransformRef templates = PartTransform(this, kTemplatesName);
    SetChatPrefabSourceForTests(
        [templates](const std::string& name)
        {
            const OrvaneEngine::TransformRef found = templates ? templates.Find(name) : OrvaneEngine::TransformRef();
            // An unknown name gives an empty reference, which callers such as GUIEmotion::Start
            // test for.
            return found ? found.get_gameObject() : OrvaneEngine::GameObjectRef();
        });
    const std::string table = EmotionTable();
    Resource::IniTableResource::SetReaderForTests(
        [table](const std::string& name) -> std::optional<std::vector<uint8_t>>
        {
            // Just the emotion table is served here; other names are reported as having no data.
            if (name != Resource::kEmotionAsset)
                return std::nullopt;
            return std::vector<uint8_t>(table.begin(), table.end());
        });
    Resource::EmotionResource::SetSpriteLoaderForTests(
        [this](const std::string& path) -> ScriptRef<OrvaneEngine::Sprite>
        {
            int emotion = 0, frame = 0;
            // Keeps what follows the last slash. Without a slash, npos + 1 wraps to 0 and the
            // whole path is the name.
            const std::string name = path.substr(path.find_last_of('/') + 1);
            // Both numbers must be read, so a name of another form gets no sprite.
            if (std::sscanf(name.c_str(), "e%d_%d", &emotion, &frame) != 2 || emotion < 0)
                return ScriptRef<OrvaneEngine::Sprite>();
            auto texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4, OrvaneEngine::kTextureFormatARGB32, false);
            // Sixteen equal pixels fill the 4 by 4 texture; Apply then sends them to the graphics
            // side.
            texture->SetPixels(std::vector<OrvaneEngine::Color>(16, FrameColour(emotion, frame)));
            texture->Apply();
            // The caller receives just the sprite, so this list holds the texture until OnDestroy.
            m_Textures.push_back(texture);
            return OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 4, 4),
                                                OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f, 0,
                                                OrvaneEngine::SpriteMeshType::FullRect, OrvaneEngine::Vector4());
        });

    // No string table travels with the sample: the popup's two labels.
    using GameContent::Config::StrDefConfig;
    for (const auto& [id, text] : {std::pair<int, const char*>{20001, "Private chat"}, {20002, "Player info"}})
    {
        // GetStrById answers an unknown id with the missing text, so a label from a loaded string
        // table is kept and not overwritten.
        if (StrDefConfig::GetStrById(id) == GameContent::Config::BaseConfig::MissingText(static_cast<uint32_t>(id)))
            StrDefConfig::SetStr(id, text);
    }
    Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroName = kHero;
    GameLogic::ChatHistory& history = *Singleton<GameLogic::ChatHistory>::Instance();
    history.GameInit();
    const uint64_t now = DateTimeEx::GetCreatetime();
    using GameLogic::ChatLogic;
    // The lines are added oldest first, at 300, 120 and 60 before now, and Mira keeps guid 31 in
    // both of hers.
    history.AddChatHistoryItem(Line(ChatLogic::Talk, "Mira", "Good morning, everyone!", 31, now - 300));
    history.AddChatHistoryItem(Line(ChatLogic::Talk, "Odo", "Morning #01 who is up for the dungeon?", 32, now - 120));
    history.AddChatHistoryItem(Line(ChatLogic::Talk, "Mira", "Count me in #04", 31, now - 60));

    const OrvaneEngine::TransformRef dialogPart = PartTransform(this, kDialogName);
    GUIChatArray* dialog = dialogPart ? dialogPart.GetComponent<GUIChatArray>().GetWrapper() : nullptr;
    // Without the dialog the setup ends here, with the hooks and the history already in place.
    if (dialog == nullptr)
        return;
    dialog->Init(nullptr, false);
    if (dialog->Chat)
    {
        dialog->Chat.GetWrapper()->set_ChannelFilter(ChatLogic::Talk);
        dialog->Chat.GetWrapper()->OnBtnChannelFilter(ChatLogic::Talk);
    }
}

void SampleChatSetup::OnDestroy()
{
    SetChatPrefabSourceForTests(nullptr);
    Resource::IniTableResource::SetReaderForTests(nullptr);
    // This loader captures the object itself, so it must be gone before the object is; the
    // textures are released after it, when no new one can be added.
    Resource::EmotionResource::SetSpriteLoaderForTests(nullptr);
    m_Textures.clear();
}

MonoClass* SampleChatSetup::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "Samples", "SampleChatSetup")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SampleChatSetup>()
        .Method<&SampleChatSetup::Start>("Start")
        .Method<&SampleChatSetup::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Chat

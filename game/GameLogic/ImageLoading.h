// Shows an item icon, a pet picture or a talent icon on the image of its object: from the
// bundles when they hold the frame's sprite, else from the picture cache, which tells the
// image when the picture arrives.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;
class Sprite;

namespace OrvaneEngine
{
class Sprite;
namespace UI
{
class Image;
}
} // namespace OrvaneEngine

namespace GameLogic
{
class ImageLoading : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void OnDestroy();

    void SetItemImage(uint32_t typeId);
    void SetPetImage(uint32_t look);
    void SetPetTantleIcon(uint32_t id);
    void SetImage(const std::string& framePath);
    void SetNull();
    // The picture cache finished a load: shows the awaited picture once it is there.
    void FlushImage();

    void SetImageWidget(OrvaneEngine::UI::Image* image);
    OrvaneEngine::UI::Image* GetImageWidget() const;
    const std::string& FramePath() const { return m_FramePath; }
    bool IsSubscribed() const { return m_Subscription != 0; }
    int32_t FlushCount() const { return m_FlushCount; }

    static MonoClass* Register(MonoImage* image);

    // What was asked for last, for the windows' tests: the kind of picture and its key (the
    // type id, talent or nothing).
    enum class Request : int
    {
        None,
        Item,
        Pet,
        Talent,
        Named,
        Cleared,
    };
    Request LastRequest() const { return m_LastRequest; }
    uint32_t LastKey() const { return m_LastKey; }

private:
    using Lookup = ::Sprite* (*)(uint32_t key, bool& found, std::string& framePath);
    void ShowFromTables(uint32_t key, Lookup lookup);
    void TakeImageWidget();
    void Show(OrvaneEngine::Sprite* sprite);
    void Subscribe();
    void Unsubscribe();

    ScriptRef<MonoObject> m_Image;
    std::string m_FramePath;
    int m_Subscription = 0;
    int32_t m_FlushCount = 0;
    Request m_LastRequest = Request::None;
    uint32_t m_LastKey = 0;
};
} // namespace GameLogic

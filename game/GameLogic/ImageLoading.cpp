/*
 * Puts an icon on an Image widget, from the bundled sprites where possible and otherwise from the
 * texture cache by frame path. A table request whose sprite is not yet cached leaves m_FramePath
 * set and a subscription to the cache's load notice; FlushImage then looks again on each notice
 * and unsubscribes once the sprite is there. The callback captures this object, so the
 * subscription must end before the object does.
 */
#include "game/GameLogic/ImageLoading.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/TextureManager.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace GameLogic
{
namespace
{
VqGameData& Tables()
{
    return Singleton<GameManager>::Instance()->GetGameData();
}

::Sprite* ItemLookup(uint32_t typeId, bool& found, std::string& framePath)
{
    return Tables().GetItemSpriteEx(typeId, found, framePath);
}

::Sprite* PetLookup(uint32_t look, bool& found, std::string& framePath)
{
    return Tables().GetPetSpriteEx(look, found, framePath);
}

::Sprite* TalentLookup(uint32_t id, bool& found, std::string& framePath)
{
    return Tables().GetPetTantleIcon(id, found, framePath);
}
} // namespace

void ImageLoading::SetImageWidget(OrvaneEngine::UI::Image* image)
{
    m_Image = image;
}

// Null when no widget is set, when the reference is not an Image, or when the image is no longer
// alive.
OrvaneEngine::UI::Image* ImageLoading::GetImageWidget() const
{
    auto* image = dynamic_cast<OrvaneEngine::UI::Image*>(m_Image.Get());
    return OrvaneEngine::UI::AliveScript(image) ? image : nullptr;
}

// Keeps a live widget, including one given through SetImageWidget; otherwise it takes the Image on
// this behaviour's own object.
void ImageLoading::TakeImageWidget()
{
    if (GetImageWidget() != nullptr)
        return;
    const OrvaneEngine::MonoBehaviourRef self(this);
    m_Image = self.GetComponent<OrvaneEngine::UI::Image>().GetWrapper();
}

void ImageLoading::Start()
{
    TakeImageWidget();
}

void ImageLoading::OnDestroy()
{
    // The cache's notice list must not call a destroyed image.
    Unsubscribe();
}

void ImageLoading::Show(OrvaneEngine::Sprite* sprite)
{
    if (OrvaneEngine::UI::Image* image = GetImageWidget())
        image->set_sprite(sprite);
}

void ImageLoading::Subscribe()
{
    // A nonzero id marks a live subscription, so repeated requests never register the callback
    // twice.
    if (m_Subscription != 0)
        return;
    m_Subscription = TextureManager::get_Instance()->AddImageLoaded([this] { FlushImage(); });
}

void ImageLoading::Unsubscribe()
{
    if (m_Subscription == 0)
        return;
    // Asks only for an existing manager, so that teardown does not create one; the id is cleared
    // either way.
    if (TextureManager* manager = TextureManager::InstanceIfExists())
        manager->RemoveImageLoaded(m_Subscription);
    m_Subscription = 0;
}

void ImageLoading::ShowFromTables(uint32_t key, Lookup lookup)
{
    TakeImageWidget();
    bool found = false;
    ::Sprite* bundled = lookup(key, found, m_FramePath);
    if (bundled != nullptr)
        Show(OrvaneEngine::Sprite::From(bundled));
    if (found)
        return;
    // Subscribes before asking the cache, so a notice raised during GetSprite would still arrive.
    // If the sprite is already there, the subscription is dropped again at once.
    Subscribe();
    OrvaneEngine::Sprite* cached = TextureManager::get_Instance()->GetSprite(m_FramePath);
    if (cached == nullptr)
        return;
    Unsubscribe();
    Show(cached);
}

void ImageLoading::SetItemImage(uint32_t typeId)
{
    m_LastRequest = Request::Item;
    m_LastKey = typeId;
    ShowFromTables(typeId, &ItemLookup);
}

void ImageLoading::SetPetImage(uint32_t look)
{
    m_LastRequest = Request::Pet;
    m_LastKey = look;
    ShowFromTables(look, &PetLookup);
}

void ImageLoading::SetPetTantleIcon(uint32_t id)
{
    m_LastRequest = Request::Talent;
    m_LastKey = id;
    ShowFromTables(id, &TalentLookup);
}

void ImageLoading::SetImage(const std::string& framePath)
{
    m_LastRequest = Request::Named;
    m_LastKey = 0;
    TakeImageWidget();
    m_FramePath = framePath;
    // The bundled sprite has priority; the cache is asked only when none loads.
    OrvaneEngine::Sprite* sprite =
        OrvaneEngine::Sprite::From(VqGameData::LoadSprite(VqGameData::SpritePathOf(framePath)));
    if (sprite == nullptr)
    {
        sprite = TextureManager::get_Instance()->GetSprite(framePath);
        if (sprite == nullptr)
            return;
        Unsubscribe();
    }
    Show(sprite);
}

void ImageLoading::SetNull()
{
    m_LastRequest = Request::Cleared;
    m_LastKey = 0;
    Show(nullptr);
}

void ImageLoading::FlushImage()
{
    if (m_FramePath.empty())
        return;
    // The notice does not say which image was loaded, so this object checks for its own path and
    // stays subscribed while the answer is null.
    if (OrvaneEngine::Sprite* sprite = TextureManager::get_Instance()->GetSprite(m_FramePath))
    {
        // This can run from within the manager's own notice, so RemoveImageLoaded has to cope with
        // a removal during delivery.
        Unsubscribe();
        Show(sprite);
    }
    LogModule::LogDebug("ImageLoading: refresh {0} of {1}", m_FlushCount, m_FramePath);
    ++m_FlushCount;
}

MonoClass* ImageLoading::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "ImageLoading")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ImageLoading>()
        .Method<&ImageLoading::Start>("Start")
        .Method<&ImageLoading::OnDestroy>("OnDestroy");
}
} // namespace GameLogic

/*
 * Plays a list of sprites on the Image of its own object. Awake fetches that image, Start shows
 * the first sprite, and Update gathers frame time until the interval is exceeded, then moves on by
 * one. An empty list leaves the image as it is.
 */
#include "game/VqGUI/GUICtrl/ImageAni.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
void ImageAni::Awake()
{
    m_Image = OwnObject(this).GetComponent<OrvaneEngine::UI::Image>().GetWrapper();
}

// Callers must make sure the list is not empty and m_FrameIndex lies inside it; there is no check
// here.
void ImageAni::ShowFrame()
{
    if (auto* image = LivePart<OrvaneEngine::UI::Image>(m_Image))
        image->set_sprite(m_Sprites[static_cast<size_t>(m_FrameIndex)].Get());
}

void ImageAni::Start()
{
    m_FrameIndex = 0;
    m_Time = 0.0f;
    if (!m_Sprites.empty())
        ShowFrame();
}

void ImageAni::Update()
{
    if (m_Sprites.empty())
        return;
    const float dt = Clock().FrameDeltaTime();
    if (std::isfinite(dt) && dt > 0.0f)
        m_Time += dt;
    if (!(m_Time > m_FrameInterval))
        return;
    // The list may have shrunk since the last frame.
    m_FrameIndex = m_FrameIndex + 1 < static_cast<int>(m_Sprites.size()) ? m_FrameIndex + 1 : 0;
    ShowFrame();
    // Time beyond the interval is dropped, so a 0.5 s frame still advances one sprite, not two.
    m_Time = 0.0f;
}

MonoClass* ImageAni::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "ImageAni")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ImageAni>()
        .Method<&ImageAni::Awake>("Awake")
        .Method<&ImageAni::Start>("Start")
        .Method<&ImageAni::Update>("Update");
}
} // namespace VqGUI::GUICtrl

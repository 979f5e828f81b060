/*
 * Records mouse positions as points and, after the camera renders, draws lines between
 * neighbouring points except across breaks. Update appends to the point and break lists, Segments
 * turns them into index pairs, and OnPostRender scales those points to the screen and hands them
 * to GL. Mouse and screen are read through one replaceable Input object. A second component logs
 * the link names reported by the rich text on its own object.
 */
#include "game/VqGUI/UnderLine.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/VqGUI/TextRich.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GL.h"
#include "scripting-api/Input.h"
#include "scripting-api/Material.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Screen.h"

namespace VqGUI
{
namespace
{
// Not owned: the caller keeps the object alive until null is set, which brings back the engine's
// input.
const UnderLine::Input* s_TestInput = nullptr;

const UnderLine::Input& CurrentInput()
{
    static const UnderLine::Input engine;
    return s_TestInput != nullptr ? *s_TestInput : engine;
}
} // namespace

bool UnderLine::Input::LeftDown() const
{
    return OrvaneEngine::Input::GetMouseButtonDown(0);
}

bool UnderLine::Input::LeftUp() const
{
    return OrvaneEngine::Input::GetMouseButtonUp(0);
}

bool UnderLine::Input::RightUp() const
{
    return OrvaneEngine::Input::GetMouseButtonUp(1);
}

OrvaneEngine::Vector3 UnderLine::Input::Position() const
{
    return OrvaneEngine::Input::get_mousePosition();
}

int UnderLine::Input::ScreenWidth() const
{
    return OrvaneEngine::Screen::get_width();
}

int UnderLine::Input::ScreenHeight() const
{
    return OrvaneEngine::Screen::get_height();
}

void UnderLine::SetInputForTests(const Input* input)
{
    s_TestInput = input;
}

void UnderLine::Start()
{
    if (LineMaterial)
        LineMaterial.GetWrapper()->set_color(LineColor);
    Points.clear();
    BreakIndexes.clear();
}

// Press at A, release at B, right release, then releases at C and D: Points holds A, B, C, D and
// BreakIndexes holds 1, so A-B and C-D are drawn. Once Drawing is on, presses add nothing.
void UnderLine::Update()
{
    const Input& input = CurrentInput();
    if (input.LeftDown() && !Drawing)
    {
        PressPoint = input.Position();
        Points.push_back(PressPoint);
    }
    if (input.LeftUp())
    {
        ReleasePoint = input.Position();
        Points.push_back(ReleasePoint);
        Drawing = true;
    }
    // Comes after the left release, so a point added this frame is the one marked. With no points
    // it stores -1, which Segments ignores.
    if (input.RightUp())
        BreakIndexes.push_back(static_cast<int>(Points.size()) - 1);
}

std::vector<std::pair<size_t, size_t>> UnderLine::Segments() const
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i + 1 < Points.size(); ++i)
    {
        // A break point does not connect to the point after it.
        for (const int b : BreakIndexes)
        {
            // Update stores breaks in rising order, so one pass skips a run of them: with five
            // points and breaks 1 and 2, i goes from 1 to 3, leaving 0-1 and 3-4.
            if (b >= 0 && i == static_cast<size_t>(b))
                ++i;
        }
        // Checked again because a skip can move i to the last point or past it.
        if (i + 1 < Points.size())
            out.emplace_back(i, i + 1);
    }
    return out;
}

void UnderLine::OnPostRender()
{
    if (!Drawing)
        return;
    const Input& input = CurrentInput();
    // LoadOrtho spans 0 to 1, so pixels become fractions: x 960 at width 1920 gives 0.5. A size of
    // 0 or less counts as 1 to keep the division valid.
    const float width = static_cast<float>(input.ScreenWidth() > 0 ? input.ScreenWidth() : 1);
    const float height = static_cast<float>(input.ScreenHeight() > 0 ? input.ScreenHeight() : 1);
    using OrvaneEngine::GL;
    // LoadOrtho replaces the matrices, so they are saved here and restored at the end.
    GL::PushMatrix();
    if (LineMaterial)
        LineMaterial.GetWrapper()->SetPass(0);
    GL::LoadOrtho();
    for (const auto& [from, to] : Segments())
    {
        GL::Begin(GL::LINES);
        GL::Color(LineColor);
        GL::Vertex3(Points[from].x / width, Points[from].y / height, Points[from].z);
        GL::Vertex3(Points[to].x / width, Points[to].y / height, Points[to].z);
        GL::End();
    }
    GL::PopMatrix();
}

MonoClass* UnderLine::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "UnderLine")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<UnderLine>()
        .Method<&UnderLine::Start>("Start")
        .Method<&UnderLine::Update>("Update")
        .Method<&UnderLine::OnPostRender>("OnPostRender");
}

void testHref::Awake()
{
    m_Text = OrvaneEngine::MonoBehaviourRef(this).GetComponent<TextRich>().GetWrapper();
}

void testHref::OnEnable()
{
    if (m_Text != nullptr && m_Text->get_onHrefClick() != nullptr)
        m_Text->get_onHrefClick()->AddListener(OrvaneAction<std::string>::Bind<&testHref::OnHrefClick>(this));
}

void testHref::OnDisable()
{
    // Binds the same method and object as OnEnable, to name the listener added there.
    if (m_Text != nullptr && m_Text->get_onHrefClick() != nullptr)
        m_Text->get_onHrefClick()->RemoveListener(OrvaneAction<std::string>::Bind<&testHref::OnHrefClick>(this));
}

void testHref::OnHrefClick(std::string name)
{
    OrvaneEngine::Debug::Log(GameLogic::ChatMarkup::kHrefLogPrefix + name);
}

MonoClass* testHref::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "testHref")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<testHref>()
        .Method<&testHref::Awake>("Awake")
        .Method<&testHref::OnEnable>("OnEnable")
        .Method<&testHref::OnDisable>("OnDisable");
}
} // namespace VqGUI

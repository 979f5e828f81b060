/*
 * Resolves named parts below one root transform. Object does the search and the logging of misses,
 * and the text and visibility helpers go through it, so a missing part ends in a null check there.
 * No result is cached: each call searches again.
 */
#include "game/AppLogic/ScreenParts.h"

#include "game/Global/LogModule.h"
#include "game/Global/TestHook.h"
#include "scripting-api/UI/Text.h"

#include <set>
#include <string>
#include <utility>

namespace AppLogic
{
namespace
{
using Misses = std::set<std::pair<int, std::string>>;
// Emptied between tests with the test hooks: instance ids start again with each test's objects.
Misses& ReportedMisses()
{
    static Misses misses;
    // The initialiser of a static runs once, so the clearing hook is added once however often the
    // set is asked for.
    [[maybe_unused]] static const bool listed =
        (TestHooks::Add([](void* reported) { static_cast<Misses*>(reported)->clear(); }, &misses), true);
    return misses;
}
} // namespace

ScreenParts::ScreenParts(const OrvaneEngine::MonoBehaviour* owner)
{
    // Without an owner m_Root stays empty, and Object then finds nothing. The const_cast is there
    // because the reference type is built from a non-const pointer.
    if (owner != nullptr)
        m_Root = OrvaneEngine::TransformRef(
            OrvaneEngine::BehaviourRef(const_cast<OrvaneEngine::MonoBehaviour*>(owner)).get_transform());
}

OrvaneEngine::GameObjectRef ScreenParts::Object(const char* name) const
{
    const OrvaneEngine::GameObjectRef part = VqGUI::GUICtrl::FindNamedPart(m_Root, name);
    // The root is tested too, because the log line needs a window to name.
    if (!part && m_Root && LogModule::IsEnableLog(LogLevel::LogDebug))
    {
        // Once per window and part: screens look their parts up every frame.
        const OrvaneEngine::GameObjectRef window(m_Root.get_gameObject());
        // The insert reports false for a pair already in the set, which silences repeats.
        if (ReportedMisses().insert({window.GetInstanceID(), name}).second)
            LogModule::LogDebug("{0}: the prefab has no part {1}", window.get_name(), name);
    }
    return part;
}

void ScreenParts::SetText(const char* name, const std::string& text) const
{
    if (auto* part = Get<OrvaneEngine::UI::Text>(name))
        part->set_text(text);
}

std::string ScreenParts::Text(const char* name) const
{
    auto* part = Get<OrvaneEngine::UI::Text>(name);
    return part != nullptr ? part->get_text() : std::string();
}

void ScreenParts::Show(const char* name, bool shown) const
{
    if (const OrvaneEngine::GameObjectRef part = Object(name))
        part.SetActive(shown);
}
} // namespace AppLogic

// A passport's small head picture: a mark for the current passport (normal or with a binding
// that is no longer valid) and four state icons in pairs, normal ones and rebind ones.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"

#include <array>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

class GuiPassportHead : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kIconCount = 6;
    // Nothing unless all six icons are set.
    void SetPassportInfo(const CppMsg::CppMsgPassportInfo& info);

    // In the stored order: current-and-normal, current-and-rebind, then normal, rebind,
    // normal, rebind.
    void SetIcons(const std::array<OrvaneEngine::RectTransformRef, kIconCount>& icons);
    // Which icons are shown, one '1' or '0' each in the stored order.
    std::string ShownIcons() const;

    static MonoClass* Register(MonoImage* image);

private:
    std::array<ScriptRef<MonoObject>, kIconCount> m_Icons;
};

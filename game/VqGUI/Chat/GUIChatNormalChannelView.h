// One line of a normal chat channel: a rich-text widget whose position tags get channel flags,
// small pooled objects that carry the tag's name and stand where the tag is in the text.
#pragma once
#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI
{
class ZqTextRich;
}

namespace VqGUI::Chat
{
class GUIChatNormalChannelView : public GUIBaseWindow
{
public:
    static constexpr const char* kChannelFlagPrefab = "ChannelFlag";
    static constexpr const char* kFlagHolderName = "ChannelFlags";

    void Awake();
    void OnDestroy();
    // A flag for each position tag, named by it; then placed.
    void DealCustomPos();
    // Each flag centred over its tag's place.
    void DealCustomPosChange();
    // An inactive pooled flag, else a new one under the holder; empty when none can be made.
    OrvaneEngine::GameObjectRef GetChannelFlagObj();

    OrvaneEngine::ObjectRef<ZqTextRich> Text;
    const std::vector<OrvaneEngine::GameObjectRef>& FlagsInUse() const { return m_InUse; }

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<OrvaneEngine::GameObjectRef> m_Pool;
    std::vector<OrvaneEngine::GameObjectRef> m_InUse;
};
} // namespace VqGUI::Chat

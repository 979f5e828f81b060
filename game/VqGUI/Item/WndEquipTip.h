// The tip of equipment and mounts: the quality-coloured name, the kind line, the requirements
// (each coloured by whether the hero meets it), the attributes, durability, refinement,
// additions, sockets and extra attacks, the description, the quality marks, and the progress
// bar of the god addition.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/Item/ItemTipBase.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
// The three quality marks of equipment (qualities 5, 6 and 7), hidden for concealed items.
class WndEquipQuality : public OrvaneEngine::MonoBehaviour
{
public:
    void FlushItem(const std::shared_ptr<GameLogic::Item>& shown);
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> qualityMark5;
    ScriptRef<MonoObject> qualityMark6;
    ScriptRef<MonoObject> qualityMark7;
};

class WndEquipTip : public ItemTipBase
{
public:
    using ItemTipBase::FlushItem;
    void FlushItem(const std::shared_ptr<GameLogic::Item>& shown) override;
    // The wrapper of a durability line: current of maximum, both raw values.
    static const char* DurabilityFormat(uint32_t current, uint32_t maximum);

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> quality;
    ScriptRef<MonoObject> expBar;
    ScriptRef<MonoObject> expBarText;

protected:
    float TimeLineShare(float lineHeight) const override;

private:
    void AppendKindLine(std::string& text) const;
    void AppendRequirements(std::string& text) const;
    void AppendAttributes(std::string& text) const;
    void AppendBonuses(std::string& text);
};
} // namespace VqGUI::ItemGui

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

// What the equipment tip shows of an item, before it is put on the tip's parts.
struct EquipTipText
{
    // Only equipment and new mounts get a title; other items leave it as it was.
    bool hasTitle = false;
    std::string title;
    std::string body;
    bool expBar = false;
    float expValue = 0.0f;
    std::string expText;
};

class WndEquipTip : public ItemTipBase
{
public:
    static EquipTipText Compose(const GameLogic::Item& item);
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
};
} // namespace VqGUI::ItemGui

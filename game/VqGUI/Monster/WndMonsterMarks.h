// The small marks of a creature shared by both creature tips: the element mark (one of five
// damage types, or none at all) and the status marks (rank, main soul, flag).
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class WndXiangxing : public OrvaneEngine::MonoBehaviour
{
public:
    // Element 1 to 5 shows its mark; any other value hides the whole component.
    void Flush(const std::shared_ptr<GameLogic::Item>& pet);
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> elementMark1;
    ScriptRef<MonoObject> elementMark2;
    ScriptRef<MonoObject> elementMark3;
    ScriptRef<MonoObject> elementMark4;
    ScriptRef<MonoObject> elementMark5;
};

class WndMonsterIco : public OrvaneEngine::MonoBehaviour
{
public:
    void Flush(const std::shared_ptr<GameLogic::Item>& pet);
    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> rankMark;
    ScriptRef<MonoObject> soulMark;
    ScriptRef<MonoObject> flagMark;
};
// Both marks of a creature tip, each when its part is there.
void FlushCreatureMarks(const ScriptRef<MonoObject>& element, const ScriptRef<MonoObject>& marks,
                        const std::shared_ptr<GameLogic::Item>& pet);
} // namespace VqGUI::Monster

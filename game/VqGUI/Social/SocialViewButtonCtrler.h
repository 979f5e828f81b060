// The social view's two page tabs ("Tab0" friends, "Tab1" legion): choosing one shows its
// selection object, hides the other's and calls its callback; without a callback a tab does
// nothing.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <functional>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialViewButtonCtrler : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake() { m_Selected = 0; }
    void SelectFriendsButton();
    void SelectLegionButton();
    void SelectButton(int index);
    int Selected() const { return m_Selected; }

    std::function<void()> friendsSelected;
    std::function<void()> legionSelected;
    static MonoClass* Register(MonoImage* image);

private:
    int m_Selected = 0;
};
} // namespace VqGUI::Social

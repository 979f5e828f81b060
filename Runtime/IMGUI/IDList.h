#pragma once
// The control ids of one behaviour or one window. Controls that ask in the same order with the
// same hints get the same ids in every pass (layout, input, repaint) and every frame: lookups
// scan forward from a cursor that each OnGUI call rewinds. It also keeps the tab bookkeeping
// of the keyboard-focusable controls seen in a key-down pass.
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <vector>

class GUIState;

// What a control-id request says about keyboard focus: 1 focusable, 2 passive (never takes
// focus nor a pending control name); 0 counts as not focusable, above 2 as focusable.
enum FocusType : int
{
    kFocusTypeNative = 0,
    kFocusTypeKeyboard = 1,
    kFocusTypePassive = 2
};

inline bool IsFocusable(FocusType focusType)
{
    return focusType == kFocusTypeKeyboard || focusType > kFocusTypePassive;
}

class IDList
{
public:
    struct ID
    {
        int hint;
        int id;
        bool isKeyboard;
        Rectf rect; // (-1, -1, -1, -1) until a keyboard control records it
    };
    enum TabState
    {
        kLookingForFocused = 1,
        kSawFocused = 2,
        kRecordedNext = 3
    };

    // Rewinds the cursor and the tab bookkeeping; the entries stay.
    void BeginOnGUI();
    // -1 during a used event.
    int GetNext(GUIState& state, int hint, FocusType focusType);
    int GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect);
    int CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard);

    int m_TabState = kLookingForFocused;
    int m_FirstKeyboardControl = -1;
    int m_LastKeyboardControl = -1;
    int m_PreviousKeyboardControl = -1;
    int m_NextKeyboardControl = -1;
    bool m_HasKeyboardControl = false;
    std::vector<ID> m_IDs;
    int m_Idx = 0;
};

// One per behaviour, made on its first GUI call.
class ObjectGUIState : public IDList
{
};

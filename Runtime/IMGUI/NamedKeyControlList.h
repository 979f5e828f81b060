#pragma once
// Names given to keyboard-focusable controls (the next control after SetNextControlName takes
// it), in name order; one name per control id.
#include <map>
#include <string>

class NamedKeyControlList
{
public:
    struct NamedControl
    {
        int id;
        int windowID; // -1 outside windows
    };

    // Drops the first name (in name order) carrying the id, then sets name's entry.
    void AddNamedControl(const std::string& name, int id, int windowID);
    // The first name in name order with the id, or "".
    std::string GetNameOfControl(int id) const;
    const NamedControl* GetControlNamed(const std::string& name) const;

private:
    std::map<std::string, NamedControl> m_Controls;
};

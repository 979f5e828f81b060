#pragma once
// Interned shader property names: every property is addressed by one integer instead of
// its text. Ordinary names get 0, 1, 2, ... in the order they are first interned; the
// indices stay valid for the life of the process and nothing is ever removed.
//
// The table exists between CommonPropertyNames::StaticInitialize and StaticCleanup (run by
// the start-up registry). A name initialised before that, as module-level names are during
// static construction, is queued and reads -1 until the table is created.
namespace Prismel
{
struct FastPropertyName
{
    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the text (the queue keeps the pointer itself: it must outlive the start-up).
    void Init(const char* name);
    // "<noninit>" for -1 and for an index the table does not know.
    const char* GetName() const;
    bool IsValid() const { return index != -1; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
};

// The index of a name, interning it when new; -1 while the table does not exist.
int GetFastPropertyIndexByName(const char* name);

namespace CommonPropertyNames
{
// Creates the table, then interns every queued name in queue order.
void StaticInitialize();
// Frees the table; names handed out keep their integers.
void StaticCleanup();
bool IsInitialized();
} // namespace CommonPropertyNames
} // namespace Prismel

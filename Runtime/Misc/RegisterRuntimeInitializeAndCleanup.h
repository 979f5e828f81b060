#pragma once
// The start-up registry: ordered pairs of initialise and clean-up functions through which
// every module's process-wide objects are created before the engine starts and destroyed
// after it stops. Lower orders initialise first and clean up last.
//
// The table is a fixed array that is constant-initialised, so registrations made from
// static initialisers in any file, in any order, are safe. Registrations beyond the
// capacity are refused with a logged error.

class RuntimeInitializeAndCleanupTable
{
public:
    using CallbackFunction = void (*)(void* userData);

    enum
    {
        kMaxRegistrations = 350
    };

    struct Entry
    {
        int order;
        void* userData;
        CallbackFunction initialize;
        CallbackFunction cleanup;
        bool initialized;
    };

    constexpr RuntimeInitializeAndCleanupTable() = default;

    // Appends an entry (initialised flag clear). False, with an error logged, when full.
    bool Register(CallbackFunction initialize, CallbackFunction cleanup, int order, void* userData);

    // Sorts by ascending order, then runs every entry not yet initialised. The count is read
    // again after every call: an entry registered by an initialiser runs in the same walk.
    void ExecuteInitializations();

    // Runs every clean-up from the last entry to the first, then clears the initialised
    // flags, so that a later ExecuteInitializations starts the run-time again.
    void ExecuteCleanup();

    int GetCount() const { return m_Count; }
    const Entry& GetEntry(int index) const { return m_Entries[index]; }

    // Tests only: forgets every entry.
    void Clear() { m_Count = 0; }

private:
    Entry m_Entries[kMaxRegistrations] = {};
    int m_Count = 0;
};

class RegisterRuntimeInitializeAndCleanup
{
public:
    using CallbackFunction = RuntimeInitializeAndCleanupTable::CallbackFunction;

    // A static registration object: its construction registers the pair.
    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int order = 0,
                                        void* userData = nullptr);

    static bool Register(CallbackFunction initialize, CallbackFunction cleanup, int order = 0,
                         void* userData = nullptr);
    static void ExecuteInitializations();
    static void ExecuteCleanup();

    // The process-wide table.
    static RuntimeInitializeAndCleanupTable& GetTable();
};

#pragma once
// Interned shader property names: every property is addressed by one integer instead of
// its text. Ordinary names get 0, 1, 2, ... in the order they are first interned; the
// parameters the graphics device keeps itself (built-in vectors, matrices and textures) carry
// their kind in the top two bits and their number in the low 30. Indices stay valid while the
// table lives and nothing is removed from it.
//
// The table exists between CommonPropertyNames::StaticInitialize and StaticCleanup (run by
// the start-up registry). A name initialised before that, as module-level names are during
// static construction, is queued and reads -1 until the table is created. A table made again
// after a clean-up numbers the names afresh: code that keeps a name for the life of the process
// keeps a KeptPropertyName.
#include <atomic>
#include <cstdint>

namespace Prismel
{
enum : uint32_t
{
    kBuiltinKindMask = 0xC0000000u,
    kBuiltinVectorBits = 0x40000000u,
    kBuiltinMatrixBits = 0x80000000u,
    kBuiltinTexEnvBits = 0xC0000000u,
    kBuiltinNumberMask = 0x3FFFFFFFu,
};

struct FastPropertyName
{
    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the text; while the table is down a name is queued for the start-up (the queue keeps
    // the name's and the text's pointers: both must outlive it), except one on the calling
    // thread's stack, which is gone by then and stays -1.
    void Init(const char* name);
    // Finds an interned name by its 28-bit hash, interning nothing: -1 when none has it or
    // when the table does not exist; among names sharing the hash, the last in byte order.
    void InitBy28BitHash(uint32_t hash);
    // "<noninit>" for -1 and for an ordinary index the table does not know; the primary text
    // of a built-in parameter.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & kBuiltinKindMask) != 0; }
    bool IsBuiltinVector() const { return (static_cast<uint32_t>(index) & kBuiltinKindMask) == kBuiltinVectorBits; }
    bool IsBuiltinMatrix() const { return (static_cast<uint32_t>(index) & kBuiltinKindMask) == kBuiltinMatrixBits; }
    bool IsBuiltinTexEnv() const
    {
        return index != -1 && (static_cast<uint32_t>(index) & kBuiltinKindMask) == kBuiltinTexEnvBits;
    }
    // The number within the built-in kind.
    int BuiltinIndex() const { return static_cast<int>(static_cast<uint32_t>(index) & kBuiltinNumberMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
};
static_assert(sizeof(FastPropertyName) == 4, "stored as one 32-bit integer");

// The index of a name, interning it when new; -1 while the table does not exist.
int GetFastPropertyIndexByName(const char* name);

// A name that code keeps in static storage and looks up once per table: the index is taken again
// when the table was made anew since it was taken (the shaders cleaned up and started again in the
// same process), since an index from an earlier table names another property, or none, in the
// new one. Reads -1 while the table does not exist. Constant-initialised, so it may be a
// namespace-scope constant of any file; safe to read from several threads.
class KeptPropertyName
{
public:
    explicit constexpr KeptPropertyName(const char* text) : m_Text(text) {}
    KeptPropertyName(const KeptPropertyName&) = delete;
    KeptPropertyName& operator=(const KeptPropertyName&) = delete;

    FastPropertyName Get() const;
    const char* GetText() const { return m_Text; }

private:
    const char* m_Text;
    // The table's generation in the high half, the index in the low half; generation 0 is none.
    mutable std::atomic<uint64_t> m_Taken{0};
};

// CRC-32 of the text without its terminator, low 28 bits.
uint32_t GenerateFastPropertyName28BitHash(const char* name);

namespace CommonPropertyNames
{
enum
{
    kMaxStaticInitializedNames = 500
};

// Creates the built-in lookups and the table, then interns every queued name in queue order.
void StaticInitialize();
// Frees the table; names handed out keep their integers.
void StaticCleanup();
bool IsInitialized();
// How many module-level names the static construction of the engine queued: the count the
// first StaticInitialize found, or the current queue while the table was never created.
int GetStaticConstructionQueuedCount();
} // namespace CommonPropertyNames
} // namespace Prismel

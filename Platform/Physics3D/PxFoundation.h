#pragma once
// The 3D physics kit: its value types, the callbacks the engine hands it (allocator, error
// stream, CPU dispatcher), its tasks, and the foundation every other kit object stands on.
// The kit simulates over Bullet, whose types never leave this folder; the engine sees only
// these classes, which hold their own state so that a getter answers what was set.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace physx
{
using PxU8 = uint8_t;
using PxU16 = uint16_t;
using PxU32 = uint32_t;
using PxI16 = int16_t;
using PxI32 = int32_t;
using PxReal = float;

// The only kit version the engine creates objects with.
constexpr PxU32 PX_PHYSICS_VERSION = 0x03030100;

struct PxVec3
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr PxVec3() = default;
    constexpr PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
    bool operator==(const PxVec3&) const = default;
};

struct PxQuat
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr PxQuat() = default;
    constexpr PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    bool operator==(const PxQuat&) const = default;
};

struct PxTransform
{
    PxQuat q;
    PxVec3 p;
    constexpr PxTransform() = default;
    constexpr explicit PxTransform(const PxVec3& position, const PxQuat& rotation = PxQuat()) : q(rotation), p(position)
    {
    }
    bool operator==(const PxTransform&) const = default;
};

struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
};

struct PxErrorCode
{
    enum Enum : PxU32
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = 0xFFFFFFFF,
    };
};

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    // Must return 16-byte aligned memory; called from any thread.
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

// ---- Tasks ----

class PxBaseTask;
class PxTaskManager;

class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    // Runs the task later, on any thread: run(), then release().
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
};

// Hands ready tasks to a scene's CPU dispatcher.
class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void submitToDevice(PxBaseTask& task);

private:
    PxCpuDispatcher* m_Dispatcher;
};

class PxBaseTask
{
public:
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    // Called by the dispatcher once run() has returned.
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return m_Tm; }

protected:
    PxTaskManager* m_Tm = nullptr;
};

// A task that is submitted when its last reference goes, and that removes a reference from
// its continuation when released.
class PxLightCpuTask : public PxBaseTask
{
public:
    // Reference count 1; the continuation (if any) gains a reference.
    void setContinuation(PxTaskManager& tm, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return m_Cont; }
    void addReference() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void removeReference();
    PxI32 getReference() const { return m_RefCount.load(std::memory_order_acquire); }
    void release() override;

protected:
    PxBaseTask* m_Cont = nullptr;
    std::atomic<PxI32> m_RefCount{0};
};

// ---- Foundation ----

class PxFoundation
{
public:
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    PxFoundation(const PxFoundation&) = delete;
    PxFoundation& operator=(const PxFoundation&) = delete;

    PxAllocatorCallback& getAllocatorCallback() const { return m_Allocator; }
    PxErrorCallback& getErrorCallback() const { return m_Errors; }
    // Codes whose bit is clear in the mask are not reported.
    void setErrorLevel(PxU32 mask) { m_ErrorLevel = mask; }
    PxU32 getErrorLevel() const { return m_ErrorLevel; }
    void release();

private:
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_Errors;
    PxU32 m_ErrorLevel = PxErrorCode::eMASK_ALL;
};

// Null when the version is not the kit's, when a foundation exists already, or when the test
// switch makes creation fail.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errors);
// The live foundation, or null.
PxFoundation* PxGetFoundation();
} // namespace physx

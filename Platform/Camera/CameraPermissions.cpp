#include "Platform/Camera/CameraPermissions.h"

#include "Platform/Application/DeviceProfile.h"
#include "Platform/CrashReports/CrashCapture.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
std::mutex s_Mutex;
// -1: as the profile says; else what an answer decided.
int s_Decided[2] = {-1, -1};

// The answering threads, joined before the process ends so none outlives what it calls.
struct Answerers
{
    std::mutex mutex;
    std::vector<std::thread> threads;
    void JoinAll()
    {
        std::vector<std::thread> joining;
        {
            std::lock_guard<std::mutex> lock(mutex);
            joining.swap(threads);
        }
        for (std::thread& thread : joining)
            thread.join();
    }
    ~Answerers() { JoinAll(); }
};
Answerers& GetAnswerers()
{
    static Answerers answerers;
    return answerers;
}

int Index(MediaKind kind)
{
    return kind == MediaKind::kVideo ? 0 : 1;
}
} // namespace

namespace CameraPermissions
{
CapturePermission Status(MediaKind kind)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_Decided[Index(kind)] >= 0)
            return static_cast<CapturePermission>(s_Decided[Index(kind)]);
    }
    const DeviceFacts& facts = GetDeviceFacts();
    return static_cast<CapturePermission>(kind == MediaKind::kVideo ? facts.cameraPermission
                                                                    : facts.microphonePermission);
}

void RequestAccess(MediaKind kind, std::function<void(bool granted)> completion)
{
    const CapturePermission status = Status(kind);
    const DeviceFacts& facts = GetDeviceFacts();
    const bool answer = kind == MediaKind::kVideo ? facts.cameraAnswerGrant : facts.microphoneAnswerGrant;
    std::thread answering(
        [kind, status, answer, completion = std::move(completion)]
        {
            CrashCapture::PrepareThread();
            // The prompt's moment: the caller's frame goes on before the answer comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bool granted = status == CapturePermission::kAuthorized;
            if (status == CapturePermission::kNotDetermined)
            {
                std::lock_guard<std::mutex> lock(s_Mutex);
                s_Decided[Index(kind)] =
                    static_cast<int>(answer ? CapturePermission::kAuthorized : CapturePermission::kDenied);
                granted = answer;
            }
            if (completion)
                completion(granted);
        });
    Answerers& answerers = GetAnswerers();
    std::lock_guard<std::mutex> lock(answerers.mutex);
    answerers.threads.push_back(std::move(answering));
}

void WaitForAnswersForTests()
{
    GetAnswerers().JoinAll();
}

void ResetForTests()
{
    GetAnswerers().JoinAll();
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Decided[0] = s_Decided[1] = -1;
}
} // namespace CameraPermissions

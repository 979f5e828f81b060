#pragma once
// A capture session over one camera: a size preset, the active format's frame-rate ranges and
// frame durations, and, while running, frames produced on a thread of the session's own and
// delivered to the handler on the main run loop. A frame that arrives while the previous one
// has not been delivered yet is dropped, never queued.
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CaptureFrame.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CaptureSession
{
public:
    using FrameHandler = std::function<void(const CaptureFrameRef& frame)>;

    // The session's input made from the device; null when the device cannot be opened (an
    // image folder without one file that declares an image no larger than the device's
    // largest size). Folder images are decoded by the producing thread as their turn comes,
    // never here. Main thread.
    static std::unique_ptr<CaptureSession> Create(const CaptureDeviceInfo& device);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    const CaptureDeviceInfo& Device() const { return m_Device; }
    // Whether the device offers the preset's size.
    bool CanSetPreset(int width, int height) const;
    // The preset's size; 0 x 0 is the High preset, the device's largest size.
    void SetPreset(int width, int height);
    CaptureSize Preset() const { return m_Size; }
    // The ranges of the active format (the preset's size).
    const std::vector<FrameRateRange>& FrameRateRanges() const;
    bool LockForConfiguration() { return true; }
    void UnlockForConfiguration() {}
    void SetActiveFrameDurations(double minSeconds, double maxSeconds);
    void SetOutputMinFrameDuration(double seconds);
    // The rate frames are produced at.
    double FrameRate() const;

    void SetFrameHandler(FrameHandler handler) { m_Handler = std::move(handler); }
    void StartRunning();
    // Joins the producing thread; no frame reaches the handler after it returns.
    void StopRunning();
    bool IsRunning() const { return m_Thread.joinable(); }

    // Why the image folder's files were skipped ("name: reason").
    const std::vector<std::string>& SkippedImages() const { return m_Skipped; }
    // The decoded pixel bytes the image folder's frames hold now: at most the cap, beyond which
    // images are decoded again as their turn comes.
    size_t HeldImageBytes() const { return m_HeldImageBytes.load(); }
    static constexpr size_t kDefaultFolderImageBytesCap = 256u * 1024 * 1024;
    // Tests only: the cap (the default again with 0).
    static void SetFolderImageBytesCapForTests(size_t bytes);

private:
    explicit CaptureSession(const CaptureDeviceInfo& device);
    void Produce();
    void MakePatternFrame(uint64_t index, CaptureFrame& frame) const;
    // The folder image's frame: the held one, or decoded now (and held while the cap allows,
    // letting go of others first). Null when the file does not decode (said once, then the
    // image is passed over). Producer thread.
    CaptureFrameRef FolderFrame(size_t index);
    void Hold(size_t index, CaptureFrameRef frame);

    struct Delivery
    {
        std::atomic<bool> alive{true};
        std::atomic<bool> inFlight{false};
    };

    CaptureDeviceInfo m_Device;
    CaptureSize m_Size;
    double m_MinFrameDuration = 0;
    FrameHandler m_Handler;
    // The folder's images in name order; a frame is held for some of them.
    struct FolderImage
    {
        std::string path;
        CaptureFrameRef frame;
        bool broken = false; // it did not decode: passed over (producer thread)
    };
    std::vector<FolderImage> m_Images;
    CaptureSize m_Largest; // no folder frame is larger, either way round
    std::atomic<size_t> m_HeldImageBytes{0};
    size_t m_NextRelease = 0; // where letting go of held frames goes on
    std::vector<std::string> m_Skipped;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::shared_ptr<Delivery> m_Delivery;
};

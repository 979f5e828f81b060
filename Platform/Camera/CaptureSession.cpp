#include "Platform/Camera/CaptureSession.h"

#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/ImageDecode.h"
#include "Platform/Camera/V4L2Capture.h"
#include "Platform/CrashReports/CrashCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace
{
// A folder is a camera's worth of stills, not an archive.
constexpr size_t kMaxFolderImages = 1000;
constexpr uintmax_t kMaxImageFileSize = 64u * 1024 * 1024;

bool IsImageName(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Whether this is the folder's first load in the process: the scanner retries an open that
// fails, and what is wrong with a folder is said once.
bool FirstLoadOf(const std::string& folder)
{
    static std::mutex s_LoadedMutex;
    static std::set<std::string> s_Loaded;
    const std::lock_guard<std::mutex> lock(s_LoadedMutex);
    return s_Loaded.insert(folder).second;
}

size_t s_FolderImageBytesCap = CaptureSession::kDefaultFolderImageBytesCap;

// Enough of a file's start to hold where its size is declared, past the usual metadata.
constexpr size_t kImageHeaderBytes = 256u * 1024;

// A frame fits when it is no larger than the preset, either way round.
bool FitsPreset(int width, int height, const CaptureSize& largest)
{
    return (width <= largest.width && height <= largest.height) || (width <= largest.height && height <= largest.width);
}

std::string LargerThan(const CaptureSize& largest)
{
    return "larger than the camera's largest size " + std::to_string(largest.width) + " x " +
           std::to_string(largest.height);
}

// The file's first `limit` bytes (all of it when shorter), or false with the reason.
bool ReadStart(const std::filesystem::path& file, size_t limit, std::vector<uint8_t>& bytes, std::string& why)
{
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (sizeError || size > kMaxImageFileSize)
    {
        why = "unreadable or larger than 64 MiB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.resize(static_cast<size_t>(std::min<uintmax_t>(size, limit)));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    {
        why = "unreadable";
        return false;
    }
    return true;
}

// Whether the file declares an image the camera can show, reading only its start.
bool ProbeFile(const std::filesystem::path& file, const CaptureSize& largest, std::string& why)
{
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    if (!ReadStart(file, kImageHeaderBytes, bytes, why) ||
        !ImageDecode::ReadImageSize(bytes.data(), bytes.size(), width, height, why))
        return false;
    if (!FitsPreset(width, height, largest))
    {
        why = LargerThan(largest);
        return false;
    }
    return true;
}

// The file decoded, or null with the reason; its size is checked before any pixel is.
std::shared_ptr<CaptureFrame> DecodeFile(const std::filesystem::path& file, const CaptureSize& largest,
                                         std::string& why)
{
    std::vector<uint8_t> bytes;
    if (!ReadStart(file, kMaxImageFileSize, bytes, why))
        return nullptr;
    int width = 0, height = 0;
    if (!ImageDecode::ReadImageSize(bytes.data(), bytes.size(), width, height, why))
        return nullptr;
    if (!FitsPreset(width, height, largest))
    {
        why = LargerThan(largest);
        return nullptr;
    }
    auto frame = std::make_shared<CaptureFrame>();
    if (!ImageDecode::DecodeToBGRA(bytes.data(), bytes.size(), *frame, why))
        return nullptr;
    return frame;
}

// The folder's PNG and JPEG files in name order whose start declares an image the camera can
// show; nothing is decoded here (the producer decodes each when its turn comes). The others
// are skipped, with a line on the folder's first load. Returns whether it was the first load.
template<typename Image>
bool LoadFolder(const std::string& folder, const CaptureSize& largest, std::vector<Image>& images,
                std::vector<std::string>& skipped)
{
    const bool report = FirstLoadOf(folder);
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // One level only: the folder's own files, never a walk into linked folders.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsImageName(it->path()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.size() > kMaxFolderImages)
    {
        skipped.push_back(folder + ": more than " + std::to_string(kMaxFolderImages) + " images, the rest skipped");
        files.resize(kMaxFolderImages);
    }
    for (const std::filesystem::path& file : files)
    {
        std::string why;
        if (!ProbeFile(file, largest, why))
        {
            skipped.push_back(file.filename().string() + ": " + why);
            continue;
        }
        images.push_back(Image{file.string(), nullptr, false});
    }
    if (report)
        for (const std::string& line : skipped)
            std::fprintf(stderr, "Camera folder %s: %s (skipped)\n", folder.c_str(), line.c_str());
    return report;
}

CaptureSize LargestSize(const std::vector<CaptureSize>& sizes)
{
    if (sizes.empty())
        return CaptureSize{ImageDecode::kMaxImageSide, ImageDecode::kMaxImageSide};
    return *std::max_element(sizes.begin(), sizes.end(),
                             [](const CaptureSize& a, const CaptureSize& b)
                             { return a.width * a.height < b.width * b.height; });
}
} // namespace

std::unique_ptr<CaptureSession> CaptureSession::Create(const CaptureDeviceInfo& device)
{
    std::unique_ptr<CaptureSession> session(new CaptureSession(device));
    if (device.kind == CaptureDeviceKind::kImageFolder)
    {
        session->m_Largest = LargestSize(device.sizes);
        const bool report = LoadFolder(device.path, session->m_Largest, session->m_Images, session->m_Skipped);
        if (session->m_Images.empty())
        {
            if (report)
                std::fprintf(stderr, "Camera folder %s: no image that decodes\n", device.path.c_str());
            return nullptr;
        }
        std::fprintf(stderr, "Camera folder %s: playing %zu image%s\n", device.path.c_str(), session->m_Images.size(),
                     session->m_Images.size() == 1 ? "" : "s");
    }
    if (device.sizes.empty())
        return nullptr;
    return session;
}

CaptureSession::CaptureSession(const CaptureDeviceInfo& device) : m_Device(device)
{
    SetPreset(0, 0);
}

void CaptureSession::SetFolderImageBytesCapForTests(size_t bytes)
{
    s_FolderImageBytesCap = bytes ? bytes : kDefaultFolderImageBytesCap;
}

void CaptureSession::Hold(size_t index, CaptureFrameRef frame)
{
    const size_t bytes = frame->pixels.size();
    if (bytes > s_FolderImageBytesCap)
        return;
    // Others go first, in turn, until this one fits.
    for (size_t tries = 0; m_HeldImageBytes + bytes > s_FolderImageBytesCap && tries < m_Images.size(); ++tries)
    {
        FolderImage& other = m_Images[m_NextRelease];
        m_NextRelease = (m_NextRelease + 1) % m_Images.size();
        if (&other == &m_Images[index] || !other.frame)
            continue;
        m_HeldImageBytes -= other.frame->pixels.size();
        other.frame.reset();
    }
    if (m_HeldImageBytes + bytes > s_FolderImageBytesCap)
        return;
    m_HeldImageBytes += bytes;
    m_Images[index].frame = std::move(frame);
}

CaptureFrameRef CaptureSession::FolderFrame(size_t index)
{
    FolderImage& image = m_Images[index];
    if (image.frame)
        return image.frame;
    if (image.broken)
        return nullptr;
    std::string why;
    std::shared_ptr<CaptureFrame> decoded = DecodeFile(image.path, m_Largest, why);
    if (!decoded)
    {
        // Said once: the file is passed over from now on.
        image.broken = true;
        std::fprintf(stderr, "Camera folder %s: %s: %s (skipped)\n", m_Device.path.c_str(), image.path.c_str(),
                     why.c_str());
        return nullptr;
    }
    CaptureFrameRef frame = std::move(decoded);
    Hold(index, frame);
    return frame;
}

CaptureSession::~CaptureSession()
{
    StopRunning();
}

bool CaptureSession::CanSetPreset(int width, int height) const
{
    for (const CaptureSize& size : m_Device.sizes)
        if (size.width == width && size.height == height)
            return true;
    return false;
}

void CaptureSession::SetPreset(int width, int height)
{
    if (m_Device.sizes.empty())
        return;
    if (width == 0 && height == 0)
    {
        m_Size = *std::max_element(m_Device.sizes.begin(), m_Device.sizes.end(),
                                   [](const CaptureSize& a, const CaptureSize& b)
                                   { return a.width * a.height < b.width * b.height; });
        return;
    }
    if (CanSetPreset(width, height))
        m_Size = {width, height};
}

const std::vector<FrameRateRange>& CaptureSession::FrameRateRanges() const
{
    static const std::vector<FrameRateRange> kNone;
    for (size_t i = 0; i < m_Device.sizes.size() && i < m_Device.frameRateRanges.size(); ++i)
        if (m_Device.sizes[i].width == m_Size.width && m_Device.sizes[i].height == m_Size.height)
            return m_Device.frameRateRanges[i];
    return kNone;
}

void CaptureSession::SetActiveFrameDurations(double minSeconds, double)
{
    m_MinFrameDuration = minSeconds;
}

void CaptureSession::SetOutputMinFrameDuration(double seconds)
{
    m_MinFrameDuration = seconds;
}

double CaptureSession::FrameRate() const
{
    if (m_MinFrameDuration > 0)
        return std::min(1.0 / m_MinFrameDuration, 240.0);
    const std::vector<FrameRateRange>& ranges = FrameRateRanges();
    return ranges.empty() ? 30.0 : std::clamp(ranges.front().maxFrameRate, 1.0, 240.0);
}

void CaptureSession::StartRunning()
{
    if (IsRunning())
        return;
    m_Stop = false;
    m_Delivery = std::make_shared<Delivery>();
    m_Thread = std::thread(
        [this]
        {
            CrashCapture::PrepareThread();
            Produce();
        });
}

void CaptureSession::StopRunning()
{
    if (!IsRunning())
        return;
    m_Stop = true;
    m_Thread.join();
    // Frames already posted find the delivery dead and are dropped.
    m_Delivery->alive = false;
    m_Delivery.reset();
}

void CaptureSession::MakePatternFrame(uint64_t index, CaptureFrame& frame) const
{
    // Eight vertical colour bars that move one bar a second, so frames differ and a reader can
    // tell rows and columns apart.
    frame.width = m_Size.width;
    frame.height = m_Size.height;
    frame.bytesPerRow = frame.width * 4;
    frame.pixels.resize(static_cast<size_t>(frame.bytesPerRow) * frame.height);
    static const uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                        {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    const int shift = static_cast<int>(index / std::max(1.0, FrameRate()));
    for (int y = 0; y < frame.height; ++y)
    {
        uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.bytesPerRow;
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* bar = kBars[(x * 8 / std::max(1, frame.width) + shift) % 8];
            row[x * 4 + 0] = bar[0];
            row[x * 4 + 1] = bar[1];
            row[x * 4 + 2] = bar[2];
            row[x * 4 + 3] = 255;
        }
    }
}

void CaptureSession::Produce()
{
    const std::shared_ptr<Delivery> delivery = m_Delivery;
    const auto interval = std::chrono::duration<double>(1.0 / FrameRate());
    V4L2Stream stream;
    if (m_Device.kind == CaptureDeviceKind::kV4L2 &&
        !stream.Open(m_Device.path, m_Size.width, m_Size.height, FrameRate()))
        return;
    auto next = std::chrono::steady_clock::now();
    for (uint64_t index = 0; !m_Stop; ++index)
    {
        CaptureFrameRef frame;
        if (m_Device.kind == CaptureDeviceKind::kV4L2)
        {
            auto read = std::make_shared<CaptureFrame>();
            if (!stream.Read(*read, 100))
            {
                // A device that is gone would fail every read at once: the loop would spin.
                if (stream.Lost())
                {
                    std::fprintf(stderr, "Camera %s: the device is gone; no more frames\n", m_Device.path.c_str());
                    return;
                }
                continue;
            }
            frame = std::move(read);
        }
        else
        {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
            // Sleeps in short steps, so a stop is never kept waiting for a slow rate.
            while (!m_Stop && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    next - std::chrono::steady_clock::now(), std::chrono::milliseconds(10)));
            if (m_Stop)
                break;
            if (m_Device.kind == CaptureDeviceKind::kImageFolder)
            {
                frame = FolderFrame(index % m_Images.size()); // shared, never written again
                if (!frame)
                    continue;
            }
            else
            {
                auto made = std::make_shared<CaptureFrame>();
                MakePatternFrame(index, *made);
                frame = std::move(made);
            }
        }
        // Late frames are dropped: one frame at most waits for the main thread.
        bool expected = false;
        if (!delivery->inFlight.compare_exchange_strong(expected, true))
            continue;
        RunLoop::Main().Post(
            [this, delivery, frame = std::move(frame)]
            {
                delivery->inFlight = false;
                if (delivery->alive && m_Handler)
                    m_Handler(frame);
            });
    }
}

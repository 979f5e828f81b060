// Sixteen 256 x 256 RGBA32 textures (4 MiB) streamed from one resource file per iteration, on
// Mesa's software rasteriser: queued to the asynchronous uploads and waited for, against
// pread of each range and glTexSubImage2D into an existing texture.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/GlesBenchDevice.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Times two ways of bringing the same sixteen images from disk into GL textures. A single static
// Scene writes the file, opens the device and allocates the plain textures once; both benchmarks
// borrow it and skip when its ok flag is false. The ring benchmark fills one instruction per image
// and waits on the fence of the last, while the raw one reads and uploads each image in turn on
// the calling thread. Both end an iteration with glFinish, so work the driver has put off is still
// timed.
constexpr int kSide = 256;
constexpr int kTextures = 16;
constexpr uint32_t kImageBytes = kSide * kSide * 4;

struct Scene : GlesBenchDevice
{
    // One file a process: the smoke run runs this folder alone and inside the whole program at once.
    std::string path = "/tmp/orvane_bench_async_upload-" + std::to_string(getpid()) + ".resS";
    // Set only as the constructor's last step, so it stays false if the file cannot be opened or
    // the device fails.
    bool ok = false;
    GLuint rawTextures[kTextures] = {};

    Scene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // Another benchmark in the same process may already have started it.
        if (!IsAsyncReadManagerRunning())
            InitializeAsyncReadManager();
        std::vector<uint8_t> bytes(size_t(kImageBytes) * kTextures);
        // The pattern repeats every 256 bytes (i = 20 gives 260, stored as 4), so all sixteen
        // images hold the same bytes.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 13);
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // Closing flushes stdio's buffer; both benchmarks read the file through other handles.
        std::fclose(out);
        if (!OpenGlesDevice(64, 64))
            return;
        glGenTextures(kTextures, rawTextures);
        for (GLuint texture : rawTextures)
        {
            glBindTexture(GL_TEXTURE_2D, texture);
            // A null pointer allocates storage without filling it. glTexSubImage2D needs that
            // storage to exist, and making it here keeps allocation out of the timed loop.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        ok = true;
    }
    ~Scene()
    {
        // Runs before the file is removed and while the base class's device still exists.
        GetAsyncUploadManager().Reset();
        if (ok)
            glDeleteTextures(kTextures, rawTextures);
        std::remove(path.c_str());
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_AsyncUploadRing(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    AsyncUploadManager& manager = GetAsyncUploadManager();
    std::vector<TextureID> ids(kTextures);
    for (TextureID& id : ids)
        id = scene.device->CreateTextureID();
    // The library may call this function several times with growing iteration counts. Each call
    // makes new ids, so the flag has to start false each time.
    bool created = false;
    for (auto _ : state)
    {
        AsyncFence last;
        for (int i = 0; i < kTextures; ++i)
        {
            FileTextureUploadInstruction* instruction = manager.CreateInstruction();
            instruction->texture = ids[i];
            instruction->faceDataSize = kImageBytes;
            instruction->imageSize = kImageBytes;
            instruction->width = kSide;
            instruction->height = kSide;
            // The 0x2 bit is sent only on the first pass, while the ids are new.
            instruction->uploadFlags = created ? 0x1 : 0x3;
            instruction->format = kTexFormatRGBA32;
            instruction->descriptor = AsyncUploadDescriptor::Pack(1, 1, kTexDim2D, 0, kTexFilterNearest, kTexWrapClamp,
                                                                  0, false, false, false);
            // Image 3 starts at byte 786432; image 15 starts at 3932160 and ends exactly at the
            // file's 4194304 bytes.
            instruction->fileOffset = uint32_t(i) * kImageBytes;
            instruction->filePath = scene.path;
            last = manager.UploadStreamingTexture(instruction);
        }
        manager.SyncAsyncResourceUpload(*scene.device, last, 8);
        created = true;
        glFinish();
    }
    // Widening first matters: 512 iterations already come to 2^31 bytes, too many for an int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextures * kImageBytes);
    for (TextureID id : ids)
        scene.device->DeleteTexture(id);
}
// Wall time, because the calling thread's CPU time would leave out the time it spends waiting.
BENCHMARK(BM_AsyncUploadRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawPreadTexSubImage(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const int fd = open(scene.path.c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(kImageBytes);
    for (auto _ : state)
    {
        for (int i = 0; i < kTextures; ++i)
        {
            // pread takes its own offset and leaves the file position alone, so every iteration
            // starts over without seeking. A failed read returns -1 and is caught by the same
            // comparison.
            if (pread(fd, buffer.data(), kImageBytes, off_t(i) * kImageBytes) != ssize_t(kImageBytes))
                state.SkipWithError("short read");
            glBindTexture(GL_TEXTURE_2D, scene.rawTextures[i]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
        }
        glFinish();
    }
    close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextures * kImageBytes);
}
BENCHMARK(BM_RawPreadTexSubImage)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

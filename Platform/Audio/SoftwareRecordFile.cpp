// The file-fed record source: a device that records known samples, for machines without a
// capture device.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/SoftwareKit.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace audiokit
{
namespace
{
// The source lambda shares ownership of this state, so the bytes and the decoder live until the
// last holder of the source is gone.
struct RecordFile
{
    // Declared before the decoder, because members are destroyed in reverse order and the decoder
    // must go first.
    std::vector<uint8_t> bytes; // the decoder reads these
    std::unique_ptr<Decoder> decoder;
    std::vector<float> frames;
    // Set by the first short read. Later pulls then give silence without asking the decoder again.
    bool done = false;

    void Pull(float* out, unsigned int count, int channels)
    {
        // Clearing first turns whatever a short read leaves unfilled into silence.
        std::fill(out, out + static_cast<size_t>(count) * static_cast<size_t>(channels), 0.0f);
        const int own = decoder->Channels();
        frames.resize(static_cast<size_t>(count) * static_cast<size_t>(own));
        const size_t got = done ? 0 : decoder->Read(frames.data(), count);
        if (got < count)
            done = true;
        // Mono is copied to each output channel. Otherwise outputs beyond the file's channels
        // repeat its last one: stereo into four outputs reads 0, 1, 1, 1.
        for (size_t f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c)
                out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    frames[f * static_cast<size_t>(own) + static_cast<size_t>(own == 1 ? 0 : std::min(c, own - 1))];
    }
};
} // namespace

FMOD_RESULT OpenRecordFile(const std::string& path, RecordSource* source)
{
    if (source == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *source = nullptr;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return FMOD_ERR_FILE_NOTFOUND;
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, so this test catches it along with an empty file.
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxRecordFileBytes)
        return FMOD_ERR_FILE_BAD;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return FMOD_ERR_FILE_BAD;
    return OpenRecordBytes(std::move(bytes), source);
}

FMOD_RESULT OpenRecordBytes(std::vector<uint8_t> bytes, RecordSource* source)
{
    if (source == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *source = nullptr;
    if (bytes.empty() || bytes.size() > kMaxRecordFileBytes)
        return FMOD_ERR_FILE_BAD;
    auto file = std::make_shared<RecordFile>();
    // The bytes move to their final place before the decoder is given a pointer to them, and must
    // not be resized afterwards.
    file->bytes = std::move(bytes);
    FMOD_RESULT result = FMOD_OK;
    file->decoder = OpenDecoder(SniffType(file->bytes.data(), file->bytes.size()), file->bytes.data(),
                                file->bytes.size(), &result);
    // A decoder's own error code wins. A null decoder or a channel count of zero with no error
    // becomes FMOD_ERR_FORMAT.
    if (file->decoder == nullptr || result != FMOD_OK || file->decoder->Channels() <= 0)
        return result != FMOD_OK ? result : FMOD_ERR_FORMAT;
    *source = [file](float* out, unsigned int frames, int channels) { file->Pull(out, frames, channels); };
    return FMOD_OK;
}
} // namespace audiokit

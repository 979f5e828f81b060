/*
 * Encodes interleaved float frames in memory, one function through libvorbis and libogg, the other
 * through LAME. On the Vorbis path samples become blocks, blocks packets and packets pages, whose
 * bytes are appended to the result. The MP3 path encodes the whole signal in one call, then trims
 * its buffer to the bytes produced.
 */
#include "Platform/Audio/Tests/AudioFixtures.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdlib>

namespace audiotest
{
std::vector<uint8_t> EncodeOgg(const std::vector<float>& frames, int channels, int rate)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.6f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // A page only points into the stream's own storage, so its bytes are copied before the next
    // libogg call can replace them.
    auto writePage = [&]
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Forces the headers out even though their page is not full, because Ogg Vorbis audio must
    // start on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();
    const size_t count = frames.size() / channels;
    const size_t chunk = 1024;
    for (size_t at = 0; at <= count; at += chunk)
    {
        const size_t n = at < count ? std::min(chunk, count - at) : 0;
        if (n > 0)
        {
            // libvorbis wants one array per channel: with 2 channels, at = 1024, f = 3 and c = 1,
            // frames[2055] goes to buffer[1][3].
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = frames[(at + f) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            // A block can yield no packet or several, and a packet need not complete a page, so
            // both loops run until nothing is ready.
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    writePage();
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    // Cleared last, because dsp refers to info until it is cleared itself.
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeMp3(const std::vector<float>& frames, int channels, int rate)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    const size_t count = frames.size() / channels;
    // LAME's worst case for one encode call is 1.25 × samples + 7200 bytes; the other 16384 leave
    // room for the flush.
    std::vector<uint8_t> out(count * 5 / 4 + 7200 + 16384);
    int written = 0;
    std::vector<float> left(count), right(count);
    for (size_t f = 0; f < count; ++f)
    {
        left[f] = frames[f * channels];
        // Mono reads index 0 for both sides; stereo reads index 1 here.
        right[f] = frames[f * channels + (channels - 1)];
    }
    written = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(count), out.data(),
                                            static_cast<int>(out.size()));
    if (written < 0)
        std::abort();
    // The encoder's buffered tail goes right behind the bytes already written; a negative result
    // adds nothing to the size.
    int flushed = lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size() - written));
    out.resize(written + std::max(flushed, 0));
    lame_close(lame);
    return out;
}
} // namespace audiotest

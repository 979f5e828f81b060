// sound-bank OUT IN...: writes the sound files IN, in order, as the sub-sounds of a bank at OUT.
// Each input must be a sound the kit recognises (a bank holds no banks).
#include "Platform/Audio/AudioDecoders.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: sound-bank OUT IN...\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> sounds;
    uint64_t total = 12 + 8ull * (argc - 2);
    for (int i = 2; i < argc; ++i)
    {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && !in.good())
        {
            std::fprintf(stderr, "sound-bank: cannot read %s\n", argv[i]);
            return 1;
        }
        const FMOD_SOUND_TYPE type = audiokit::SniffType(bytes.data(), bytes.size());
        if (type == FMOD_SOUND_TYPE_UNKNOWN || type == FMOD_SOUND_TYPE_BANK || type == FMOD_SOUND_TYPE_AAC)
        {
            std::fprintf(stderr, "sound-bank: %s is not a sound the kit plays\n", argv[i]);
            return 1;
        }
        // Bank offsets are 32-bit: the whole bank must stay below 4 GB.
        total += bytes.size();
        if (total > 0xFFFFFFFFu)
        {
            std::fprintf(stderr, "sound-bank: %s is too large\n", argv[i]);
            return 1;
        }
        sounds.push_back(std::move(bytes));
    }
    const std::vector<uint8_t> bank = audiokit::WriteBank(sounds);
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        if (!out)
        {
            std::fprintf(stderr, "sound-bank: cannot write %s\n", argv[1]);
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0)
    {
        std::fprintf(stderr, "sound-bank: cannot write %s\n", argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

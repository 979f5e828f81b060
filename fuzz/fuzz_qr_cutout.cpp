// The QR scan's cut-out from a camera of any size: the first frame's layout from any camera
// size (0, 1, 16, odd, 4096), any scan-frame rectangle and canvas scale (0 and NaN among them),
// then the copy of the cut-out out of a frame whose arrays may be shorter or longer than their
// sizes claim, and the reading of a decoder buffer with any length. Nothing may be read or
// written outside the arrays; a refused layout must say why.
#include "game/AppLogic/MainScene/QRCodeLogin/QrScanFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace QrCutoutFuzz
{
using namespace AppLogic::MainScene::QRCodeLogin;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template<class T>
    T Take()
    {
        T value{};
        const size_t n = m_Size - m_At < sizeof(T) ? m_Size - m_At : sizeof(T);
        std::memcpy(&value, m_Data + m_At, n);
        m_At += n;
        return value;
    }
    const uint8_t* Rest() const { return m_Data + m_At; }
    size_t Left() const { return m_Size - m_At; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Camera sides as cameras report them: a few chosen ones, else any up to 4096.
int Side(uint16_t raw)
{
    static constexpr int kChosen[] = {0, 1, 16, 17, 640, 960, 4096, -5};
    if ((raw & 0x8000) != 0)
        return kChosen[raw & 7];
    return raw % 4097;
}

// A frame of at most a quarter of a million pixels keeps each input quick.
constexpr uint64_t kMaxPixels = uint64_t{1} << 18;
} // namespace QrCutoutFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QrCutoutFuzz;
    Reader in(data, size);
    ScanLayoutInput layoutInput;
    layoutInput.cameraWidth = Side(in.Take<uint16_t>());
    layoutInput.cameraHeight = Side(in.Take<uint16_t>());
    layoutInput.screenWidth = in.Take<float>();
    layoutInput.screenHeight = in.Take<float>();
    layoutInput.areaMinX = in.Take<float>();
    layoutInput.areaMinY = in.Take<float>();
    layoutInput.areaMaxX = in.Take<float>();
    layoutInput.areaMaxY = in.Take<float>();
    layoutInput.frameX = in.Take<float>();
    layoutInput.frameY = in.Take<float>();
    layoutInput.frameSizeX = in.Take<float>();
    layoutInput.frameSizeY = in.Take<float>();
    layoutInput.canvasScale = in.Take<float>();
    std::string why;
    const std::optional<ScanLayout> layout = ComputeScanLayout(layoutInput, &why);
    if (!layout && why.empty())
        __builtin_trap();
    if (layout && (layout->cutWidth <= 0 || layout->cutHeight <= 0 || layout->cutWidth > kMaxCutSide ||
                   layout->cutHeight > kMaxCutSide || !(layout->scale >= 1.0f)))
        __builtin_trap();

    // The copy, with arrays whose lengths differ from the sizes by a little either way.
    const int sw = layoutInput.cameraWidth;
    const int sh = layoutInput.cameraHeight;
    const int8_t sourceSlack = in.Take<int8_t>();
    const int8_t targetSlack = in.Take<int8_t>();
    int x = layout ? layout->cutOffsetX : in.Take<int16_t>();
    int y = layout ? layout->cutOffsetY : in.Take<int16_t>();
    int w = layout ? layout->cutWidth : in.Take<int16_t>();
    int h = layout ? layout->cutHeight : in.Take<int16_t>();
    const uint64_t sourceWanted = sw > 0 && sh > 0 ? uint64_t(sw) * uint64_t(sh) : 0;
    const uint64_t targetWanted = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) : 0;
    if (sourceWanted <= kMaxPixels && targetWanted <= kMaxPixels)
    {
        const auto withSlack = [](uint64_t n, int slack) -> size_t
        { return static_cast<int64_t>(n) + slack < 0 ? 0 : static_cast<size_t>(static_cast<int64_t>(n) + slack); };
        std::vector<OrvaneEngine::Color32> source(withSlack(sourceWanted, sourceSlack));
        std::vector<OrvaneEngine::Color32> target(withSlack(targetWanted, targetSlack));
        CopyRect(source, sw, sh, target, x, y, w, h);
    }

    // The decoder's buffer: its first bytes and any claimed length.
    std::vector<uint8_t> buffer(1024, 0);
    const int32_t n = in.Take<int32_t>();
    std::memcpy(buffer.data(), in.Rest(), in.Left() < buffer.size() ? in.Left() : buffer.size());
    const DecodedText text = ReadDecodedText(buffer.data(), buffer.size(), n);
    if (text.text.size() > buffer.size() ||
        (text.found && !IsValidUtf8(reinterpret_cast<const uint8_t*>(text.text.data()), text.text.size())))
        __builtin_trap();
    return 0;
}

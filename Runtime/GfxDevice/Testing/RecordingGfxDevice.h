#pragma once
// Test fake: a graphics device that writes every action it is asked for into a journal
// (queries are not written), with a settable present mode and device state, and a
// screenshot of a fixed pattern.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <string>
#include <vector>

class RecordingGfxDevice : public GfxDevice
{
public:
    // Writes into journal when given, else into its own.
    explicit RecordingGfxDevice(std::vector<std::string>* journal = nullptr);

    const std::vector<std::string>& Calls() const { return *m_Journal; }
    void ClearCalls() { m_Journal->clear(); }

    // ---- What the device answers ----
    PresentMode presentMode = kPresentAfterDraw;
    // A lost device answers IsValidState with false until a successful HandleInvalidState.
    bool lost = false;
    bool handleInvalidStateSucceeds = true;
    bool captureSucceeds = true;

    // The pixel the screenshot pattern holds at (x, y) of the back buffer.
    static void PatternPixel(int x, int y, uint8_t out[4]);

    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    PresentMode GetPresentMode() override { return presentMode; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void EndGeometryJobFrame() override;
    void SwapDynamicVBOBuffers(uint32_t frame) override;
    void SetStereoTarget(int eye) override;
    void SetDisplayTarget(uint32_t display) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;

private:
    void Record(const std::string& call) { m_Journal->push_back(call); }

    std::vector<std::string> m_OwnJournal;
    std::vector<std::string>* m_Journal;
    bool m_SRGBWrite = true;
};

#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

RecordingGfxDevice::RecordingGfxDevice(std::vector<std::string>* journal)
    : GfxDevice(kGfxRendererNull), m_Journal(journal != nullptr ? journal : &m_OwnJournal)
{
}

void RecordingGfxDevice::PatternPixel(int x, int y, uint8_t out[4])
{
    out[0] = static_cast<uint8_t>(x);
    out[1] = static_cast<uint8_t>(y);
    out[2] = static_cast<uint8_t>(x ^ y);
    out[3] = 255;
}

void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState");
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Record(std::string("SetInvertProjectionMatrix ") + (enable ? "1" : "0"));
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record(std::string("SetSRGBWrite ") + (enable ? "1" : "0"));
    m_SRGBWrite = enable;
}

void RecordingGfxDevice::BeginFrame()
{
    Record("BeginFrame");
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record("EndFrame");
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingGfxDevice::EndGeometryJobFrame()
{
    Record("EndGeometryJobFrame");
}

void RecordingGfxDevice::SwapDynamicVBOBuffers(uint32_t frame)
{
    Record("SwapDynamicVBOBuffers " + std::to_string(frame));
}

void RecordingGfxDevice::SetStereoTarget(int eye)
{
    Record("SetStereoTarget " + std::to_string(eye));
}

void RecordingGfxDevice::SetDisplayTarget(uint32_t display)
{
    Record("SetDisplayTarget " + std::to_string(display));
}

bool RecordingGfxDevice::IsValidState()
{
    return !lost;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    if (handleInvalidStateSucceeds)
        lost = false;
    return handleInvalidStateSucceeds;
}

void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

bool RecordingGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    Record("CaptureScreenshot " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(height));
    if (!captureSucceeds)
        return false;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            PatternPixel(x + column, y + row, rgba + 4 * (static_cast<size_t>(row) * width + column));
    return true;
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record("BeginFrameStats");
}

void RecordingGfxDevice::EndFrameStats()
{
    Record("EndFrameStats");
}

#pragma once
// The storage behind a display's system colour renderbuffer, and where a presented frame
// goes. Headless, the storage is a plain RGBA8 renderbuffer of the layer's pixel size and a
// present flushes. With a window (the main screen, when the run asked for one) the present
// also copies the frame into an SDL window of that size and shows it. SDL stays behind this
// header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a person did in a layer's window since the last look: the left mouse button as one
// finger (pixels from the top left), typed text, and the keys a phone keyboard has.
struct WindowInputEvent
{
    enum Kind
    {
        kMouseDown,
        kMouseMove, // only while the button is held
        kMouseUp,
        kText, // UTF-8 in `text`
        kReturn,
        kBackspace,
        kEscape,
        kClose,   // the window was closed
        kKeyDown, // a key of the input manager's table, its code in `key`
        kKeyUp,
    };
    Kind kind;
    float x = 0;
    float y = 0;
    std::string text;
    int key = 0;
    // Of a key down: the modifier keys held, as the GUI's event counts them (Shift 1, Control 2,
    // Alt 4, Command 8).
    int modifiers = 0;
};

class GlesLayer
{
public:
    // `windowed`: the layer shows its frames in a window (when the run enabled windows).
    static std::unique_ptr<GlesLayer> Create(bool windowed);
    // Whether layers asked to be windowed get a window (the run command's "--window").
    static void EnableWindows(bool enable);
    static bool WindowsEnabled();
    // Whether a window can be opened here: a video driver starts on the display the
    // environment names. False with a line naming that display and what went wrong.
    static bool CanOpenWindows(std::string& why);
    ~GlesLayer();
    GlesLayer(const GlesLayer&) = delete;
    GlesLayer& operator=(const GlesLayer&) = delete;

    // Storage for the renderbuffer bound to GL_RENDERBUFFER in the current context. False
    // when GL refuses the size (the renderbuffer is then left without storage).
    bool AllocateStorage(int width, int height);
    void ReleaseStorage();
    // Shows the colour of `framebuffer` (the current context's) as it is now.
    void Present(uint32_t framebuffer);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool HasWindow() const { return m_Window != nullptr; }
    int PresentCount() const { return m_PresentCount; }
    // The window's input since the last call, in order (empty without a window).
    std::vector<WindowInputEvent> TakeInput();
    // The window's pixel (x, y from the top left) as RGBA; false without a window.
    bool ReadWindowPixel(int x, int y, uint8_t rgba[4]) const;

private:
    GlesLayer() = default;
    void OpenWindow();
    void CloseWindow();

    bool m_Windowed = false;
    void* m_Window = nullptr; // SDL_Window*
    int m_Width = 0;
    int m_Height = 0;
    int m_PresentCount = 0;
    std::vector<uint8_t> m_Pixels;
    bool m_MouseDown = false;
};

/*
 * Gives a display's colour renderbuffer its storage and, when windows are enabled, mirrors
 * presented frames into an SDL window and collects that window's input. AllocateStorage sets the
 * size and opens or resizes the window; Present then reads the framebuffer back through the CPU
 * and copies it to the window surface. When no window can be had, the layer drops to headless and
 * its presents just flush. SDL's video start is attempted once for the process and its outcome
 * shared by the layers, so hints that affect it must be set beforehand.
 */
#include "Platform/GLES/GlesLayer.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Read when a layer is created; changing it later does not affect layers that already exist.
bool s_WindowsEnabled = false;

bool StartLayerVideo()
{
    // The static initialiser runs once, so a failed start is remembered and not retried.
    static const bool started = []
    {
        // The window's pixels are copied in by the CPU: an accelerated window surface would
        // make a GL context of SDL's own current behind the engine's.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}
} // namespace

std::unique_ptr<GlesLayer> GlesLayer::Create(bool windowed)
{
    std::unique_ptr<GlesLayer> layer(new GlesLayer());
    layer->m_Windowed = windowed && s_WindowsEnabled;
    return layer;
}

void GlesLayer::EnableWindows(bool enable)
{
    s_WindowsEnabled = enable;
}

bool GlesLayer::WindowsEnabled()
{
    return s_WindowsEnabled;
}

// Sets the driver hint before StartLayerVideo, since SDL picks its driver while starting. A true
// result leaves video running for the windows opened later.
bool GlesLayer::CanOpenWindows(std::string& why)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    const bool chosen = driver && *driver;
    const bool hasX11 = x11 && *x11;
    const bool hasWayland = wayland && *wayland;
    // Without a named display SDL would try every driver, print their complaints and settle
    // on its off-screen one, which shows nothing.
    if (!chosen && !hasX11 && !hasWayland)
    {
        why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (run under xvfb-run, or leave out --window to "
              "run headless)";
        return false;
    }
    // Only X is named: asking Wayland first would only complain of its runtime folder.
    if (!chosen && !hasWayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Used only in messages, and names X when both are set. DISPLAY=:0 with SDL_VIDEODRIVER=x11
    // reads "DISPLAY=:0, SDL_VIDEODRIVER=x11".
    std::string display =
        hasX11 ? std::string("DISPLAY=") + x11 : std::string("WAYLAND_DISPLAY=") + (hasWayland ? wayland : "");
    if (chosen)
        display += std::string(", SDL_VIDEODRIVER=") + driver;
    if (!StartLayerVideo())
    {
        why = "cannot open the display (" + display + "): " + SDL_GetError();
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    // SDL may start and still have fallen back to a driver that shows nothing. That counts as
    // failure unless the user named the driver.
    if (!chosen && current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0))
    {
        why = "cannot open the display (" + display + "): no window system answers there";
        return false;
    }
    return true;
}

GlesLayer::~GlesLayer()
{
    CloseWindow();
}

bool GlesLayer::AllocateStorage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // GL errors stay queued until read. Draining them first means the check after the allocation
    // reports this allocation and not an earlier call.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    // The size is recorded only after GL accepts it, because Present sizes its pixel read from
    // these members.
    m_Width = width;
    m_Height = height;
    if (m_Windowed)
        OpenWindow();
    return true;
}

// Forgets the size without a GL call or closing the window; with a zero size, Present takes its
// flush branch.
void GlesLayer::ReleaseStorage()
{
    m_Width = 0;
    m_Height = 0;
}

void GlesLayer::OpenWindow()
{
    // A second allocation keeps the same window and resizes it. That invalidates its surface,
    // which is why Present fetches the surface anew each time.
    if (m_Window)
    {
        SDL_SetWindowSize(static_cast<SDL_Window*>(m_Window), m_Width, m_Height);
        return;
    }
    if (!StartLayerVideo())
    {
        std::fprintf(stderr, "window: no video driver (%s); presenting headless\n", SDL_GetError());
        // Clearing the flag keeps later allocations from trying again and repeating the message.
        m_Windowed = false;
        return;
    }
    m_Window = SDL_CreateWindow("orvane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_Width, m_Height, 0);
    if (!m_Window)
    {
        std::fprintf(stderr, "window: cannot open one (%s); presenting headless\n", SDL_GetError());
        m_Windowed = false;
        return;
    }
    // Typed characters arrive as text events, as from a phone's keyboard.
    SDL_StartTextInput();
}

void GlesLayer::CloseWindow()
{
    if (m_Window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    m_Window = nullptr;
}

void GlesLayer::Present(uint32_t framebuffer)
{
    // Counts each call, including headless presents and those that find no window surface.
    ++m_PresentCount;
    if (!m_Window || m_Width <= 0 || m_Height <= 0)
    {
        glFlush();
        return;
    }
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    // The engine's shadow of the read binding must stay true: put back what was bound.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Four bytes per RGBA pixel, so a row is a multiple of 4 and GL's default pack alignment adds
    // no padding: a width of 3 gives 12 bytes.
    const size_t row = static_cast<size_t>(m_Width) * 4;
    m_Pixels.resize(row * static_cast<size_t>(m_Height));
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL's rows start at the bottom, the window's at the top.
    const int width = target->w < m_Width ? target->w : m_Width;
    // The surface can differ in size from the storage, so the copy covers only the area both have.
    const int height = target->h < m_Height ? target->h : m_Height;
    SDL_LockSurface(target);
    for (int y = 0; y < height; ++y)
    {
        // For a height of 4, window row 0 takes GL row 3 and window row 3 takes GL row 0.
        const uint8_t* source = m_Pixels.data() + row * static_cast<size_t>(m_Height - 1 - y);
        uint8_t* destination = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(target->pitch) * y;
        // Converted one row at a time, because the flip reverses row order and the surface has its
        // own pitch and pixel format. ABGR8888 names the packed value; on a little-endian machine
        // its bytes lie in memory as R, G, B, A, as glReadPixels wrote them.
        SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ABGR8888, source, static_cast<int>(row), target->format->format,
                          destination, target->pitch);
    }
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
}

namespace
{
// The window's key as the input manager codes it: the character keys below 512 keep their
// codes, the arrows and the editing keys take the engine's (273-281); 0 for any other.
int EngineKeyCode(SDL_Keycode key)
{
    // SDL gives character keys their character code, so 'a' stays 97 and Return 13. Arrows and
    // similar keys carry a high flag bit that puts them far above 512, hence the table.
    if (key > 0 && key < 512)
        return int(key);
    switch (key)
    {
    case SDLK_UP:
        return 273;
    case SDLK_DOWN:
        return 274;
    case SDLK_RIGHT:
        return 275;
    case SDLK_LEFT:
        return 276;
    case SDLK_INSERT:
        return 277;
    case SDLK_HOME:
        return 278;
    case SDLK_END:
        return 279;
    case SDLK_PAGEUP:
        return 280;
    case SDLK_PAGEDOWN:
        return 281;
    default:
        return 0;
    }
}

int EventModifiersOf(Uint16 mod)
{
    // The bits add up: Shift with Control gives 1 | 2 = 3. Left and right variants of a modifier
    // count alike.
    return ((mod & KMOD_SHIFT) != 0 ? 1 : 0) | ((mod & KMOD_CTRL) != 0 ? 2 : 0) | ((mod & KMOD_ALT) != 0 ? 4 : 0) |
           ((mod & KMOD_GUI) != 0 ? 8 : 0);
}
} // namespace

// Drains SDL's queue and translates what concerns this window. The held-button flag outlives the
// call, so a drag may span several calls and still reads as one down, its moves and one up.
std::vector<WindowInputEvent> GlesLayer::TakeInput()
{
    std::vector<WindowInputEvent> events;
    if (!m_Window)
        return events;
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(m_Window));
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_MOUSEBUTTONDOWN:
            // A press while the button is already held is ignored, so a down is not reported twice
            // without an up between.
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT && !m_MouseDown)
            {
                m_MouseDown = true;
                events.push_back({WindowInputEvent::kMouseDown, float(event.button.x), float(event.button.y), {}});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == id && m_MouseDown)
                events.push_back({WindowInputEvent::kMouseMove, float(event.motion.x), float(event.motion.y), {}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT && m_MouseDown)
            {
                m_MouseDown = false;
                events.push_back({WindowInputEvent::kMouseUp, float(event.button.x), float(event.button.y), {}});
            }
            break;
        case SDL_TEXTINPUT:
            if (event.text.windowID == id)
                events.push_back({WindowInputEvent::kText, 0, 0, event.text.text});
            break;
        case SDL_KEYUP:
            // Keys without an engine code are skipped, since 0 means no key.
            if (event.key.windowID == id && EngineKeyCode(event.key.keysym.sym) != 0)
                events.push_back({WindowInputEvent::kKeyUp, 0, 0, {}, EngineKeyCode(event.key.keysym.sym)});
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID != id)
                break;
            // The input manager hears the key by its code (the printable keys and Return keep
            // their character codes); the phone keyboard hears the keys it has.
            if (EngineKeyCode(event.key.keysym.sym) != 0 && event.key.repeat == 0)
                events.push_back({WindowInputEvent::kKeyDown, 0, 0, {}, EngineKeyCode(event.key.keysym.sym),
                                  EventModifiersOf(event.key.keysym.mod)});
            // One press can yield two events: Return gives a key down with code 13, then kReturn.
            // Keypad Enter has no engine code and gives kReturn alone. Auto-repeat is filtered
            // from key downs but not here, so holding Backspace keeps deleting.
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                events.push_back({WindowInputEvent::kReturn, 0, 0, {}});
            else if (event.key.keysym.sym == SDLK_BACKSPACE)
                events.push_back({WindowInputEvent::kBackspace, 0, 0, {}});
            else if (event.key.keysym.sym == SDLK_ESCAPE)
                events.push_back({WindowInputEvent::kEscape, 0, 0, {}});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_CLOSE)
                events.push_back({WindowInputEvent::kClose, 0, 0, {}});
            break;
        // A request to quit the whole program is reported like closing the window.
        case SDL_QUIT:
            events.push_back({WindowInputEvent::kClose, 0, 0, {}});
            break;
        default:
            break;
        }
    }
    return events;
}

// Reads the surface that Present fills, so it shows the converted pixels and not the GL
// framebuffer.
bool GlesLayer::ReadWindowPixel(int x, int y, uint8_t rgba[4]) const
{
    if (!m_Window)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(m_Window));
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return false;
    SDL_LockSurface(surface);
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(surface->pitch) * y;
    const int bytes = surface->format->BytesPerPixel;
    uint32_t value = 0;
    // Pixels may take fewer than four bytes, so only those are copied and the rest of value stays
    // zero. At 4 bytes per pixel, x = 3 starts 12 bytes into the row.
    std::memcpy(&value, row + static_cast<size_t>(x) * bytes, bytes <= 4 ? bytes : 4);
    SDL_UnlockSurface(surface);
    // Unpacks by the surface's own format; one without alpha reports 255.
    SDL_GetRGBA(value, surface->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    return true;
}

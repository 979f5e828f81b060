// The process entry of orvane-app: prepares the process, then runs the application with the
// controller as its delegate until it terminates. Headless.
//   orvane-app [--data DIR] [--frames N] [--device FILE] [--input FILE] [--camera DIR]
//              [--screen WxH@S] [--window] [--screenshot FILE.png] [--gfx null] [--gles 2|3|4|5]
//              [--update-url URL] [engine options...]
// DIR is the bundle's "Data" folder (or the bundle holding one); by default the content the
// build wrote beside the program. N frames after the start the application terminates. The
// input FILE is a timed script of touches on the engine view (TouchScript.h); the camera DIR
// a folder of PNG and JPEG images that the first camera plays in a loop. The main screen is W x H
// points at scale S (375x667@2 by default); "--window" shows it in a window; the screenshot is
// the main screen's pixels after the last frame; "--gfx null" draws nothing; "--gles V" asks for
// OpenGL ES version V (device levels 1 to 4). "--update-url" names the update server the
// resource update asks, on every platform, in place of the package's URL table.
#include "Classes/OrvaneAppController.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/Screen.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/GLES/GlesLayer.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"
#include "game/Global/ResManager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

void RegisterMonoModules();

namespace
{
// A constant table of the shell whose address shows that the registration ran.
const int kRegisteredModulesMarker[1] = {1};

[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "orvane-app: %s\n", text.c_str());
    std::exit(1);
}

struct Options
{
    std::string data;
    std::string device;
    std::string input;
    std::string camera;
    std::string screen;
    std::string screenshot;
    std::string updateUrl;
    bool window = false;
    bool nullGfx = false;
    int frames = 0;
    int glesVersion = 3;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--data")
            options.data = value();
        else if (arg == "--device")
            options.device = value();
        else if (arg == "--input")
            options.input = value();
        else if (arg == "--camera")
            options.camera = value();
        else if (arg == "--screen")
            options.screen = value();
        else if (arg == "--screenshot")
            options.screenshot = value();
        else if (arg == "--update-url")
            options.updateUrl = value();
        else if (arg == "--window")
            options.window = true;
        else if (arg == "--gfx")
        {
            const std::string device = value();
            if (device != "null" && device != "gles")
                Fail("--gfx takes null or gles, not \"" + device + "\"");
            options.nullGfx = device == "null";
        }
        else if (arg == "--gles")
        {
            const std::string text = value();
            if (text.size() != 1 || text[0] < '2' || text[0] > '5')
                Fail("--gles takes 2, 3, 4 or 5, not \"" + text + "\"");
            options.glesVersion = text[0] - '0';
        }
        else if (arg == "--frames")
        {
            const std::string text = value();
            char* end = nullptr;
            const long frames = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || frames < 0 || frames > 1000000000)
                Fail("--frames needs a count, not \"" + text + "\"");
            options.frames = static_cast<int>(frames);
        }
    }
    return options;
}

// The URL table naming one root for every platform. The URL goes into JSON text, so only
// plain http(s) URLs are taken.
std::string UrlTableFor(const std::string& url)
{
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    for (const unsigned char c : url)
    {
        if (c <= ' ' || c >= 127 || c == '"' || c == '\\')
            Fail("--update-url takes an http(s) URL, not \"" + url + "\"");
    }
    if (!scheme)
        Fail("--update-url takes an http(s) URL, not \"" + url + "\"");
    std::string table = "{\"urls\": {";
    const char* platforms[] = {"Windows", "Android", "iOS", "OSX"};
    for (size_t i = 0; i < 4; ++i)
        table += std::string(i ? ", " : "") + "\"" + platforms[i] + "\": \"" + url + "\"";
    return table + "}}";
}

// The default data: <build>/content/Data, the program living in <build>/Classes.
std::string DefaultDataFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "content/Data";
    return (program.parent_path().parent_path() / "content" / "Data").string();
}

// The bundle whose "Data" folder holds the player data.
std::string BundleFor(const std::string& data)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(data, error);
    if (error)
        Fail("no data folder at " + data);
    if (std::filesystem::is_directory(path / "Data", error))
        return path.string();
    if (path.filename() == "Data" && std::filesystem::is_directory(path, error))
        return path.parent_path().string();
    Fail("no data folder at " + data);
}
} // namespace

int main(int argc, char** argv)
{
    // Lines leave at once, so whoever reads the output sees each event as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = ParseOptions(argc, argv);
    const std::string bundle = BundleFor(options.data.empty() ? DefaultDataFolder() : options.data);
    if (!ConfigureDeviceProfile(options.device))
        Fail("cannot use the device profile " + options.device);
    if (!options.camera.empty())
    {
        std::error_code error;
        if (!std::filesystem::is_directory(options.camera, error))
            Fail("no camera folder at " + options.camera);
        CameraConfig camera;
        camera.imageFolder = options.camera;
        CameraDevices::Configure(camera);
    }
    // A device profile's screen poses as that phone's; "--screen" has the last word.
    if (const DeviceFacts& facts = GetDeviceFacts(); facts.screenWidth > 0 && facts.screenHeight > 0)
    {
        const float scale = facts.screenScale > 0 ? facts.screenScale : 2.0f;
        Screen::ConfigureMain({facts.screenWidth / scale, facts.screenHeight / scale}, scale);
    }
    if (!options.screen.empty() && !Screen::ConfigureMainFromText(options.screen))
        Fail("--screen takes WxH@S (points and scale), not \"" + options.screen + "\"");
    GlesLayer::EnableWindows(options.window);
    SetNullGfxDeviceRequested(options.nullGfx);
    OrvaneSetRequestedGLESVersion(options.glesVersion);
    if (!options.input.empty() && !OrvaneLoadInputScript(options.input))
        Fail("cannot use the input script " + options.input);
    AppFolders::Configure(AppFolders::FromDataAndStateFolders(bundle, AppFolders::DefaultStateFolder()));

    OrvaneInitTrampoline();
    OrvaneParseCommandLine(argc, argv);
    RegisterMonoModules();
    if (!options.updateUrl.empty())
        ResManager::SetUrlTableText(UrlTableFor(options.updateUrl));
    std::fprintf(stderr, "-> registered mono modules %p\n", static_cast<const void*>(kRegisteredModulesMarker));
    RegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    OrvaneSetBundlePath(bundle.c_str());
    OrvaneAppController controller;
    controller.SetFrameLimit(options.frames);
    controller.SetScreenshotPath(options.screenshot);
    const int status = ApplicationMain(controller);
    // A quit from scripts ends the loop after the engine's clean-up; a terminate cleaned up
    // in its callback. Either way nothing is left running.
    OrvaneCleanup();
    return status;
}

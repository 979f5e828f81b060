// The process entry of orvane-app: prepares the process, then runs the application with the
// controller as its delegate until it terminates. Headless unless "--window" is given.
// The options and what they do are the usage text below (printed by "--help"); the engine's
// own single-dash options ("-batchmode", "-stackTraceLogType Full", ...) pass through to it.
// A misspelt option, a missing value or a malformed one ends the start with status 2 and one
// line naming what was typed; a folder or file that cannot be used ends it with status 1.
#include "Classes/OrvaneAppController.h"
#include "Classes/ShellHosts.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/Screen.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/GLES/GlesLayer.h"
#include "Platform/URLLoading/URLConnection.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/AppLogic/ReleaseSingletons.h"
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/ResManager.h"
#include "game/VqGUI/Tween/GuiClock.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

void RegisterMonoModules();

namespace
{
// A constant table of the shell whose address shows that the registration ran.
const int kRegisteredModulesMarker[1] = {1};

// What "--help" prints; the README's option list says the same.
constexpr const char kUsage[] =
    "usage: orvane-app [options] [engine options]\n"
    "  --data DIR          the bundle's \"Data\" folder (or the bundle holding one); default: the\n"
    "                      content the build wrote beside the program\n"
    "  --frames N          terminate after N frames and exit 0 (0: no limit, the default)\n"
    "  --device FILE       a device profile: key = value lines over the host's facts\n"
    "  --input FILE        touches on the screen, one a line: FRAME PHASE ID X Y [key=value...]\n"
    "  --camera DIR        the first camera plays the folder's PNG and JPEG images in a loop\n"
    "  --screen WxH@S      the main screen, W x H points at scale S (default 375x667@2)\n"
    "  --window            also show the frames in a window (needs a display: DISPLAY or\n"
    "                      WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen)\n"
    "  --screenshot FILE   after the last frame write the screen's pixels as a PNG\n"
    "  --screenshot-at N=FILE  after frame N write the screen's pixels as a PNG (repeatable)\n"
    "  --gfx null|gles     the null device draws nothing; gles (the default) draws with OpenGL ES\n"
    "  --gles 2|3|4|5      the OpenGL ES device: 3 (the default) the ES 3 device at level 3.0,\n"
    "                      4 and 5 the same device at the 3.1 levels, 2 the ES 2 device\n"
    "  --update-url URL    the http(s) update server the resource update asks\n"
    "  --app-server HOST:PORT  the application server to sign in to, instead of the server list's\n"
    "  --account-site URL  the account site passports sign in to, instead of the configured one\n"
    "  --account-site-ca FILE  trust this PEM file's authorities for the account site only\n"
    "  --ca-file FILE      trust the certificate authorities of this PEM file for https (a\n"
    "                      simulated service's self-signed certificate) instead of the system's\n"
    "  --service NAME=URL  configured addresses starting with {NAME} use the http(s) URL as\n"
    "                      their base (repeatable)\n"
    "  --log-levels        every line of an engine log entry starts with its level: [error],\n"
    "                      [assert], [warning], [log] or [exception]\n"
    "  -h, --help          print this text and exit 0\n"
    "engine options: -batchmode, -automated, -runNativeTests, -force-clamped,\n"
    "  -force-desktop-glcontext, -no-extensions, -verbose (the driver's extension names),\n"
    "  -stackTraceLogType None|ScriptOnly|Full\n";

// A folder or file the run cannot use: status 1.
[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "orvane-app: %s\n", text.c_str());
    std::exit(1);
}

// What the user typed does not parse: status 2, one line, and where to look.
[[noreturn]] void Refuse(const std::string& text)
{
    std::fprintf(stderr, "orvane-app: %s (see orvane-app --help)\n", text.c_str());
    std::exit(2);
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
    std::string appServer;
    std::string caFile;
    std::string accountSite;
    std::string accountSiteCa;
    std::vector<std::pair<std::string, std::string>> services;
    std::vector<std::pair<int, std::string>> screenshotsAt;
    bool window = false;
    bool logLevels = false;
    bool nullGfx = false;
    int frames = 0;
    int glesVersion = 3;
};

// The engine's own options (Runtime/Utilities/Argv.cpp and the GLES capabilities read them).
bool IsEngineFlag(const std::string& arg)
{
    static const char* const kFlags[] = {
        "-batchmode",     "-automated", "-runNativeTests", "-force-clamped", "-force-desktop-glcontext",
        "-no-extensions", "-verbose"};
    for (const char* flag : kFlags)
        if (strcasecmp(arg.c_str(), flag) == 0)
            return true;
    return false;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A value never starts with "--": "--frames --window" is a missing count.
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                Refuse(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        else if (arg == "--data")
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
        else if (arg == "--screenshot-at")
        {
            const std::string shot = value();
            const size_t equals = shot.find('=');
            char* end = nullptr;
            const long frame = equals == std::string::npos ? 0 : std::strtol(shot.c_str(), &end, 10);
            if (equals == std::string::npos || equals == 0 || end != shot.c_str() + equals || frame < 1 ||
                frame > 1000000000 || equals + 1 == shot.size())
                Refuse("--screenshot-at takes N=FILE with a frame number of 1 or more, not \"" + shot + "\"");
            options.screenshotsAt.emplace_back(static_cast<int>(frame), shot.substr(equals + 1));
        }
        else if (arg == "--update-url")
            options.updateUrl = value();
        else if (arg == "--app-server")
            options.appServer = value();
        else if (arg == "--ca-file")
            options.caFile = value();
        else if (arg == "--account-site")
            options.accountSite = value();
        else if (arg == "--account-site-ca")
            options.accountSiteCa = value();
        else if (arg == "--service")
        {
            const std::string service = value();
            const size_t equals = service.find('=');
            if (equals == std::string::npos || equals == 0)
                Refuse("--service takes NAME=URL, not \"" + service + "\"");
            options.services.emplace_back(service.substr(0, equals), service.substr(equals + 1));
        }
        else if (arg == "--window")
            options.window = true;
        else if (arg == "--log-levels")
            options.logLevels = true;
        else if (arg == "--gfx")
        {
            const std::string device = value();
            if (device != "null" && device != "gles")
                Refuse("--gfx takes null or gles, not \"" + device + "\"");
            options.nullGfx = device == "null";
        }
        else if (arg == "--gles")
        {
            const std::string text = value();
            if (text.size() != 1 || text[0] < '2' || text[0] > '5')
                Refuse("--gles takes 2, 3, 4 or 5, not \"" + text + "\"");
            options.glesVersion = text[0] - '0';
        }
        else if (arg == "--frames")
        {
            const std::string text = value();
            char* end = nullptr;
            const long frames = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || frames < 0 || frames > 1000000000)
                Refuse("--frames needs a count, not \"" + text + "\"");
            options.frames = static_cast<int>(frames);
        }
        else if (IsEngineFlag(arg))
            continue;
        else if (strcasecmp(arg.c_str(), "-stackTraceLogType") == 0)
        {
            const std::string text = i + 1 < argc ? argv[++i] : "";
            if (text != "None" && text != "ScriptOnly" && text != "Full")
                Refuse("-stackTraceLogType takes None, ScriptOnly or Full, not \"" + text + "\"");
        }
        else if (arg.rfind("-", 0) == 0)
            Refuse("unknown option " + arg);
        else
            Refuse("unexpected argument \"" + arg + "\"");
    }
    if (options.nullGfx && !options.screenshot.empty())
        Refuse("--screenshot needs pixels, and --gfx null draws none");
    if (options.nullGfx && !options.screenshotsAt.empty())
        Refuse("--screenshot-at needs pixels, and --gfx null draws none");
    for (const auto& shot : options.screenshotsAt)
        if (options.frames > 0 && shot.first > options.frames)
            Refuse("--screenshot-at " + std::to_string(shot.first) + " is after the last frame (--frames " +
                   std::to_string(options.frames) + ")");
    return options;
}

// The screenshot is written after the last frame: a folder that cannot take it is found now,
// before the run, not after it.
void CheckScreenshotFolder(const std::string& file)
{
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        Fail("cannot write the screenshot " + file + ": no folder " + folder.string());
    if (access(folder.c_str(), W_OK) != 0)
        Fail("cannot write the screenshot " + file + ": the folder " + folder.string() + " is not writable");
}

// The URL table naming one root for every platform. The URL goes into JSON text, so only
// plain http(s) URLs are taken.
std::string UrlTableFor(const std::string& url)
{
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    for (const unsigned char c : url)
    {
        if (c <= ' ' || c >= 127 || c == '"' || c == '\\')
            Refuse("--update-url takes an http(s) URL, not \"" + url + "\"");
    }
    if (!scheme)
        Refuse("--update-url takes an http(s) URL, not \"" + url + "\"");
    std::string table = "{\"urls\": {";
    const char* platforms[] = {"Windows", "Android", "iOS", "OSX"};
    for (size_t i = 0; i < 4; ++i)
        table += std::string(i ? ", " : "") + "\"" + platforms[i] + "\": \"" + url + "\"";
    return table + "}}";
}

// "HOST:PORT": a host of letters, digits, '.', '-' and ':' (the last ':' ends it), a port of
// 1 to 65535.
AppLogic::AppServerEndpoint AppServerFor(const std::string& text)
{
    const size_t colon = text.rfind(':');
    AppLogic::AppServerEndpoint endpoint;
    bool good =
        colon != std::string::npos && colon > 0 && AppLogic::ParseAppServerPort(text.substr(colon + 1), endpoint.port);
    endpoint.ip = good ? text.substr(0, colon) : std::string();
    for (const unsigned char c : endpoint.ip)
        good = good && (std::isalnum(c) || c == '.' || c == '-' || c == ':');
    if (!good || text.find_first_of(" \t") != std::string::npos)
        Refuse("--app-server takes HOST:PORT (a port of 1 to 65535), not \"" + text + "\"");
    return endpoint;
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
    const std::string urlTable = options.updateUrl.empty() ? std::string() : UrlTableFor(options.updateUrl);
    const AppLogic::AppServerEndpoint appServer =
        options.appServer.empty() ? AppLogic::AppServerEndpoint() : AppServerFor(options.appServer);
    for (const auto& [name, base] : options.services)
        if (!GameContent::Config::SetCommonConfigService(name, base))
            Refuse("--service takes NAME=URL with an http(s) URL, not \"" + name + "=" + base + "\"");
    if (!options.screenshot.empty())
        CheckScreenshotFolder(options.screenshot);
    for (const auto& shot : options.screenshotsAt)
        CheckScreenshotFolder(shot.second);
    if (!options.caFile.empty())
    {
        // Found now: a missing file would otherwise show only as refused https requests.
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.caFile, error) || access(options.caFile.c_str(), R_OK) != 0)
            Fail("cannot use the certificate file " + options.caFile);
        URLLoading::SetCertificateAuthorityFile(options.caFile);
    }
    if (!options.accountSite.empty() && !GameContent::Config::IsPlainWebAddress(options.accountSite))
        Refuse("--account-site takes an http(s) address, not \"" + options.accountSite + "\"");
    if (!options.accountSiteCa.empty())
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.accountSiteCa, error) ||
            access(options.accountSiteCa.c_str(), R_OK) != 0)
            Fail("cannot use the certificate file " + options.accountSiteCa);
    }
    Base::PassportOlvic::AcountOlvicReqHelper::SetSiteOverride(options.accountSite, options.accountSiteCa);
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
        Refuse("--screen takes WxH@S (points and scale), not \"" + options.screen + "\"");
    if (options.window)
    {
        std::string why;
        if (!GlesLayer::CanOpenWindows(why))
            Fail("--window: " + why);
    }
    GlesLayer::EnableWindows(options.window);
    SetNullGfxDeviceRequested(options.nullGfx);
    OrvaneSetRequestedGLESVersion(options.glesVersion);
    if (!options.input.empty() && !OrvaneLoadInputScript(options.input))
        Fail("cannot use the input script " + options.input);
    // The script's touches carry its own 60 Hz time: a tap of two frames stays a tap, and a
    // press held for its frames a long press, however long a loaded machine takes to draw them.
    if (!options.input.empty())
        VqGUI::SetTouchClock([] { return static_cast<float>(OrvaneInputScriptTime()); });
    AppFolders::Configure(AppFolders::FromDataAndStateFolders(bundle, AppFolders::DefaultStateFolder()));

    OrvaneSetLogLevelTags(options.logLevels);
    OrvaneInitTrampoline();
    OrvaneParseCommandLine(argc, argv);
    RegisterMonoModules();
    if (!urlTable.empty())
        ResManager::SetUrlTableText(urlTable);
    if (!appServer.ip.empty())
        AppLogic::GUIConnectServer::SetAddressOverride(appServer.ip, appServer.port);
    std::fprintf(stderr, "-> registered mono modules %p\n", static_cast<const void*>(kRegisteredModulesMarker));
    RegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    OrvaneSetBundlePath(bundle.c_str());
    OrvaneAppController controller;
    controller.SetFrameLimit(options.frames);
    controller.SetScreenshotPath(options.screenshot);
    for (const auto& [frame, file] : options.screenshotsAt)
        controller.AddScreenshotAt(frame, file);
    int status = ApplicationMain(controller);
    if (status == 0 && controller.ScreenshotFailed())
        status = 1;
    for (const std::string& file : controller.UntakenScreenshots())
    {
        std::fprintf(stderr, "orvane-app: the run ended before the screenshot %s was taken\n", file.c_str());
        status = 1;
    }
    // A quit from scripts ends the loop after the engine's clean-up; a terminate cleaned up
    // in its callback. Either way nothing is left running.
    OrvaneCleanup();
    UnregisterShellHosts();
    // The game's managers go here, in an order their destructors can rely on, not in the
    // unordered static destruction after main returns.
    AppLogic::ReleaseGameSingletons();
    return status;
}

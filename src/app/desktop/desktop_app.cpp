/*
 * Reads the desktop flags and runs the game in an SDL window with an OpenGL 3.3 core context.
 * Flags it knows fill the options and leave argv; the rest stay for another parser. The run checks
 * the scene name, the display and the data folder before it opens a window, then builds the
 * renderer, UI, audio and input on the one context. Each pass of the loop goes from events through
 * script and autoplay to the engine step, sound, scene, UI and buffer swap. Screenshot and
 * benchmark runs step game time by a fixed amount and are not paced. The end shuts the drawing
 * parts down while the context lives, then tries the unsaved values once more.
 */
#include "app/desktop/desktop_app.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/autoplay.h"
#include "app/desktop/audio_player.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/gl.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/input_feed.h"
#include "app/desktop/inspector.h"
#include "app/desktop/scene_renderer.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/texture_uploader.h"
#include "app/desktop/ui_layout.h"
#include "app/desktop/ui_painter.h"
#include "app/run_store.h"
#include "platform/browser/url_opener.h"
#include "platform/engine.h"
#include "platform/quality.h"
#include "platform/render/screen.h"
#include "platform/save_store.h"
#include "platform/scene_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"

namespace citybus {

namespace {

constexpr double kFixedFrame = 1.0 / 60.0;  // screenshots and benchmarks: repeatable game time
// Frames run but left out of the timings: --bench-frames 100 runs 110 frames and reports on the
// last 100.
constexpr int kBenchWarmup = 10;
// Starting exit code of the folder-in-use notice; a screenshot that cannot be saved there turns it
// into 1.
constexpr int kFolderInUseExit = 2;
constexpr int kLargestWindow = 16384;

// The whole text must be digits: from_chars takes no leading space or plus sign, and the end check
// turns down "12x". Zero, negative and overflowing numbers fail as well. After a failure `out` may
// already hold the rejected number, so callers parse into a local first.
bool parse_count(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, out);
    return r.ec == std::errc() && r.ptr == end && out >= 1;
}

// Window and GL context, released in the right order however the run ends.
struct Window {
    // Both stay null until created, so an early return from run_desktop releases just what exists.
    // Objects declared after the Window are destroyed before it and can still use the context in
    // their destructors.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The context goes before the window it was made for, and SDL_Quit comes last because it takes
    // down the video subsystem under both.
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Another copy of the game has the data folder: this one only says so, until its window is closed.
int show_folder_in_use(SDL_Window* window, UiPainter& ui, const DesktopOptions& options, const std::string& why) {
    const std::string text = "Not started: " + why + ". Close the other copy and start again; this one " +
                             "changes nothing. (Esc closes this window.)";
    const auto start = std::chrono::steady_clock::now();
    // A normal close of the notice still returns a non-zero code, so a calling script can tell
    // that the game did not run.
    int frames = 0, exit_code = kFolderInUseExit;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ui.handle_event(event);
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_RETURN))
                running = false;
        }
        // Asked anew every frame, which is why this loop needs no handling of resize events.
        int width = 1, height = 1;
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui.set_banner(text, true);
        ui.new_frame();
        ui.draw(width, height);
        ++frames;
        // Taken when the frame is drawn but not yet swapped; after a swap the back buffer's
        // contents are undefined.
        if (!options.screenshot.empty() && frames >= options.frames) {
            if (!save_screenshot(options.screenshot, width, height)) exit_code = 1;
            running = false;
        }
        if (options.bench_frames > 0 && frames >= options.bench_frames) running = false;
        // Real time since the notice opened. No engine frame runs here, so there is no game time
        // to count, unlike in run_desktop's loop.
        if (options.seconds &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= *options.seconds)
            running = false;
        SDL_GL_SwapWindow(window);
        // Keeps the notice from spinning a core where vsync does not hold it back; screenshot and
        // benchmark runs skip the wait.
        if (options.screenshot.empty() && options.bench_frames == 0) SDL_Delay(16);
    }
    return exit_code;
}

// A variable that is set but empty counts as not set.
bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
// A window needs an X or Wayland display; SDL_VIDEODRIVER set by hand means the player has chosen
// where it goes (a console's KMS, SDL's offscreen driver).
bool has_display() { return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER"); }

// Names the display for error lines, Wayland before X. With just SDL_VIDEODRIVER set neither
// exists and the result is "DISPLAY="; the inner test keeps a null getenv result out of the
// string.
std::string display_name() {
    const char* name = env_set("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY";
    return std::string(name) + "=" + (env_set(name) ? std::getenv(name) : "");
}

// The one line for a window that cannot open: why, and the two ways to play anyway.
void no_window(const DesktopOptions& options, const std::string& why) {
    const char* p = options.program.c_str();
    std::fprintf(stderr,
                 "citybus: %s; to play anyway: 'xvfb-run -a %s --screenshot shot.png --frames 120' to look (a "
                 "picture of a virtual screen), '%s --headless' to run with no window\n",
                 why.c_str(), p, p);
}

// The word "Autoplay" on a dark tab hanging from the middle of the top edge, in the band that every
// screen leaves free above its panels: whoever watches sees that nobody plays.
void draw_autoplay_label(int width, int height) {
    // ImGui::GetFont and the draw list need a current context, and the run goes on even when the
    // UI painter could not start.
    if (!ImGui::GetCurrentContext()) return;
    const UiView view = UiView::for_window(static_cast<float>(width), static_cast<float>(height));
    // Sizes follow the UI scale: at scale 1 the tab is 20 high with 16-high text and padding of
    // 10. The text never goes below 11, so it stays legible in a small window.
    const float tab = 20 * view.scale, size = std::max(11.0f, 16 * view.scale), pad = 10 * view.scale;
    const char* word = "Autoplay";
    ImFont* font = ImGui::GetFont();
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, word);
    // Centres text and padding together: in a window 1280 wide, text 60 wide with padding 10 gives
    // 640 - 30 - 10 = 600, and the tab runs from 600 to 680.
    const float left = 0.5f * static_cast<float>(width) - 0.5f * text.x - pad;
    // The foreground list is drawn over all ImGui windows. It belongs to the current ImGui frame,
    // so the call must come between the UI's new_frame and draw.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled({left, 0}, {left + text.x + 2 * pad, tab}, IM_COL32(20, 22, 28, 230), 0.3f * tab,
                        ImDrawFlags_RoundCornersBottom);
    list->AddText(font, size, {left + pad, 0.5f * (tab - text.y)}, IM_COL32(255, 214, 10, 255), word);
}

}  // namespace

// Nothing ties this text to parse_desktop_flags: a flag or default changed there must be changed
// here by hand.
const char* desktop_flags_help() {
    return "  --screenshot FILE   write a PNG of the window after --frames frames, then exit\n"
           "  --frames N          frames before the screenshot (default 1; after a script, counted from its "
           "end)\n"
           "  --bench-frames N    run N frames as fast as possible, print min, median, p99 frame times and "
           "fps\n"
           "  --window WxH        the window's size in pixels (default 1280x720)\n"
           "  --fullscreen        start in full screen (F11 switches at any time)\n";
}

// Takes its own flags out of argv and keeps the others in their order. On false, argc and argv are
// as they were, but options may hold flags read before the error. argv needs room for a null at
// argv[argc], as main's has.
bool parse_desktop_flags(int& argc, char** argv, DesktopOptions& options, std::string& error) {
    std::vector<char*> rest;
    if (argc > 0) rest.push_back(argv[0]);
    bool frames_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inline_value = false;
        // Splits at the first '=' of an argument that begins with "--", so "--screenshot=a=b.png"
        // gives the value "a=b.png".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        // Moves i past a separate value so that the loop does not read it again as an argument.
        // With the "=" form there is nothing to move past.
        auto take_value = [&]() -> bool {
            if (inline_value) return true;
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (arg == "--screenshot") {
            if (!take_value()) return false;
            // Reached by "--screenshot=" or an empty argument. An empty name would otherwise pass
            // for no screenshot at all, since that is how the option is tested.
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshot = value;
        } else if (arg == "--frames" || arg == "--bench-frames") {
            if (!take_value()) return false;
            int n = 0;
            if (!parse_count(value.c_str(), n)) {
                error = arg + ": a whole number of at least 1 is expected, found " + value;
                return false;
            }
            (arg == "--frames" ? options.frames : options.bench_frames) = n;
            // Stays true once set. It tells a --frames on the command line from the default, which
            // the checks after the loop depend on.
            frames_given |= arg == "--frames";
        } else if (arg == "--window") {
            if (!take_value()) return false;
            int w = 0, h = 0;
            // "1280x720" splits into "1280" and "720"; "1280x720x2" fails because "720x2" is not
            // wholly a number. The options change once both sides have passed.
            const auto x = value.find('x');
            if (x == std::string::npos || !parse_count(value.substr(0, x).c_str(), w) ||
                !parse_count(value.substr(x + 1).c_str(), h) || w > kLargestWindow || h > kLargestWindow) {
                error = "--window: a size WIDTHxHEIGHT of 1 to " + std::to_string(kLargestWindow) +
                        " pixels a side is expected, found " + value;
                return false;
            }
            options.width = w;
            options.height = h;
        } else if (arg == "--fullscreen" && !inline_value) {
            options.fullscreen = true;
        } else {
            // Pushes the original argument, since `arg` may have been cut at its '='. No value was
            // taken on this path, so i still points at it.
            rest.push_back(argv[i]);
        }
    }
    // These checks wait until all arguments are read, so the order of the flags does not matter.
    if (frames_given && options.screenshot.empty()) {
        error = "--frames counts the frames before a --screenshot; give one";
        return false;
    }
    if (!options.screenshot.empty() && options.bench_frames > 0) {
        error = "--screenshot and --bench-frames do not go together";
        return false;
    }
    if (!options.screenshot.empty() && !frames_given) options.frames = 1;
    // Rewriting in place is fine because `rest` never holds more than the original argc entries.
    for (size_t k = 0; k < rest.size(); ++k) argv[k] = rest[k];
    argc = static_cast<int>(rest.size());
    argv[argc] = nullptr;
    return true;
}

// Returns 0 after a normal run, 1 when the display, window, renderer, screenshot or autoplay
// fails, 2 for an unknown scene or a data folder in use, or the script's own non-zero code. Locals
// are destroyed in reverse order, so the engine outlives the window and everything that draws.
int run_desktop(const DesktopOptions& options) {
    using Clock = std::chrono::steady_clock;
    const bool shooting = !options.screenshot.empty();
    const bool benching = options.bench_frames > 0;
    const bool fixed_time = shooting || benching;

    Engine engine;
    engine.log().set_sink([](const LogLine& line) {
        std::printf("[%.2f] %s\n", line.time, line.text.c_str());
        std::fflush(stdout);
    });
    // Declared after the engine and so destroyed before it, while the log it was given still
    // exists.
    LogFlushOnExit flush_log{engine.log()};
    // A fixed frame time does not fix the random choices: a picture that must come out the same
    // needs a given seed too.
    engine.random().seed(
        options.seed.value_or(static_cast<uint64_t>(Clock::now().time_since_epoch().count())));
    if (options.register_scenes)
        options.register_scenes(engine.scenes());
    else
        register_scenes(engine.scenes());
    const std::string first_scene = options.scene.empty() ? kStartupScene : options.scene;
    if (!engine.scenes().has_scene(first_scene)) {
        std::fprintf(stderr, "citybus: --scene %s: no scene of that name\n", first_scene.c_str());
        return 2;
    }
    // Said before anything else runs, so the player reads one line and not a log.
    if (!has_display()) {
        no_window(options, "no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open");
        return 1;
    }
    Window win;
    // Left to itself SDL falls back to an offscreen window nobody sees when the display does not answer;
    // only X or Wayland will do, unless SDL_VIDEODRIVER says otherwise. With no Wayland display, X
    // alone is tried, so a dead DISPLAY does not also bring Wayland's complaints.
    const bool driver_chosen = env_set("SDL_VIDEODRIVER");
    if (!driver_chosen && !env_set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A busy X server can refuse one connection and take the next: a few tries over about a second
    // before the display counts as not answering.
    bool video_up = false;
    for (int attempt = 0; attempt < 5 && !video_up; ++attempt) {
        // The waits before the second to fifth tries are 100, 200, 400 and 800 ms, 1.5 seconds in
        // all if each one fails.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
        video_up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
    }
    if (!video_up) {
        no_window(options, "the display " + display_name() + " does not answer (" + SDL_GetError() + ")");
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_chosen && (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
        no_window(options, "the display " + display_name() + " does not answer (no X or Wayland display there)");
        return 1;
    }
    // A folder that cannot keep the save is no reason not to play, but the player is told on screen;
    // a folder another copy has is not touched at all.
    RunStore run_store = open_run_store(options.data_dir);
    if (run_store.in_use)
        std::fprintf(stderr, "citybus: %s; close it first, this run changes nothing\n", run_store.problem.c_str());
    // Moves the store alone; `in_use` and `problem` are read again once the UI can show them.
    engine.set_save_store(std::move(run_store.store));

    // The player's own window opens links in the system browser; screenshot, benchmark and scripted
    // runs only log them.
    const bool interactive = !fixed_time && !options.make_script_hook && options.autoplay <= 0;
    browser::set_launcher(interactive ? browser::system_browser() : browser::Launcher());

    // The attributes must be set before SDL_CreateWindow, because SDL chooses the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // With high DPI allowed the drawable can have more pixels than the window's nominal size, so
    // sizes for drawing come from SDL_GL_GetDrawableSize.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win.window = SDL_CreateWindow("citybus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!win.window) {
        no_window(options, std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    win.context = SDL_GL_CreateContext(win.window);
    if (!win.context) {
        std::fprintf(stderr, "citybus: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(win.window, win.context);
    // Vsync where the display has it (adaptive first); screenshots and benchmarks run unpaced.
    if (fixed_time)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    engine.log().write("Desktop: " + gl_description());

    SceneRenderer renderer;
    if (!renderer.init()) {
        std::fprintf(stderr, "citybus: the renderer cannot start (see the log)\n");
        return 1;
    }
    UiPainter ui;
    if (!ui.init(win.window, win.context)) engine.log().write("Desktop: the UI painter cannot start");
    // Placed after the UI starts, since the notice is drawn with it, and before sound, input and
    // the first scene, so no game frame runs on a folder in use.
    if (run_store.in_use) return show_folder_in_use(win.window, ui, options, run_store.problem);
    TextureUploader pictures;  // downloaded icons and video frames on raw images
    // The lookup holds a reference to `pictures`, so the UI must not draw after `pictures` is
    // gone.
    ui.set_texture_lookup([&](const std::string& name) { return pictures.lookup(name); });
    AudioPlayer audio;
    audio.init();
    InputFeed input;
    input.set_window(win.window);
    input.set_ui(&ui);
    Inspector inspector;

    int width = options.width, height = options.height;
    auto refresh_size = [&] {
        SDL_GL_GetDrawableSize(win.window, &width, &height);
        // A drawable size of 0 reaches Screen as 1, so game code that divides by it has no zero to
        // meet. `width` and `height` themselves keep the real value.
        Screen::set_size(std::max(width, 1), std::max(height, 1));
    };
    refresh_size();

    bool scene_loaded = false;
    auto load_first_scene = [&] {
        if (scene_loaded) return;
        // Set before the load, so a call made during loading returns at once instead of loading
        // again.
        scene_loaded = true;
        engine.scenes().load_now(first_scene);
    };
    ScriptHook script;
    // The script gets the loader and may call it when it is ready. If its first step has not, the
    // main loop loads the scene straight after that step.
    if (options.make_script_hook) script = options.make_script_hook(engine, load_first_scene);
    std::unique_ptr<Autoplay> autoplay;
    if (options.autoplay > 0) autoplay = std::make_unique<Autoplay>(options.autoplay, std::cout);

    int exit_code = 0;
    bool running = true;
    int frames_after_script = 0;
    std::optional<double> closing_at;  // game time at which --seconds ends the run
    int frame = 0;
    std::vector<double> bench_ms;
    // Room is made up front so that no reallocation falls inside a timed frame. The floor of 0
    // matters because a negative count would become a huge size_t.
    bench_ms.reserve(static_cast<size_t>(std::max(options.bench_frames, 0)));
    Clock::time_point last = Clock::now();
    Clock::time_point next_due = last;

    while (running) {
        const Clock::time_point start = Clock::now();
        double dt = fixed_time ? kFixedFrame : std::chrono::duration<double>(start - last).count();
        last = start;

        input.begin_frame();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            input.handle_event(event);  // the input model first, then the UI
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_F11) {
                // The mask includes the bit of SDL_WINDOW_FULLSCREEN, so either kind of full
                // screen counts as on.
                bool full = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_F1)
                inspector.toggle();
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                refresh_size();
        }
        input.end_frame();
        if (!running) break;

        if (script) {
            if (std::optional<int> done = script()) {
                // An empty hook marks the script as finished: from here the screenshot's frames
                // and the --seconds limit start to count. A non-zero result ends the run at once,
                // without a screenshot.
                script = nullptr;
                if (*done != 0) {
                    exit_code = *done;
                    break;
                }
            }
        }
        load_first_scene();
        if (autoplay) {
            Autoplay::Status played = autoplay->step(engine);
            if (played != Autoplay::Status::Playing) {
                std::fflush(stdout);
                if (played == Autoplay::Status::Failed) {
                    std::cerr << autoplay->failure() << std::endl;
                    exit_code = 1;
                }
                break;
            }
        }
        // Counts game time from the first pass without a script: one that ends at 12.5 with
        // --seconds 30 closes the run at 42.5.
        if (!script && options.seconds && !closing_at) closing_at = engine.time().time + *options.seconds;
        if (closing_at && engine.time().time >= *closing_at) break;

        engine.frame(dt);
        audio.update(static_cast<float>(dt));
        renderer.render(width, height, engine.time().delta_time);
        // Read every frame, so the banner comes and goes with the problem; an empty text clears
        // it.
        const std::string& unsaved = engine.save().problem();
        ui.set_banner(unsaved.empty() ? std::string() : "Progress is not being saved: " + unsaved);
        // The autoplay label adds to the ImGui frame opened here, so it must stay ahead of
        // ui.draw, which also puts it over the scene.
        ui.new_frame();
        if (autoplay) draw_autoplay_label(width, height);
        inspector.draw();
        ui.draw(width, height);
        pictures.collect();
        ++frame;

        // The count moves just when a screenshot is wanted and no script is left. The frame in
        // which the script ends counts as the first: with --frames 3 and an end in frame 50, the
        // picture is of frame 52.
        if (shooting && !script && ++frames_after_script >= options.frames) {
            if (!save_screenshot(options.screenshot, width, height)) exit_code = 1;
            running = false;
        }
        SDL_GL_SwapWindow(win.window);

        if (benching) {
            // Measured from the start of the pass to after the swap, so it includes events, game
            // step and drawing.
            if (frame > kBenchWarmup)
                bench_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (static_cast<int>(bench_ms.size()) >= options.bench_frames) running = false;
        } else if (!fixed_time && Application::target_frame_rate() > 0) {
            // The game's frame-rate cap, on top of vsync.
            next_due += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / Application::target_frame_rate()));
            // The due time grows from the previous due time, not from now, so a late wake-up does
            // not add up: at a cap of 50 the frames aim at 20, 40 and 60 ms even if one wakes at
            // 41.
            Clock::time_point now = Clock::now();
            if (next_due < now - std::chrono::milliseconds(100)) next_due = now;  // fell behind: no rush
            std::this_thread::sleep_until(next_due);
        } else {
            // Keeps the due time current while there is no cap, so a cap set later starts from the
            // present.
            next_due = Clock::now();
        }
    }

    // Empty when the window is closed during the warm-up; closed later, the figures cover the
    // frames timed so far.
    if (benching && !bench_ms.empty()) {
        FrameStats stats = FrameStats::from(bench_ms);
        std::printf("bench: %dx%d %s: %s\n", width, height, engine.scenes().active_scene_name().c_str(),
                    stats.text().c_str());
        const auto& c = renderer.counts();
        std::printf("bench: last frame: %d cameras, %d meshes drawn, %d culled, %d draw calls\n", c.cameras,
                    c.meshes_drawn, c.meshes_culled, c.draw_calls);
        std::fflush(stdout);
    }
    // Explicit shutdowns while the context is still current. The UI goes first because its texture
    // lookup calls into `pictures`.
    ui.shutdown();
    pictures.shutdown();
    audio.shutdown();
    renderer.shutdown();
    SaveStore& save = engine.save();
    // A last try for values still waiting. The message appears if that fails and the store has a
    // path; the exit code stays as it is.
    if (save.unsaved_count() && !save.write_unsaved() && !save.path().empty())
        std::fprintf(stderr, "citybus: %zu values were not saved: %s\n", save.unsaved_count(), save.problem().c_str());
    return exit_code;
}

}  // namespace citybus

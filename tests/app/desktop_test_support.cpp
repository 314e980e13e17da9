#include "desktop_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace citybus::testing_support {

namespace fs = std::filesystem;

bool have_xvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

int run_under_xvfb(const std::string& command, const fs::path& log) {
    // Tests run side by side: each process looks for a free display from its own starting number, so
    // two of them do not race for the same one.
    const int display = 100 + static_cast<int>(::getpid() % 4000) * 2;
    // In a sanitizer build the leak checker would blame the GL driver: it keeps allocations until exit
    // and is unloaded before the check, so no suppression can name it. The children run without it;
    // the desktop code that needs no display is leak-checked in the test process itself.
    // The game's own exit code goes to a file of its own: xvfb-run answers 5 for its own clean-up
    // trouble on a busy machine, which must not read as the game's answer.
    const fs::path status_file = log.string() + ".status";
    fs::remove(status_file);
    std::string quoted;
    for (char c : command + "; echo $? > \"" + status_file.string() + "\"") {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    std::string line = "LIBGL_ALWAYS_SOFTWARE=1 LSAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " +
                       std::to_string(display) + " -s \"-screen 0 1280x720x24\" sh -c '" + quoted + "' > \"" +
                       log.string() + "\" 2>&1";
    int status = std::system(line.c_str());
    if (status == -1) return -1;
    std::ifstream in(status_file);
    int code = -1;
    if (in >> code) return code;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string self_exe() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("citybus_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Rgb::distance(const Rgb& o) const {
    return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
}

std::string Rgb::text() const {
    char t[80];
    std::snprintf(t, sizeof t, "(%.3f, %.3f, %.3f)", r, g, b);
    return t;
}

Picture Picture::load(const fs::path& path) {
    Picture p;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return p;
    p.width = w;
    p.height = h;
    p.rgb.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    stbi_image_free(data);
    return p;
}

Rgb Picture::at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const unsigned char* px =
        &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    return {px[0] / 255.0, px[1] / 255.0, px[2] / 255.0};
}

Rgb Picture::mean(int x, int y, int w, int h) const {
    Rgb sum;
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            Rgb c = at(i, j);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            ++n;
        }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

double Picture::spread() const {
    double s = 0, s2 = 0;
    const int n = width * height;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            double l = at(i, j).luma();
            s += l;
            s2 += l * l;
        }
    if (!n) return 0;
    double m = s / n;
    return std::sqrt(std::max(s2 / n - m * m, 0.0));
}

int Picture::count_near(const Rgb& color, double tolerance, int x, int y, int w, int h) const {
    int n = 0;
    for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) {
            Rgb c = at(i, j);
            if (std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
                std::abs(c.b - color.b) <= tolerance)
                ++n;
        }
    return n;
}

int Picture::count_brighter(double luma, int x, int y, int w, int h) const {
    int n = 0;
    for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, width); ++i)
            if (at(i, j).luma() > luma) ++n;
    return n;
}

double Picture::largest_step(int x, int y, int length) const {
    double best = 0;
    for (int i = x; i < x + length; ++i) {
        Rgb a = at(i, y), b = at(i + 1, y);
        best = std::max({best, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    return best;
}

double Picture::largest_difference(const Picture& other) const {
    if (width != other.width || height != other.height) return 1;
    int best = 0;
    for (size_t k = 0; k < rgb.size(); ++k) best = std::max(best, std::abs(int(rgb[k]) - int(other.rgb[k])));
    return best / 255.0;
}

}  // namespace citybus::testing_support

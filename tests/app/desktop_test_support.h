#pragma once
// Helpers for the tests that run the desktop game under Xvfb and look at its screenshots.

#include <filesystem>
#include <string>
#include <vector>

namespace citybus::testing_support {

bool have_xvfb();
// Runs `command` under xvfb-run with a 1280 x 720 screen and Mesa's software GL; its output goes to
// `log`. Gives the command's exit code.
int run_under_xvfb(const std::string& command, const std::filesystem::path& log);
// The running test program (so a test can run one of its own cases in a child).
std::string self_exe();
// An empty folder under the system's temporary folder.
std::filesystem::path fresh_dir(const std::string& name);
std::string read_text(const std::filesystem::path& path);

struct Rgb {
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    double distance(const Rgb& o) const;
    std::string text() const;
};

// A PNG read back as RGB with channels 0 to 1; x and y count from the top-left.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return width > 0 && height > 0; }
    static Picture load(const std::filesystem::path& path);

    Rgb at(int x, int y) const;
    Rgb mean(int x, int y, int w, int h) const;
    // How far the colours spread over the picture (standard deviation of the luma).
    double spread() const;
    // Pixels of the rectangle within `tolerance` (per channel) of `color`.
    int count_near(const Rgb& color, double tolerance, int x, int y, int w, int h) const;
    int count_brighter(double luma, int x, int y, int w, int h) const;
    // The largest change of a channel between neighbouring pixels along row `y` from x to x + length.
    double largest_step(int x, int y, int length) const;
    // The largest difference of a channel between two pictures of the same size (1 if sizes differ).
    double largest_difference(const Picture& other) const;
};

}  // namespace citybus::testing_support

#pragma once
// The size of the screen in pixels, which cameras project onto. The desktop front end sets it from the
// window; headless runs keep the default 1280 x 720. It holds for the whole run.

namespace citybus {

class Screen {
  public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static int width();
    static int height();
    // A size below 1 pixel on either side is logged and ignored.
    static void set_size(int width, int height);
};

}  // namespace citybus

// The desktop UI's work per frame, headless (no window, no GPU): painting a busy screen into ImGui's
// lists; and the start-up cost of synthesising every clip. Bar: a frame's UI painting well under a
// millisecond, so it never costs the 60 Hz frame.

#if CITYBUS_HAS_DESKTOP
#include <benchmark/benchmark.h>

#include "app/desktop/clip_synth.h"
#include "app/desktop/ui_painter.h"
#include "platform/audio/clip_names.h"
#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// Arg: number of buttons (each an image and a caption) on the screen, plus a text per ten.
void BM_PaintUi(benchmark::State& state) {
    Engine engine;
    engine.create_object("EventSystem").add_component<EventSystem>();
    SceneObject& canvas = ui::canvas("HUD");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        ui::button(canvas, "b" + std::to_string(i), "Job " + std::to_string(i), "tl",
                   static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 50, 110, 40);
        if (i % 10 == 0)
            ui::text(canvas, "t" + std::to_string(i), "到达目的地! 250 m, yakıt %57", "c", 0, 0, 600, 40, 28);
    }
    UiPainter painter;
    painter.init(nullptr, nullptr);
    painter.new_frame();
    painter.draw(1920, 1080);
    for (auto _ : state) {
        painter.new_frame();
        painter.draw(1920, 1080);
        benchmark::DoNotOptimize(painter.painted().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(painter.painted().size()));
}
BENCHMARK(BM_PaintUi)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// Start-up cost of making every game clip.
void BM_SynthesiseGameClips(benchmark::State& state) {
    for (auto _ : state)
        for (const GameClip& c : game_clips())
            benchmark::DoNotOptimize(synthesise_clip(c.name, c.duration).data());
}
BENCHMARK(BM_SynthesiseGameClips)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace citybus
#endif

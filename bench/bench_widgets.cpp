// The widgets' share of a frame: the layout pass and the screen quads of a busy screen
// (a leaderboard of 40 rows of text in a fitted column, 30 buttons with images), and
// the routing of one tap over it.
#include <benchmark/benchmark.h>

#include "bench/BenchEngine.h"
#include "engine/input/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/PointerRouter.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"
#include "engine/widgets/WidgetOverlay.h"

namespace {

void buildScreen(engine::Engine& e) {
    auto& root = e.createObject("Canvas");
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.scaleMode = engine::Canvas::ScaleMode::ScaleWithScreenSize;
    auto& column = root.createChild("Scores");
    engine::RectTransform::of(column).pivot = {0, 1};
    auto& group = column.addComponent<engine::VerticalLayoutGroup>();
    group.childControlWidth = group.childControlHeight = true;
    group.childForceExpandHeight = false;
    column.addComponent<engine::ContentSizeFitter>();
    for (int i = 0; i < 40; ++i) {
        auto& row = column.createChild("Row");
        engine::RectTransform::of(row);
        auto& t = row.addComponent<engine::Text>();
        t.text = std::to_string(i + 1) + ". Игрок " + std::to_string(i) + "  " + std::to_string(5 + i * 0.1) + " s";
        t.fontSize = 16;
    }
    for (int i = 0; i < 30; ++i) {
        auto& b = root.createChild("Button");
        auto& rt = engine::RectTransform::of(b);
        rt.anchoredPosition = {float(i % 6) * 110 - 300, float(i / 6) * 50 - 100};
        rt.sizeDelta = {100, 40};
        b.addComponent<engine::UiImage>();
        b.addComponent<engine::Button>();
        auto& label = b.createChild("Label");
        engine::RectTransform::of(label).sizeDelta = {100, 40};
        label.addComponent<engine::Text>().text = "Кнопка " + std::to_string(i);
    }
}

void BM_WidgetLayoutPass(benchmark::State& state) {
    BenchEngine b;
    buildScreen(*b.engine);
    for (auto _ : state) engine::WidgetOverlay::layoutCanvases(*b.engine);
}
BENCHMARK(BM_WidgetLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_WidgetOverlayBuild(benchmark::State& state) {
    BenchEngine b;
    buildScreen(*b.engine);
    engine::WidgetOverlay overlay(*b.engine);
    engine::WidgetOverlay::layoutCanvases(*b.engine);
    size_t quads = 0;
    for (auto _ : state) {
        engine::OverlayList list;
        overlay.buildOverlay(*b.engine, list);
        quads = list.quads.size();
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = double(quads);
}
BENCHMARK(BM_WidgetOverlayBuild)->Unit(benchmark::kMicrosecond);

void BM_WidgetPick(benchmark::State& state) {
    BenchEngine b;
    buildScreen(*b.engine);
    engine::WidgetOverlay::layoutCanvases(*b.engine);
    for (auto _ : state) benchmark::DoNotOptimize(engine::PointerRouter::pick(*b.engine, {640, 300}));
}
BENCHMARK(BM_WidgetPick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

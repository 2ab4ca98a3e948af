// Shared helpers of the widget tests: an engine with input installed over test assets,
// builders for canvases and rect objects, and a component that records the pointer
// events it gets.
#pragma once
#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiImage.h"
#include "tests/support/TestEngine.h"

namespace widgettest {

// SDL's event subsystem, once per test program (the input system expects it).
class SdlEvents : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};
inline const ::testing::Environment* const sdlEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEvents);

// Records every pointer event, "down 0 (10,20)" style, in arrival order.
struct PointerProbe : engine::Component {
    std::vector<std::string>* log = nullptr;
    void note(const char* what, const engine::PointerEvent& e) {
        if (log)
            log->push_back(gameObject().name + " " + what + " " + std::to_string(e.pointerId) + " (" +
                           std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y)) + ")");
    }
    void onPointerDown(const engine::PointerEvent& e) override { note("down", e); }
    void onPointerUp(const engine::PointerEvent& e) override { note("up", e); }
    void onDrag(const engine::PointerEvent& e) override { note("drag", e); }
    void onPointerClick(const engine::PointerEvent& e) override { note("click", e); }
};

// An engine (1280x720 screen) with the input installed and a root canvas "Canvas".
struct WidgetRig {
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;
    engine::Input* input = nullptr;
    std::vector<std::string> events;

    WidgetRig() {
        assets.writeFile("config/input.json", R"({"controls": {}})");
        game = std::make_unique<t2test::TestEngine>(assets.path());
        input = &engine::installInput(game->get());
    }
    engine::Engine& e() { return game->get(); }

    engine::GameObject& canvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto& o = e().createObject(name);
        o.addComponent<engine::Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    // A child rect at a screen-pixel box (min corner, size) of a constant-pixel canvas
    // whose lower-left corner is the screen's.
    engine::GameObject& box(engine::GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 size,
                            bool image = true) {
        auto& o = parent.createChild(name);
        auto& rt = o.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = glm::vec2(0.f);
        rt.pivot = glm::vec2(0.f);
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        if (image) o.addComponent<engine::UiImage>();
        return o;
    }
    PointerProbe& probe(engine::GameObject& o) {
        auto& p = o.addComponent<PointerProbe>();
        p.log = &events;
        return p;
    }
    void frame() { e().runFrame(1.0 / 60.0); }
    // Pointer steps, each followed by one frame.
    void down(int id, glm::vec2 p) {
        input->pointerDown(id, p);
        frame();
    }
    void move(int id, glm::vec2 p) {
        input->pointerMove(id, p);
        frame();
    }
    void up(int id, glm::vec2 p) {
        input->pointerUp(id, p);
        frame();
    }
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }
};

// Captures the log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    engine::LogSink previous;
    LogCapture() {
        previous = engine::setLogSink([this](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { engine::setLogSink(previous); }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& m : lines)
            if (m.find(part) != std::string::npos) ++n;
        return n;
    }
};

} // namespace widgettest

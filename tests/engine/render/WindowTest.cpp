/*
 * Runs the window-backed context against the machine's real display: creating one without a
 * display must fail with a helpful message, and a full-screen switch must reach both the context's
 * drawable size and the screen size the engine reports. The first test hides the display variables
 * for its own duration, while the second needs one of them and skips otherwise. Frames are run
 * between a switch and its checks, because the new size arrives late.
 */
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/render/GpuContext.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

// Takes a variable out of the environment while alive.
class WithoutEnv {
public:
    explicit WithoutEnv(const char* name) : name_(name) {
        // Copied before unsetenv, which may invalidate the pointer getenv returned.
        if (const char* v = std::getenv(name)) saved_ = v;
        unsetenv(name);
    }
    ~WithoutEnv() {
        // A variable that was unset stays unset; one that was set but empty comes back empty,
        // which the optional tells apart.
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(WindowContext, WithoutADisplayItSaysToRunHeadless) {
    WithoutEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    try {
        auto ctx = engine::createWindowContext({});
        GTEST_SKIP() << "a display answered all the same (a console)";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
    }
}

TEST(WindowContext, GoesFullScreenAndBackAndTheScreenFollows) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    t2test::TestEngine e;
    engine::registerRenderComponents(e->registry());
    engine::WindowOptions options;
    options.width = 120;
    options.height = 80;
    options.vsync = false;
    engine::Renderer& r = engine::installRenderer(*e, engine::RenderMode::windowed(options));
    EXPECT_EQ(e->screen().width, 120);
    EXPECT_GT(e->screen().dpi, 0.f);
    engine::GpuContext& ctx = *r.context();
    EXPECT_FALSE(ctx.fullscreen());
    ctx.setFullscreen(true);
    // The display server takes a moment.
    auto waitFor = [&](auto done) {
        // Gives up after 200 rounds of at least 10 ms, so a switch that never happens fails the
        // expectations below instead of hanging.
        for (int i = 0; i < 200 && !done(); ++i) {
            e.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    waitFor([&] { return ctx.drawableSize().x != 120; });
    EXPECT_TRUE(ctx.fullscreen());
    EXPECT_GT(ctx.drawableSize().x, 120);
    e.frames(1);
    EXPECT_EQ(e->screen().width, ctx.drawableSize().x);
    EXPECT_EQ(e->screen().height, ctx.drawableSize().y);
    ctx.setFullscreen(false);
    waitFor([&] { return ctx.drawableSize().x == 120; });
    e.frames(1);
    EXPECT_FALSE(ctx.fullscreen());
    EXPECT_EQ(e->screen().width, 120);
}

} // namespace

#include "engine/platform/WindowEvents.h"

#include <SDL.h>

#include "engine/input/ControllerMappings.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

bool isFullscreenKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
}

} // namespace

void openInputDevices(Input& input, const std::filesystem::path& mappingsFile) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    addControllerMappings(mappingsFile);
    input.openDevices();
}

bool pumpWindowEvents(Engine& engine, Input& input, Renderer& renderer) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (isFullscreenKey(e)) {
            if (GpuContext* ctx = renderer.context()) ctx->setFullscreen(!ctx->fullscreen());
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            renderer.keepScreenCurrent(engine); // this frame lays out at the new size
        feedSdlEvent(input, e);
    }
    return open;
}

} // namespace engine

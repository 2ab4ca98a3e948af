/*
 * Fills an engine with the game's component types and services, and finds the folder of its
 * assets. installGameParts does the share that the main engine and the dyno's bench engines have
 * in common. installGame adds what belongs to the main engine: the maker of those benches and the
 * catalogue's link to the preference stores. Both additions are undone through atShutdown.
 */
#include "app/GameSetup.h"

#include <cstdlib>

#include "catalogue/T2.h"
#include "controls/Register.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdProvider.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Register.h"
#include "garage/Register.h"
#include "garage/ShopDyno.h"
#include "highway/Register.h"
#include "modes/Register.h"
#include "online/Register.h"
#include "presentation/Register.h"
#include "sound/Register.h"
#include "t2/BuildInfo.h"
#include "tuning/Register.h"
#include "ui/Register.h"
#include "vehicle/Register.h"
#include "world/Register.h"

namespace app {

namespace {

// Every component type scene and template files may name, and physics.
void installGameParts(engine::Engine& engine) {
    engine::registerPhysicsComponents(engine.registry());
    engine::installPhysics(engine);
    engine::registerRenderComponents(engine.registry());
    engine::registerAudioComponents(engine.registry());
    vehicle::registerComponents(engine.registry());
    tuning::registerComponents(engine.registry());
    engine::registerWidgetComponents(engine.registry());
    engine::installWidgets(engine);
    engine::installAds(engine); // the provider the setting "ads.provider" names
    world::registerComponents(engine.registry());
    sound::registerComponents(engine.registry());
    ui::registerComponents(engine.registry());
    presentation::registerComponents(engine.registry());
    controls::registerComponents(engine.registry());
    garage::registerComponents(engine.registry());
    highway::registerComponents(engine.registry());
    modes::registerComponents(engine.registry());
    online::registerComponents(engine.registry());
}

} // namespace

void installGame(engine::Engine& engine) {
    installGameParts(engine);
    // The shop's dyno runs in engines of its own, on the same assets; they leave the
    // catalogue's stores bound to this one.
    if (!engine.service<garage::DynoBenchMaker>()) {
        // The engine gets a bare pointer, and the shutdown step below does the delete. The assets
        // path is copied into the lambda, so making a bench does not reach back into this engine.
        auto* maker =
            new garage::DynoBenchMaker{[assets = engine.resources().assetsDir()](const std::filesystem::path& dataDir) {
                engine::EngineConfig config;
                config.assetsDir = assets;
                config.dataDir = dataDir;
                auto bench = std::make_unique<engine::Engine>(config);
                // Calls installGameParts and not installGame, which would bind the catalogue to
                // the bench's own stores and give the bench a maker too.
                installGameParts(*bench);
                return bench;
            }};
        engine.setService(maker);
        // The service is cleared before the delete, so a later lookup cannot hand out a freed
        // pointer.
        engine.atShutdown([&engine, maker] {
            engine.setService<garage::DynoBenchMaker>(nullptr);
            delete maker;
        });
    }
    catalogue::T2::UsePrefs(&engine.prefs(), &engine.securePrefs());
    // The two addresses are taken now, so ReleasePrefs is given the same pair as UsePrefs.
    engine.atShutdown(
        [plain = &engine.prefs(), secure = &engine.securePrefs()] { catalogue::T2::ReleasePrefs(plain, secure); });
}

std::filesystem::path findAssets(const std::string& given) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as not set, and the search goes on.
    if (const char* env = std::getenv("T2_ASSETS_DIR"); env && *env) return env;
    if (const auto installed = t2build::installedDataDir(); !installed.empty()) return installed / "assets";
    return T2_ASSETS_DIR;
}

} // namespace app

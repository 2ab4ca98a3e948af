// The catalogue registers no components: its helpers read the engine's two stores,
// bound here as the game binds them.
#pragma once
#include "catalogue/T2.h"
#include "engine/core/Engine.h"

namespace t2test {

inline void bindCatalogue(engine::Engine& engine) {
    catalogue::T2::UsePrefs(&engine.prefs(), &engine.securePrefs());
    engine.atShutdown(
        [plain = &engine.prefs(), secure = &engine.securePrefs()] { catalogue::T2::ReleasePrefs(plain, secure); });
}

} // namespace t2test

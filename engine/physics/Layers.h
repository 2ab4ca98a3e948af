// The 32 object layers as physics sees them, and the layer ray casts skip by default.
#pragma once
#include <cstdint>

namespace engine {

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
// Objects on this layer are skipped by ray casts unless a mask names the layer.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t layerBit(int layer) { return 1u << uint32_t(layer); }
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastMask = kAllLayers & ~layerBit(kIgnoreRaycastLayer);

} // namespace engine

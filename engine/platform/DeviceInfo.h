// What the desktop tells about the device, for the leaderboard's device identifier:
// model, the name its owner gave it, the graphics device and a stable identifier. Every
// text is cut down to letters, digits and "-._()" so it can go into an address as it is.
#pragma once
#include <string>

namespace engine {

class Engine;

std::string deviceModel();
std::string deviceName();
// The renderer's graphics device, "NullDevice" when nothing is drawn.
std::string graphicsDeviceName(Engine& engine);
// 32 hex digits derived from the machine's id for this game alone (the raw machine id
// is never sent anywhere); empty when the machine has none.
std::string deviceUniqueIdentifier();

} // namespace engine

/*
 * Builds the device texts from what a Linux desktop offers: files under /sys, /etc and /var/lib,
 * the host name and the renderer's description. The three readable names pass through one
 * character filter, while the identifier is a keyed hash written as hex. Nothing is cached, so
 * each call reads its source again.
 */
#include "engine/platform/DeviceInfo.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Drops unwanted characters rather than replacing them, so "My PC #2" becomes "MyPC2". The cast
// matters: isalnum is undefined for a negative char, which a UTF-8 byte can be.
std::string addressSafe(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '(' || c == ')')
            out += c;
    return out;
}

// A file that can't be opened yields an empty string, which callers treat as "not there".
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::string deviceModel() {
    std::string model = firstLine("/sys/devices/virtual/dmi/id/product_name");
    if (model.empty()) model = "PC";
    return addressSafe(model);
}

std::string deviceName() {
    char host[256] = {};
    // One byte is held back from the zeroed buffer, so the name stays terminated even when it is
    // cut short.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return addressSafe(host);
}

std::string graphicsDeviceName(Engine& engine) {
    const auto* renderer = engine.service<Renderer>();
    const auto* context = renderer ? renderer->context() : nullptr;
    if (!context) return "NullDevice";
    // The description reads "<kind>: <GL version>, <GL renderer>"; the kind may hold a comma.
    std::string description = context->description();
    // "A, B: 4.6, Card X" loses its kind here, leaving "4.6, Card X"; the text after the next
    // comma then gives "CardX".
    if (const auto colon = description.find(": "); colon != std::string::npos) description.erase(0, colon + 2);
    const auto comma = description.find(", ");
    return addressSafe(comma == std::string::npos ? description : description.substr(comma + 2));
}

std::string deviceUniqueIdentifier() {
    std::string machine = firstLine("/etc/machine-id");
    if (machine.empty()) machine = firstLine("/var/lib/dbus/machine-id");
    if (machine.empty()) return {};
    static constexpr char kApp[] = "T2 leaderboard device";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The machine id is the key and the game's text the message, so the result is stable per
    // machine.
    if (!HMAC(EVP_sha256(), machine.data(), static_cast<int>(machine.size()),
              reinterpret_cast<const unsigned char*>(kApp), sizeof kApp - 1, mac, &length))
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Half of the 32-byte digest is kept: 16 bytes, two digits each, high nibble first (0xa7 gives
    // "a7").
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        out += kHex[mac[i] >> 4];
        out += kHex[mac[i] & 0x0f];
    }
    return out;
}

} // namespace engine

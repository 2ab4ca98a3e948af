#pragma once
// The remote settings reply: GET /tamber2/t2settings answers five comma-separated fields,
// "ARate,AVRate,AVRuCaption,AVEnCaption,AVLink", e.g. "50,0,Реклама,Ads,https://example.org".
#include <optional>
#include <string>
#include <string_view>

namespace t2::online {

inline constexpr std::string_view kSettingsPath = "/tamber2/t2settings";

struct RemoteSettings {
    int aRate = 50;        // threshold of the chance ad on leaving a drive (saved as ARate)
    int avRate = 0;        // saved as AVRate, kept for the ad network to come
    std::string ruCaption; // ad caption in Russian (AVRuCaption)
    std::string enCaption; // and in English (AVEnCaption)
    std::string link;      // address the ad opens (AVLink)
};

// True when no text field holds a comma, a line break or a control byte.
bool isSendable(const RemoteSettings& settings);

// The reply body; the settings must be sendable.
std::string formatSettings(const RemoteSettings& settings);

// The reply as the game reads it, a line ending at its end left off: empty when the body is
// shorter than two characters, does not split into exactly five fields, or the first two
// are not decimal integers.
std::optional<RemoteSettings> parseSettings(std::string_view body);

} // namespace t2::online

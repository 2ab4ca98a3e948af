// Saved keys of the remote ad settings, all in the encrypted store: written by KorServer
// from the settings service's reply, read by KorAds.
#pragma once

namespace adkeys {

inline constexpr const char* kARate = "ARate";
inline constexpr const char* kAVRate = "AVRate";
inline constexpr const char* kAVRuCaption = "AVRuCaption";
inline constexpr const char* kAVEnCaption = "AVEnCaption";
inline constexpr const char* kAVLink = "AVLink";
inline constexpr const char* kActiveVersion = "ActiveVersion";
inline constexpr const char* kHasAs = "has_as";
// Game time of the latest ad show request; written, kept for the ad network's reports.
inline constexpr const char* kLastAdTime = "LAT";

// What a failed settings request leaves behind.
inline constexpr int kDefaultARate = 50;
inline constexpr int kDefaultActiveVersion = 0;

} // namespace adkeys

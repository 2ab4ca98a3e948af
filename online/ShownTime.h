// Times as the player reads them on the leaderboard: seconds with two decimals, as the
// test ground shows them ("9.85"). What travels to the score service keeps its own
// exact text (formatScore in the wire formats).
#pragma once
#include <string>
#include <string_view>

namespace online {

// "9.85" for 9.8500185 s.
std::string shownTime(float seconds);
// A time field of a listing reply with two decimals; a field that is not a score text
// is shown as it came.
std::string shownTimeField(std::string_view field);

} // namespace online

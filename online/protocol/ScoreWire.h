#pragma once
// The score service's wire formats, as the game sends and reads them.
//
// Publishing: GET /tamber2/addscore.php?name=N&score=S&hash=H&guid=G
//   N  the name escaped by escapeName()
//   S  the score text (seconds, plain decimal, e.g. "7.25"); the same text is signed
//   H  scoreSignature(prefix, name as typed, S, key): 32 lower-case hex digits
//   G  the device identifier, sent as it is
// Listing: GET /tamber2/display.php?&from=F&guid=G   (F the page number, never negative)
// Listing reply: the page's names, then its times, every field followed by "|||":
//   "ann|||bob|||7.1|||8.4|||". Names are written by escapeListingField(), so a name
//   never holds a "|" of its own; splitListing() undoes that.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t2::online {

inline constexpr std::string_view kListingSeparator = "|||";
inline constexpr std::string_view kAddScorePath = "/tamber2/addscore.php";
inline constexpr std::string_view kDisplayPath = "/tamber2/display.php";

// The name as the post carries it: a space becomes "+"; a byte outside 0x20..0x7E and each
// of  @ & ; : < > = ? " ' / \ ! # % + $ , { } | ^ [ ] `  becomes "%" and two lower-case hex
// digits; every other byte is copied.
std::string escapeName(std::string_view name);

// MD5 of `bytes`, 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);

// The post's signature: MD5 over prefix + name (as typed, not escaped) + score text + key.
std::string scoreSignature(std::string_view prefix, std::string_view name, std::string_view scoreText,
                           std::string_view key);

// The shortest decimal text that reads back as `seconds` ("7.25").
std::string formatScore(float seconds);

// The score text as the service accepts it: 1 to 4 digits, optionally a point and 1 to 9
// digits; nothing else (no sign, exponent, "nan" or "inf"). Returns the value.
std::optional<double> parseScoreText(std::string_view text);

// The query after "addscore.php?": "name=...&score=...&hash=...&guid=...".
std::string buildPostQuery(std::string_view name, std::string_view scoreText, std::string_view hash,
                           std::string_view guid);

// The query after "display.php?": "&from=F&guid=G", a negative page sent as 0.
std::string buildListingQuery(int from, std::string_view guid);

// What is wrong with a name, if anything. The game's own rules: no "|||", at least three
// characters once surrounding white space is removed (characters that show nothing, such as
// zero-width spaces, are not counted), not one of the input placeholders.
// The service adds: valid UTF-8, no control characters, no text direction overrides or
// isolates, at most kMaxNameChars characters.
enum class NameProblem {
    None,
    TooShort,
    TooLong,
    HasSeparator,
    Placeholder,
    ControlCharacter,
    NotUtf8,
    DirectionOverride
};
inline constexpr std::size_t kMaxNameChars = 24;
NameProblem checkName(std::string_view name);
const char* describe(NameProblem problem);

struct ListingRow {
    std::string name; // player name as published
    std::string time; // seconds as the listing writes them
};

// A name as a listing field: "%" becomes "%25", "|" becomes "%7c", so no field holds a
// separator or starts or ends one; other bytes are kept.
std::string escapeListingField(std::string_view name);
std::string unescapeListingField(std::string_view field);

// The reply body for one page of rows.
std::string formatListing(const std::vector<ListingRow>& rows);

// The fields of a reply as the game splits it: at every "|||", empty fields dropped.
std::vector<std::string> splitListingFields(std::string_view body);

// The rows of a reply: n = fields / 2 rows, row k the name field k (unescaped) with the
// time field n + k; a last odd field is ignored. An empty or separator-less body gives none.
std::vector<ListingRow> splitListing(std::string_view body);

} // namespace t2::online

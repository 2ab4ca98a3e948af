/*
 * Turns a raw query string into decoded key/value pairs and reads the number texts a request
 * carries. Query::parse() cuts at "&" and "=" before it decodes, and count() and single() then
 * search the pairs by decoded key. single() gives null both for a missing key and for a repeated
 * one, so a caller that must tell them apart asks count() first.
 */
#include "server/Query.h"

#include <algorithm>
#include <cstdint>

namespace t2::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" that does not start a two-digit escape stays as it is: the device identifier is sent
// unescaped and may hold one.
std::string decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::optional<Query> Query::parse(std::string_view raw) {
    Query q;
    std::size_t start = 0;
    while (start <= raw.size()) {
        const auto amp = std::min(raw.find('&', start), raw.size());
        const std::string_view field = raw.substr(start, amp - start);
        // After the last field this is raw.size() + 1, which ends the loop; an empty query makes
        // one pass and gives a Query without fields.
        start = amp + 1;
        if (field.empty()) continue;
        const auto eq = field.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        // Decoding after the split keeps "%26" and "%3D" as data. Only the first "=" divides:
        // "a=b=c" has the value "b=c".
        q.fields_.emplace_back(decode(field.substr(0, eq)), decode(field.substr(eq + 1)));
    }
    return q;
}

int Query::count(std::string_view key) const {
    int n = 0;
    for (const auto& [k, v] : fields_) n += k == key;
    return n;
}

// The pointer leads into fields_, so it is good only while this Query lives.
const std::string* Query::single(std::string_view key) const {
    const std::string* found = nullptr;
    for (const auto& [k, v] : fields_) {
        if (k != key) continue;
        if (found) return nullptr;
        found = &v;
    }
    return found;
}

std::optional<std::int64_t> parsePageNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // The test comes before the multiplication, which would overflow. Once at INT64_MAX the
        // value stays there, but later characters are still checked, so a long number with a
        // letter at its end is refused.
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    return value;
}

std::string normalScoreText(std::string_view text) {
    const auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out(whole);
    if (!fraction.empty()) out.append(".").append(fraction);
    return out;
}

} // namespace t2::server

#pragma once
// The query of a request read the one way the game writes it: "key=value" fields joined by "&"
// (empty fields, like the one a listing query starts with, are skipped), "+" for a space and
// "%XX" for a byte. A field without "=" makes the whole query unreadable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace t2::server {

class Query {
public:
    static std::optional<Query> parse(std::string_view raw);
    int count(std::string_view key) const;
    // The value of `key` when it is there exactly once, else nothing.
    const std::string* single(std::string_view key) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// A page number: one or more ASCII digits and nothing else (no sign, space or other text).
// A number too large for 64 bits reads as INT64_MAX, a page past any table.
std::optional<std::int64_t> parsePageNumber(std::string_view text);

// The one form a score's text is stored in: no leading zeros before the point (one kept), no
// trailing zeros after it, no point without a fraction: "0001.0" is "1", "7.250" is "7.25".
// `text` must already be a valid score text (online::parseScoreText).
std::string normalScoreText(std::string_view text);

} // namespace t2::server

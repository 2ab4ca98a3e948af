/*
 * Turns names, times and listing rows into the score service's text and back, with each function
 * working from its arguments alone. For a post, the name goes raw into scoreSignature but escaped
 * into buildPostQuery, while the score text must be the same in both. For a listing, formatListing
 * and splitListing are the two directions and share the separator and the "%" escapes. checkName
 * stands before all this and judges a name by its code points.
 */
#include "online/protocol/ScoreWire.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace t2::online {

namespace {

constexpr char kHex[] = "0123456789abcdef";
// "+" has to be in this set because escapeName writes a space as "+"; a typed plus goes out as
// "%2b" and stays distinct.
constexpr std::string_view kEscapedPunctuation = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr std::string_view kPlaceholderEn = "Enter you name here";
constexpr std::string_view kPlaceholderRu = "Введите ваше имя";

// The high half of the byte comes first: 0x2F gives "%2f".
void appendPercent(std::string& out, unsigned char byte) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0f];
}

// Written out by hand so the answer does not depend on the C locale, as std::isspace would.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Code points of valid UTF-8, or nothing.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Counts the continuation bytes the lead byte calls for. Bytes 0x80 to 0xC1 and 0xF5
        // upward match no branch and end the decoding: they are continuation bytes out of place,
        // or leads of overlong or out-of-range forms.
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the text is refused before the missing byte is
            // read.
            if (i + static_cast<std::size_t>(k) >= s.size()) return std::nullopt;
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 would decode to 0 and ED A0 80 to
        // the surrogate 0xD800. Two-byte forms need no test, since leads from 0xC2 start at 0x80.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return std::nullopt;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

bool isUnicodeSpace(char32_t cp) {
    // The range test must come before the cast, which keeps just the low byte: 0x120 would
    // otherwise be taken for the space 0x20.
    return (cp < 0x80 && isSpace(static_cast<unsigned char>(cp))) || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Code points that show nothing: format and zero-width characters, fillers, variation selectors,
// tags. A name must not be made of them alone.
bool isInvisible(char32_t cp) {
    return cp == 0xAD || cp == 0x34F || cp == 0x61C || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 || cp == 0x17B5 ||
           cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0x2800 || cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) || (cp >= 0x1D173 && cp <= 0x1D17A) ||
           (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// The embeddings, overrides and isolates that turn the text around them in a listing.
bool isDirectionOverride(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

} // namespace

std::string escapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size() * 3);
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') out += '+';
        else if (c < 0x20 || c > 0x7E || kEscapedPunctuation.find(ch) != std::string_view::npos) appendPercent(out, c);
        else out += ch;
    }
    return out;
}

std::string md5Hex(std::string_view bytes) {
    // The smart pointer frees the context on the throwing path as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL returns 1 on success, and the chain stops at the first failure, so digest is not
    // read unless all three steps worked.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        throw std::runtime_error("md5 digest failed");
    std::string out;
    out.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0f];
    }
    return out;
}

std::string scoreSignature(std::string_view prefix, std::string_view name, std::string_view scoreText,
                           std::string_view key) {
    std::string signed_;
    signed_.reserve(prefix.size() + name.size() + scoreText.size() + key.size());
    // The parts are joined with nothing between them. Another order, or another spelling of the
    // same time such as "7.250" for "7.25", gives a different hash.
    signed_.append(prefix).append(name).append(scoreText).append(key);
    return md5Hex(signed_);
}

std::string formatScore(float seconds) {
    char buffer[64];
    // to_chars ignores the locale, so the decimal mark is a point. It writes no terminating zero,
    // which is why the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, result.ptr);
}

std::optional<double> parseScoreText(std::string_view text) {
    const auto point = text.find('.');
    // Without a point, find returns npos and substr takes the whole text.
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    auto digitsOnly = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // digitsOnly is true for an empty text, so emptiness is tested separately; ".5" fails here and
    // "7." fails in the next test.
    if (whole.empty() || whole.size() > 4 || !digitsOnly(whole)) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 9 || !digitsOnly(fraction)))
        return std::nullopt;
    double value = 0;
    // The shape is settled before this call because from_chars by itself would also take a minus
    // sign, an exponent, "inf" or "nan".
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string buildPostQuery(std::string_view name, std::string_view scoreText, std::string_view hash,
                           std::string_view guid) {
    std::string q = "name=";
    // Just the name is escaped; the other values are appended as given, so they must already be
    // fit for a query.
    q.append(escapeName(name)).append("&score=").append(scoreText).append("&hash=").append(hash);
    q.append("&guid=").append(guid);
    return q;
}

std::string buildListingQuery(int from, std::string_view guid) {
    std::string q = "&from=";
    q.append(std::to_string(from < 0 ? 0 : from)).append("&guid=").append(guid);
    return q;
}

NameProblem checkName(std::string_view name) {
    // The game's checks come first, so the game and the service give the same reason.
    if (name.find(kListingSeparator) != std::string_view::npos) return NameProblem::HasSeparator;
    if (name == kPlaceholderEn || name == kPlaceholderRu) return NameProblem::Placeholder;
    // Trimming, counting and the length limit below work on code points, so a Cyrillic letter
    // counts as one although it takes two bytes.
    const auto points = decodeUtf8(name);
    if (!points) return NameProblem::NotUtf8;
    std::size_t first = 0, last = points->size();
    auto blank = [](char32_t cp) { return isUnicodeSpace(cp) || isInvisible(cp); };
    while (first < last && blank((*points)[first])) ++first;
    while (last > first && blank((*points)[last - 1])) --last;
    // Inner spaces count but inner invisible characters do not: "a b" gives 3 and passes, while
    // "a", a zero-width space and "b" give 2 and are too short.
    const auto shown = std::count_if(points->begin() + static_cast<std::ptrdiff_t>(first),
                                     points->begin() + static_cast<std::ptrdiff_t>(last),
                                     [](char32_t cp) { return !isInvisible(cp); });
    if (shown < 3) return NameProblem::TooShort;
    // This runs over the whole name, not the trimmed part, so a tab at either end is still
    // refused.
    for (char32_t cp : *points) {
        if (isControl(cp)) return NameProblem::ControlCharacter;
        if (isDirectionOverride(cp)) return NameProblem::DirectionOverride;
    }
    if (points->size() > kMaxNameChars) return NameProblem::TooLong;
    return NameProblem::None;
}

const char* describe(NameProblem problem) {
    // The 3 and 24 in these texts are written out; change them together with the limit in
    // checkName and kMaxNameChars.
    switch (problem) {
    case NameProblem::None: return "name accepted";
    case NameProblem::TooShort: return "name shorter than 3 characters";
    case NameProblem::TooLong: return "name longer than 24 characters";
    case NameProblem::HasSeparator: return "name holds the listing separator";
    case NameProblem::Placeholder: return "name is the input placeholder";
    case NameProblem::ControlCharacter: return "name holds a control character";
    case NameProblem::NotUtf8: return "name is not UTF-8";
    case NameProblem::DirectionOverride: return "name holds a text direction override";
    }
    return "bad name";
}

std::string escapeListingField(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // The percent sign needs its own escape, or a name typed as "%7c" would come back as "|".
        if (c == '%') out += "%25";
        else if (c == '|') out += "%7c";
        else out += c;
    }
    return out;
}

std::string unescapeListingField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            const std::string_view code = field.substr(i + 1, 2);
            if (code == "25") {
                out += '%';
                // Together with the loop's own step this passes the whole code, so a decoded "%"
                // is not looked at again: "%257c" gives "%7c", not "|".
                i += 2;
                continue;
            }
            if (code == "7c" || code == "7C") {
                out += '|';
                i += 2;
                continue;
            }
        }
        // An unknown code or a "%" too near the end is kept as ordinary text.
        out += field[i];
    }
    return out;
}

std::string formatListing(const std::vector<ListingRow>& rows) {
    std::string body;
    for (const auto& row : rows) body.append(escapeListingField(row.name)).append(kListingSeparator);
    // Times go in the same row order as the names, since splitListing pairs them by position. They
    // are not escaped, so a time must not hold the separator.
    for (const auto& row : rows) body.append(row.time).append(kListingSeparator);
    return body;
}

std::vector<std::string> splitListingFields(std::string_view body) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        const auto at = body.find(kListingSeparator, start);
        // A last field without a closing separator still counts and runs to the end of the body.
        const auto end = at == std::string_view::npos ? body.size() : at;
        if (end > start) fields.emplace_back(body.substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = at + kListingSeparator.size();
    }
    return fields;
}

std::vector<ListingRow> splitListing(std::string_view body) {
    const auto fields = splitListingFields(body);
    const std::size_t n = fields.size() / 2;
    std::vector<ListingRow> rows;
    rows.reserve(n);
    // Unescaping waits until after the split, so a decoded "|" cannot act as a separator. With
    // four fields n is 2: row 0 takes fields 0 and 2, row 1 takes 1 and 3.
    for (std::size_t k = 0; k < n; ++k) rows.push_back({unescapeListingField(fields[k]), fields[n + k]});
    return rows;
}

} // namespace t2::online

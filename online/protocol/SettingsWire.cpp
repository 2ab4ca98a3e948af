/*
 * Writes and reads the settings reply as five fields joined by commas. Nothing is escaped in
 * either direction, so isSendable has to hold before formatSettings is used, and parseSettings
 * relies on the exact field count.
 */
#include "online/protocol/SettingsWire.h"

#include <charconv>
#include <vector>

namespace t2::online {

namespace {

bool isPlainText(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, which lets UTF-8 captions through.
        if (c == ',' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::optional<int> parseInt(std::string_view s) {
    int value = 0;
    if (s.empty()) return std::nullopt;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so "5x" is caught by the pointer test
    // and a value too large for int by the error code.
    if (result.ec != std::errc{} || result.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

} // namespace

bool isSendable(const RemoteSettings& settings) {
    return isPlainText(settings.ruCaption) && isPlainText(settings.enCaption) && isPlainText(settings.link);
}

std::string formatSettings(const RemoteSettings& settings) {
    std::string body = std::to_string(settings.aRate);
    body.append(",").append(std::to_string(settings.avRate));
    body.append(",")
        .append(settings.ruCaption)
        .append(",")
        .append(settings.enCaption)
        .append(",")
        .append(settings.link);
    return body;
}

std::optional<RemoteSettings> parseSettings(std::string_view body) {
    // A service that ends its reply with a line break ("...,link\n" or "\r\n") means
    // the link without it.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    if (body.size() < 2) return std::nullopt;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto comma = body.find(',', start);
        // Empty fields are kept: "50,0,,," still makes five. The pieces are views into body and
        // are copied into strings at the return.
        fields.push_back(body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() != 5) return std::nullopt;
    const auto aRate = parseInt(fields[0]);
    const auto avRate = parseInt(fields[1]);
    if (!aRate || !avRate) return std::nullopt;
    return RemoteSettings{*aRate, *avRate, std::string(fields[2]), std::string(fields[3]), std::string(fields[4])};
}

} // namespace t2::online

#include "engine/prefs/PlainFormat.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Utf8.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::prefs {
namespace {

using nlohmann::json;

constexpr char kHexDigits[] = "0123456789abcdef";

std::string toHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0xF];
    }
    return out;
}

bool fromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [end, err] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (err != std::errc() || end != hex.data() + i + 2) return false;
        out += static_cast<char>(value);
    }
    return true;
}

std::string floatBitsText(float value) {
    char text[16];
    auto bits = std::bit_cast<std::uint32_t>(value);
    text[0] = '0';
    text[1] = 'x';
    for (int i = 0; i < 8; ++i) text[2 + i] = kHexDigits[(bits >> (28 - 4 * i)) & 0xF];
    return std::string(text, 10);
}

json encodeValue(const StoredValue& value) {
    struct Visitor {
        json operator()(int v) const { return {{"i", v}}; }
        json operator()(float v) const {
            if (std::isfinite(v)) return {{"f", static_cast<double>(v)}};
            return {{"f", floatBitsText(v)}};
        }
        json operator()(const std::string& v) const {
            if (isValidUtf8(v)) return {{"s", v}};
            return {{"sx", toHex(v)}};
        }
        json operator()(bool v) const { return {{"b", v}}; }
    };
    return std::visit(Visitor{}, value);
}

bool decodeInt(const json& j, StoredValue& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (!j.is_number_integer()) return false;
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool decodeFloat(const json& j, StoredValue& out) {
    if (j.is_number()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (!j.is_string()) return false;
    const auto& text = j.get_ref<const std::string&>();
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0) return false;
    std::uint32_t bits = 0;
    auto [end, err] = std::from_chars(text.data() + 2, text.data() + text.size(), bits, 16);
    if (err != std::errc() || end != text.data() + text.size()) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

bool decodeValue(const json& entry, StoredValue& out) {
    if (!entry.is_object() || entry.size() != 1) return false;
    const auto member = entry.begin();
    const std::string& tag = member.key();
    const json& j = member.value();
    if (tag == "i") return decodeInt(j, out);
    if (tag == "f") return decodeFloat(j, out);
    if (tag == "s" && j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    if (tag == "sx" && j.is_string()) {
        std::string bytes;
        if (!fromHex(j.get_ref<const std::string&>(), bytes)) return false;
        out = std::move(bytes);
        return true;
    }
    if (tag == "b" && j.is_boolean()) {
        out = j.get<bool>();
        return true;
    }
    return false;
}

} // namespace

bool encodePlainValues(const ValueMap& values, std::string& out, std::string& reason) {
    json entries = json::object();
    for (const auto& [key, value] : values) {
        if (!isValidUtf8(key)) {
            reason = "key is not valid UTF-8: " + toHex(key);
            return false;
        }
        entries[key] = encodeValue(value);
    }
    json doc = {{"version", kPlainFormatVersion}, {"values", std::move(entries)}};
    out = doc.dump(1) + "\n";
    return true;
}

bool decodePlainValues(std::string_view text, ValueMap& out, std::vector<std::string>& dropped, std::string& reason) {
    if (auto deep = engine::findJsonTooDeep(text)) {
        reason = engine::jsonTooDeepMessage(text, *deep);
        return false;
    }
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        reason = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) {
        reason = "no format version";
        return false;
    }
    if (*version != kPlainFormatVersion) {
        reason = "unsupported format version " + version->dump();
        return false;
    }
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        reason = "no \"values\" object";
        return false;
    }

    ValueMap loaded;
    for (const auto& [key, entry] : values->items()) {
        StoredValue value;
        if (!decodeValue(entry, value)) {
            std::string shown = entry.dump();
            if (shown.size() > 60) shown = shown.substr(0, 60) + "...";
            dropped.push_back("bad value for key \"" + key + "\": " + shown);
            continue;
        }
        loaded.emplace(key, std::move(value));
    }
    out = std::move(loaded);
    return true;
}

} // namespace engine::prefs

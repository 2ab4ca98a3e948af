#include "engine/prefs/BinaryValues.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace engine::prefs {
namespace {

enum Type : std::uint8_t { kInt = 1, kFloat = 2, kText = 3, kBool = 4 };

// The type byte follows the order of StoredValue's alternatives.
std::uint8_t typeOf(const StoredValue& value) { return static_cast<std::uint8_t>(value.index() + 1); }
static_assert(std::is_same_v<std::variant_alternative_t<kInt - 1, StoredValue>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<kFloat - 1, StoredValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<kText - 1, StoredValue>, std::string>);
static_assert(std::is_same_v<std::variant_alternative_t<kBool - 1, StoredValue>, bool>);

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putBytes(std::string& out, std::string_view bytes) {
    putU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads from the front of the plaintext; every read checks what is left.
struct Reader {
    std::string_view rest;

    bool u8(std::uint8_t& v) {
        if (rest.empty()) return false;
        v = static_cast<std::uint8_t>(rest[0]);
        rest.remove_prefix(1);
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (rest.size() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<std::uint8_t>(rest[i])) << (8 * i);
        rest.remove_prefix(4);
        return true;
    }
    bool bytes(std::string& v) {
        std::uint32_t size = 0;
        if (!u32(size) || rest.size() < size) return false;
        v.assign(rest.data(), size);
        rest.remove_prefix(size);
        return true;
    }
};

bool readValue(Reader& in, std::uint8_t type, StoredValue& value) {
    std::uint32_t word = 0;
    switch (type) {
    case kInt:
        if (!in.u32(word)) return false;
        value = std::bit_cast<int>(word);
        return true;
    case kFloat:
        if (!in.u32(word)) return false;
        value = std::bit_cast<float>(word);
        return true;
    case kText: {
        std::string text;
        if (!in.bytes(text)) return false;
        value = std::move(text);
        return true;
    }
    case kBool: {
        std::uint8_t b = 0;
        if (!in.u8(b) || b > 1) return false;
        value = b == 1;
        return true;
    }
    default: return false;
    }
}

} // namespace

std::string encodeBinaryValues(const ValueMap& values) {
    std::string out;
    putU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        out += static_cast<char>(typeOf(value));
        putBytes(out, key);
        struct Payload {
            std::string& out;
            void operator()(int v) const { putU32(out, std::bit_cast<std::uint32_t>(v)); }
            void operator()(float v) const { putU32(out, std::bit_cast<std::uint32_t>(v)); }
            void operator()(const std::string& v) const { putBytes(out, v); }
            void operator()(bool v) const { out += char(v ? 1 : 0); }
        };
        std::visit(Payload{out}, value);
    }
    return out;
}

bool decodeBinaryValues(std::string_view bytes, ValueMap& out, std::string& reason) {
    Reader in{bytes};
    std::uint32_t count = 0;
    if (!in.u32(count)) {
        reason = "value data too short";
        return false;
    }
    ValueMap loaded;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        std::string key;
        StoredValue value;
        if (!in.u8(type) || !in.bytes(key) || !readValue(in, type, value)) {
            reason = "bad value data at entry " + std::to_string(i);
            return false;
        }
        if (!loaded.emplace(std::move(key), std::move(value)).second) {
            reason = "repeated key in value data";
            return false;
        }
    }
    if (!in.rest.empty()) {
        reason = "trailing bytes after value data";
        return false;
    }
    out = std::move(loaded);
    return true;
}

} // namespace engine::prefs

// The encrypted store's file envelope:
//   "T2ES" | version byte (1) | 96-bit nonce | AES-256-GCM ciphertext | 16-byte tag
// The 5-byte header is authenticated as additional data, so any change to any
// byte, a cut, or another key fails to open. Each seal draws a fresh nonce.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::prefs {

inline constexpr char kStoreMagic[4] = {'T', '2', 'E', 'S'};
inline constexpr unsigned char kStoreVersion = 1;
inline constexpr std::size_t kStoreHeaderSize = 5;
inline constexpr std::size_t kStoreNonceSize = 12;
inline constexpr std::size_t kStoreTagSize = 16;

using StoreKey = std::array<unsigned char, 32>;

// The 256-bit key: SHA-256 of the key setting's text.
StoreKey deriveStoreKey(std::string_view setting);

bool sealStoreBytes(const StoreKey& key, std::string_view plaintext, std::string& out, std::string& reason);
bool openStoreBytes(const StoreKey& key, std::string_view file, std::string& plaintext, std::string& reason);

// Wipes key material from memory.
void wipeStoreKey(StoreKey& key);

} // namespace engine::prefs

#include "engine/prefs/StoreCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace engine::prefs {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newCtx() { return CipherCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string header() {
    std::string h(kStoreMagic, sizeof kStoreMagic);
    h += static_cast<char>(kStoreVersion);
    return h;
}

} // namespace

StoreKey deriveStoreKey(std::string_view setting) {
    StoreKey key{};
    unsigned int size = 0;
    if (EVP_Digest(setting.data(), setting.size(), key.data(), &size, EVP_sha256(), nullptr) != 1 || size != key.size())
        throw std::runtime_error("SHA-256 is not available");
    return key;
}

void wipeStoreKey(StoreKey& key) { OPENSSL_cleanse(key.data(), key.size()); }

bool sealStoreBytes(const StoreKey& key, std::string_view plaintext, std::string& out, std::string& reason) {
    if (plaintext.size() > static_cast<std::size_t>(INT_MAX)) {
        reason = "values too large";
        return false;
    }
    const std::string head = header();
    unsigned char nonce[kStoreNonceSize];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        reason = "no random nonce available";
        return false;
    }

    std::string file = head;
    file.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    const std::size_t cipherAt = file.size();
    file.resize(cipherAt + plaintext.size() + kStoreTagSize);
    auto* cipher = reinterpret_cast<unsigned char*>(file.data() + cipherAt);

    CipherCtx ctx = newCtx();
    int len = 0;
    int total = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kStoreNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(head), int(head.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipher, &len, bytesOf(plaintext), int(plaintext.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) == 1;
    total += len;
    ok = ok && std::size_t(total) == plaintext.size() &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kStoreTagSize, cipher + total) == 1;
    if (!ok) {
        reason = "encryption failed";
        return false;
    }
    out = std::move(file);
    return true;
}

bool openStoreBytes(const StoreKey& key, std::string_view file, std::string& plaintext, std::string& reason) {
    if (file.size() < kStoreHeaderSize + kStoreNonceSize + kStoreTagSize) {
        reason = "too short for an encrypted store (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    if (file.substr(0, sizeof kStoreMagic) != std::string_view(kStoreMagic, sizeof kStoreMagic)) {
        reason = "not an encrypted store file";
        return false;
    }
    if (static_cast<unsigned char>(file[4]) != kStoreVersion) {
        reason = "unsupported encrypted store version " + std::to_string(static_cast<unsigned char>(file[4]));
        return false;
    }
    const std::string_view head = file.substr(0, kStoreHeaderSize);
    const std::string_view nonce = file.substr(kStoreHeaderSize, kStoreNonceSize);
    const std::string_view cipher = file.substr(kStoreHeaderSize + kStoreNonceSize,
                                                file.size() - kStoreHeaderSize - kStoreNonceSize - kStoreTagSize);
    const std::string_view tag = file.substr(file.size() - kStoreTagSize);
    if (cipher.size() > static_cast<std::size_t>(INT_MAX)) {
        reason = "file too large";
        return false;
    }

    std::string plain(cipher.size(), '\0');
    auto* plainOut = reinterpret_cast<unsigned char*>(plain.data());
    unsigned char tagCopy[kStoreTagSize];
    std::copy(tag.begin(), tag.end(), tagCopy);

    CipherCtx ctx = newCtx();
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kStoreNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), bytesOf(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(head), int(head.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), plainOut, &len, bytesOf(cipher), int(cipher.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kStoreTagSize, tagCopy) == 1;
    int finalLen = 0;
    // The tag check happens here: a changed byte or another key fails.
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), plainOut + len, &finalLen) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        reason = "authentication failed: the file was altered, cut short or written with another key";
        return false;
    }
    plaintext = std::move(plain);
    return true;
}

} // namespace engine::prefs

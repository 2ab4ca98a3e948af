#include "engine/prefs/EncryptedStore.h"

#include "engine/prefs/BinaryValues.h"

#include <openssl/crypto.h>

#include <stdexcept>

namespace engine {
namespace {

prefs::StoreKey keyFromSetting(const std::string& keySetting) {
    if (keySetting.empty()) throw std::invalid_argument("encrypted store: the key setting is empty");
    return prefs::deriveStoreKey(keySetting);
}

} // namespace

EncryptedStore::EncryptedStore(std::filesystem::path file, const std::string& keySetting)
    : TypedStore(std::move(file), "encrypted store"), key_(keyFromSetting(keySetting)) {
    // Sealed as a whole: a file is either all good or set aside, never dropped in part.
    open([this](const std::string& bytes, prefs::ValueMap& out, std::vector<std::string>&, std::string& reason) {
        std::string plain;
        if (!prefs::openStoreBytes(key_, bytes, plain, reason)) return false;
        bool ok = prefs::decodeBinaryValues(plain, out, reason);
        OPENSSL_cleanse(plain.data(), plain.size());
        return ok;
    });
}

EncryptedStore::~EncryptedStore() { prefs::wipeStoreKey(key_); }

bool EncryptedStore::encode(std::string& bytes, std::string& reason) const {
    std::string plain = prefs::encodeBinaryValues(values());
    bool ok = prefs::sealStoreBytes(key_, plain, bytes, reason);
    OPENSSL_cleanse(plain.data(), plain.size());
    return ok;
}

} // namespace engine

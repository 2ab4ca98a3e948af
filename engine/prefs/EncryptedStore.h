// The encrypted store that holds almost all of the player's progress: int,
// float, text and bool values sealed with AES-256-GCM (see StoreCipher.h and
// BinaryValues.h). Each value keeps its type and exact bits. A damaged, cut,
// foreign or other-key file is logged, set aside and the store starts empty;
// bad file content never throws. Saving is TypedStore::save().
#pragma once
#include "engine/prefs/StoreCipher.h"
#include "engine/prefs/TypedStore.h"

#include <filesystem>
#include <string>

namespace engine {

class EncryptedStore final : public prefs::TypedStore {
public:
    // keySetting is the game's store key setting (from its config); the file key
    // is its SHA-256. Loads file when present. Throws std::invalid_argument for an
    // empty setting, which is a configuration mistake.
    EncryptedStore(std::filesystem::path file, const std::string& keySetting);
    ~EncryptedStore() override;

    using TypedStore::getBool;
    using TypedStore::setBool;

private:
    // All values sealed under a fresh nonce.
    bool encode(std::string& bytes, std::string& reason) const override;

    prefs::StoreKey key_;
};

} // namespace engine

// The engine's plain preference store (language, highway progress): int, float
// and text values in a readable JSON file (see PlainFormat.h). A malformed or
// foreign file is logged, set aside and the store starts empty; a file with a few
// bad entries is set aside too, but its good entries are kept and written back.
// Saving is TypedStore::save().
#pragma once
#include "engine/prefs/TypedStore.h"

#include <filesystem>
#include <string>

namespace engine {

class PlainStore final : public prefs::TypedStore {
public:
    // Loads file when present.
    explicit PlainStore(std::filesystem::path file);

private:
    bool encode(std::string& bytes, std::string& reason) const override;
};

} // namespace engine

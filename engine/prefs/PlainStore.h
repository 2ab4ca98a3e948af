// The engine's plain preference store (language, highway progress): int, float
// and text values in a readable JSON file (see PlainFormat.h). A malformed or
// foreign file is logged, set aside and the store starts empty; a file with a few
// bad entries is set aside too, but its good entries are kept and written back.
#pragma once
#include "engine/prefs/TypedStore.h"

#include <filesystem>

namespace engine {

class PlainStore : public prefs::TypedStore {
public:
    // Loads file when present.
    explicit PlainStore(std::filesystem::path file);

    // Writes all values atomically. On failure logs, returns false and keeps the
    // values in memory (the store stays dirty).
    bool save();
};

} // namespace engine

#include "engine/prefs/PlainStore.h"

#include "engine/prefs/PlainFormat.h"

namespace engine {

PlainStore::PlainStore(std::filesystem::path file) : TypedStore(std::move(file), "plain store") {
    // The entries kept from a partly bad file go back to disk at once, so a run that
    // is killed before its next save still keeps them.
    if (open(prefs::decodePlainValues)) save();
}

bool PlainStore::encode(std::string& bytes, std::string& reason) const {
    return prefs::encodePlainValues(values(), bytes, reason);
}

} // namespace engine

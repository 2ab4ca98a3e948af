#include "engine/prefs/PlainStore.h"

#include "engine/prefs/PlainFormat.h"

namespace engine {

PlainStore::PlainStore(std::filesystem::path file) : TypedStore(std::move(file), "plain store") {
    // The entries kept from a partly bad file go back to disk at once, so a run that
    // is killed before its next save still keeps them.
    if (open(prefs::decodePlainValues)) save();
}

bool PlainStore::save() {
    std::string text;
    std::string reason;
    if (!prefs::encodePlainValues(values(), text, reason)) return saveFailed(reason);
    return writeFile(text);
}

} // namespace engine

#include "engine/prefs/PlainStore.h"

#include "engine/prefs/PlainFormat.h"

namespace engine {

PlainStore::PlainStore(std::filesystem::path file) : TypedStore(std::move(file), "plain store") {
    open(prefs::decodePlainValues);
}

bool PlainStore::save() {
    std::string text;
    std::string reason;
    if (!prefs::encodePlainValues(values(), text, reason)) return saveFailed(reason);
    return writeFile(text);
}

} // namespace engine

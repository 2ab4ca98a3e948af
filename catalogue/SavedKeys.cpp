#include "catalogue/SavedKeys.h"

#include "engine/prefs/EncryptedStore.h"

namespace catalogue {

bool GetOption(engine::EncryptedStore& store, const std::string& option, int defaultValue) {
    return store.getInt(option, defaultValue) != 0;
}

} // namespace catalogue

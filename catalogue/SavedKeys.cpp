#include "catalogue/SavedKeys.h"

#include "engine/prefs/EncryptedStore.h"

bool GetOption(engine::EncryptedStore& store, const std::string& option, int defaultValue) {
    return store.getInt(option, defaultValue) != 0;
}

#include "catalogue/T2.h"

#include <cmath>
#include <cstdio>

#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"

namespace catalogue {

namespace {
engine::PlainStore* g_prefs = nullptr;
engine::EncryptedStore* g_secure = nullptr;
} // namespace

void T2::UsePrefs(engine::PlainStore* plain, engine::EncryptedStore* encrypted) {
    g_prefs = plain;
    g_secure = encrypted;
}

void T2::ReleasePrefs(const engine::PlainStore* plain, const engine::EncryptedStore* encrypted) {
    if (g_prefs == plain) g_prefs = nullptr;
    if (g_secure == encrypted) g_secure = nullptr;
}

bool T2::IsOnline() {
    if (!g_secure) return false;
    return g_secure->getBool("isOnline", false) && !g_secure->getBool("FactoryMode", false) &&
           !g_secure->getBool("DriftMode", false);
}

bool T2::english() { return (g_prefs ? g_prefs->getString("Lang", "EN") : std::string("EN")) == "EN"; }

std::string T2::FloatToDayTime(float daytime) {
    int h = int(std::floor(double(daytime) * 24.0));
    int m = int(std::nearbyint(double(daytime) * 1440.0 - 60.0 * h)); // halves to the even neighbour
    if (m == 60) {
        m = 0;
        ++h;
    }
    if (h == 24) h = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", h, m);
    return text;
}

std::string T2::LangStr(const std::string& english_string, const std::string& russian_string) {
    return english() ? english_string : russian_string;
}

std::string T2::lookup(const std::string& key, int column) {
    std::string result;
    for (const UpgradeRow& row : upgrades())
        if (row[0] == key) result = row[column];
    return result;
}

std::string T2::GetUpgradeInfo(const std::string& upgrade, const std::string& lang) {
    return lookup(upgrade, lang == "EN" ? 2 : 1);
}

} // namespace catalogue

// The game's fixed catalogue: the tuning part table, the car list, the language test
// and the caption lookups. Everything else names parts by their catalogue key.
#pragma once
#include <array>
#include <string>

namespace engine {
class PlainStore;
class EncryptedStore;
} // namespace engine

namespace catalogue {

class T2 {
public:
    static constexpr int kUpgradeRows = 99;
    using UpgradeRow = std::array<std::string, 6>; // key, caption RU, caption EN, info RU, info EN, price

    // The part table, built once on first use, in row order.
    static const std::array<UpgradeRow, kUpgradeRows>& upgrades();
    // The player cars, indexed by the saved car number.
    static const std::array<std::string, 10>& CarNames();

    // The stores the static helpers read: "Lang" from the plain store, the online
    // flags from the encrypted one. The game binds them at start-up; unbound, every
    // value reads as its fallback.
    static void UsePrefs(engine::PlainStore* plain, engine::EncryptedStore* encrypted);
    // Unbinds these stores if they are the ones bound, as their engine shuts down.
    static void ReleasePrefs(const engine::PlainStore* plain, const engine::EncryptedStore* encrypted);

    // True when "Lang" (fallback "EN") equals "EN".
    static bool english();
    static std::string LangStr(const std::string& english_string, const std::string& russian_string);
    // True when the saved "isOnline" is set and neither "FactoryMode" nor "DriftMode" is.
    static bool IsOnline();

    // The clock text of a time of day (fraction of a day since midnight): 0.4 gives
    // "9:36", 0.99999 "0:00".
    static std::string FloatToDayTime(float daytime);

    // Table caption for an explicit language code: "EN" is English, any other Russian.
    static std::string GetUpgradeInfo(const std::string& upgrade, const std::string& lang);

private:
    // Walks every row; the last row with the key wins; empty when none matches.
    static std::string lookup(const std::string& key, int column);
};

} // namespace catalogue

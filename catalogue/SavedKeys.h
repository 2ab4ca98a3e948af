// Names of the saved keys, composed by plain concatenation so stored data stays
// readable by every version of the game: "Vaz2107_turbo2", "Vaz2107_turbo2haspart".
#pragma once
#include <string>

namespace engine {
class EncryptedStore;
}

namespace keys {

// Per-car keys, all in the encrypted store.
inline std::string partFlag(const std::string& car, const std::string& part) { return car + "_" + part; }
inline std::string partEverInstalled(const std::string& car, const std::string& part) {
    return car + "_" + part + "haspart";
}
inline std::string wheels(const std::string& car) { return car + "_wheels"; }
inline std::string wheelModelUsed(const std::string& car, const std::string& model) { return car + "_" + model; }
inline std::string wheelOffset(const std::string& car) { return car + "_et"; }
inline std::string frontRideHeight(const std::string& car) { return car + "_front_sh"; }
inline std::string rearRideHeight(const std::string& car) { return car + "_rear_sh"; }
inline std::string dyno(const std::string& car, const char* quantity) { return car + "_" + quantity; }
inline constexpr const char* kDynoQuantities[] = {"DynoMaxPower", "DynoMaxPowerRPM", "DynoMaxTorque",
                                                  "DynoMaxTorqueRPM"};

// Global keys of the encrypted store.
inline constexpr const char* kCar = "car";
inline constexpr const char* kPlayerCar = "PlayerCar";
inline constexpr const char* kPlayerPoint = "PlayerPoint";
inline constexpr const char* kDayTime = "DayTime";
inline constexpr const char* kResult100 = "result_100kmh";
inline constexpr const char* kHasResult100 = "b_result_100mkh";
inline constexpr const char* kPlayerName = "playername";
inline constexpr const char* kActiveSchemeIndex = "ActiveSchemeIndex";
inline constexpr const char* kFactoryMode = "FactoryMode";
inline constexpr const char* kUseSpacers = "useSpacers";

// Global keys of the plain store.
inline constexpr const char* kLang = "Lang";
inline constexpr const char* kWay = "Way";
inline constexpr const char* kLevelCompleted = "LevelCompleted";
inline constexpr const char* kGameCompleted = "GameCompleted";

} // namespace keys

namespace catalogue {

// Reads an encrypted int option and tells whether it is non-zero.
bool GetOption(engine::EncryptedStore& store, const std::string& option, int defaultValue);

} // namespace catalogue

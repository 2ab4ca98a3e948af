// The signing values live twice, in the game's shipped settings and in the development
// configuration of t2-server: they must agree, or every post from a fresh checkout fails.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace {

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in);
}

TEST(SigningValues, GameSettingsAndServerDevConfigAgree) {
    const auto game = readJson(std::string(T2_ASSETS_DIR) + "/config/settings.json").at("online");
    const auto server = readJson(T2_SERVER_DEV_CONFIG).at("online");
    EXPECT_EQ(game.at("score_prefix"), server.at("score_prefix"));
    EXPECT_EQ(game.at("score_key"), server.at("score_key"));
    EXPECT_EQ(game.at("score_prefix").get<std::string>().size(), 33u);
    EXPECT_EQ(game.at("score_key").get<std::string>().size(), 20u);
}

} // namespace

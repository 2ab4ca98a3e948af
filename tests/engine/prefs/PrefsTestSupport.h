// Helpers for the store tests: a fresh temporary folder per test, reading and
// writing raw bytes, capturing log lines, and finding set-aside files.
#pragma once
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace prefs_test {

namespace fs = std::filesystem;

// Each test gets its own empty folder, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "t2-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in folder whose name starts with prefix.
inline std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

inline std::vector<fs::path> setAsideFiles(const fs::path& file) {
    return filesStartingWith(file.parent_path(), file.filename().string() + ".bad-");
}

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Records every log line while alive; keeps warnings off stderr.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink(
            [this](engine::LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });
        engine::setLogEchoLevel(engine::LogLevel::Error);
    }
    ~LogCapture() {
        engine::setLogSink(std::move(previous_));
        engine::setLogEchoLevel(engine::LogLevel::Info);
    }
    // True if a warning mentions needle.
    bool warned(const std::string& needle) const {
        for (const auto& [level, text] : lines)
            if (level == engine::LogLevel::Warning && text.find(needle) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    engine::LogSink previous_;
};

// Puts badBytes where a store keeps its file and opens it with openStore(file):
// the open must log a warning naming the file, start with defaults, keep the
// bad bytes aside untouched, and a later save must give a file that opens clean.
template <class OpenStore>
void expectBadFileSetAside(const fs::path& file, const std::string& badBytes, OpenStore openStore) {
    writeBytes(file, badBytes);
    {
        LogCapture log;
        auto store = openStore(file);
        EXPECT_FALSE(store->openedClean());
        EXPECT_TRUE(log.warned(file.string())) << "no warning names the file";
        EXPECT_FALSE(store->hasKey("Cash"));
        EXPECT_EQ(store->getInt("Cash", -7), -7);
        EXPECT_FALSE(fs::exists(file)) << "bad file left in place";

        auto aside = setAsideFiles(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), badBytes) << "set-aside bytes differ from the bad file";

        store->setInt("Cash", 500);
        ASSERT_TRUE(store->save());
    }
    auto reopened = openStore(file);
    EXPECT_TRUE(reopened->openedClean());
    EXPECT_EQ(reopened->getInt("Cash"), 500);
    EXPECT_EQ(setAsideFiles(file).size(), 1u);
}

} // namespace prefs_test

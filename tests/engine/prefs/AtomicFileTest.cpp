// The shared file helpers: atomic replace, reading, setting bad files aside and
// clearing temporary files of dead writers.
#include "engine/prefs/AtomicFile.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <cctype>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace prefs_test;
using namespace engine::prefs;

// "prefs.json.bad-yyyymmdd-HHMMSS", optionally followed by "-<n>".
bool isSetAsideName(const std::string& name) {
    const std::string prefix = "prefs.json.bad-";
    if (name.rfind(prefix, 0) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    auto digits = [&](size_t from, size_t count) {
        if (rest.size() < from + count) return false;
        for (size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
        return true;
    };
    if (!digits(0, 8) || rest.size() < 15 || rest[8] != '-' || !digits(9, 6)) return false;
    return rest.size() == 15 || (rest.size() > 16 && rest[15] == '-' && digits(16, rest.size() - 16));
}

class AtomicFileTest : public TempDirTest {
protected:
    fs::path file() const { return dir / "prefs.json"; }
    std::vector<fs::path> temps() const { return filesStartingWith(dir, "prefs.json.tmp-"); }
};

TEST_F(AtomicFileTest, WriteReplacesTheFileWithExactBytes) {
    const std::string first("one\0two", 7);
    ASSERT_TRUE(writeFileAtomically(file(), first));
    EXPECT_EQ(readBytes(file()), first);
    ASSERT_TRUE(writeFileAtomically(file(), "three"));
    EXPECT_EQ(readBytes(file()), "three");
    ASSERT_TRUE(writeFileAtomically(file(), ""));
    EXPECT_EQ(readBytes(file()), "");
    EXPECT_TRUE(temps().empty());
}

TEST_F(AtomicFileTest, FailedWriteLeavesTargetAndNoTemporaryFile) {
    // Missing folder: nothing can be created.
    WriteResult missing = writeFileAtomically(dir / "nope" / "prefs.json", "x");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find((dir / "nope").string()), std::string::npos) << missing.reason;

    // A folder in the target's place: the temporary file is written, then the
    // rename fails; the folder and its content stay, the temporary file goes.
    fs::create_directory(file());
    writeBytes(file() / "inside", "keep");
    WriteResult blocked = writeFileAtomically(file(), "x");
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.reason.empty());
    EXPECT_EQ(readBytes(file() / "inside"), "keep");
    EXPECT_TRUE(temps().empty());
}

TEST_F(AtomicFileTest, ReadTellsMissingFromUnreadableAndTooLarge) {
    EXPECT_EQ(readWholeFile(file()).status, ReadResult::Status::Missing);

    writeBytes(file(), std::string("a\0b", 3));
    ReadResult ok = readWholeFile(file());
    EXPECT_EQ(ok.status, ReadResult::Status::Ok);
    EXPECT_EQ(ok.bytes, std::string("a\0b", 3));

    EXPECT_EQ(readWholeFile(file(), 2).status, ReadResult::Status::TooLarge);
    EXPECT_EQ(readWholeFile(dir).status, ReadResult::Status::Unreadable) << "a folder";
    // A FIFO nobody writes to would block an open for reading; it is refused at once.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ReadResult fifo = readWholeFile(dir / "fifo");
    EXPECT_EQ(fifo.status, ReadResult::Status::Unreadable);
    EXPECT_NE(fifo.reason.find("not a regular file"), std::string::npos) << fifo.reason;
    EXPECT_EQ(readWholeFile("/dev/null").status, ReadResult::Status::Unreadable) << "a device";
}

TEST_F(AtomicFileTest, SetAsideKeepsEveryBadFileUnderATimestampedName) {
    LogCapture log;
    std::set<fs::path> names;
    for (int i = 0; i < 3; ++i) {
        writeBytes(file(), "bad " + std::to_string(i));
        auto aside = setAsideBadFile(file(), "test reason");
        ASSERT_TRUE(aside);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(readBytes(*aside), "bad " + std::to_string(i));
        EXPECT_TRUE(isSetAsideName(aside->filename().string())) << *aside;
        EXPECT_TRUE(log.warned(file().string()) && log.warned(aside->string()) && log.warned("test reason"));
        names.insert(*aside);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(setAsideFiles(file()).size(), 3u);
}

TEST_F(AtomicFileTest, OnlyTemporaryFilesOfDeadWritersAreRemoved) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);

    const std::string live = std::to_string(getpid());
    const std::vector<std::string> removed = {"prefs.json.tmp-" + std::to_string(dead) + "-0"};
    const std::vector<std::string> kept = {"prefs.json.tmp-" + live + "-0", // this process may be mid-save
                                           "prefs.json.tmp-" + std::to_string(getppid()) + "-3", // another live process
                                           "prefs.json.tmp-junk",                                // not a name we write
                                           "other.json.tmp-" + std::to_string(dead) + "-0",      // another store's file
                                           "prefs.json"};
    for (const auto& name : removed) writeBytes(dir / name, "x");
    for (const auto& name : kept) writeBytes(dir / name, "x");

    removeStaleTempFiles(file());
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

} // namespace

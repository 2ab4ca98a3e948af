// The encrypted store's own behaviour: bools, the sealed file layout, and
// every kind of damaged or foreign file being detected and set aside.
#include "engine/prefs/EncryptedStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <openssl/evp.h>

#include <functional>
#include <random>

namespace {

using namespace prefs_test;

const std::string kKey = "test store key";

class EncryptedStoreTest : public TempDirTest {
protected:
    fs::path file() const { return dir / "progress.t2es"; }

    // A good file holding a few values, as the game would write it.
    std::string goodFile(const std::string& key = kKey) {
        const fs::path source = dir / ("good-" + std::to_string(++made_));
        engine::EncryptedStore store(source, key);
        store.setInt("Cash", 12345);
        store.setString("Car", "Полный сток");
        store.setFloat("Grip", 0.75f);
        store.setBool("Nitro", true);
        EXPECT_TRUE(store.save());
        return readBytes(source);
    }

    static std::unique_ptr<engine::EncryptedStore> openStore(const fs::path& f) {
        return std::make_unique<engine::EncryptedStore>(f, kKey);
    }

private:
    int made_ = 0;
};

TEST_F(EncryptedStoreTest, BoolsRoundTripAndKeepTheirType) {
    {
        engine::EncryptedStore store(file(), kKey);
        store.setBool("on", true);
        store.setBool("off", false);
        store.setInt("one", 1);
        ASSERT_TRUE(store.save());
    }
    engine::EncryptedStore store(file(), kKey);
    EXPECT_TRUE(store.getBool("on"));
    EXPECT_FALSE(store.getBool("off", true));
    EXPECT_TRUE(store.getBool("absent", true));
    EXPECT_EQ(store.getInt("on", -1), -1);
    EXPECT_FALSE(store.getBool("one")) << "an int is not a bool";
    EXPECT_EQ(store.getFloat("on"), 0.f);
}

// Decrypts the file with OpenSSL directly, to pin the layout and the key rule:
// "T2ES" | version 1 | 12-byte nonce | AES-256-GCM ciphertext | 16-byte tag,
// header as additional data, key = SHA-256 of the key setting.
TEST_F(EncryptedStoreTest, FileIsSealedWithTheDocumentedLayout) {
    const std::string bytes = goodFile();
    ASSERT_GE(bytes.size(), 5u + 12u + 16u);
    EXPECT_EQ(bytes.substr(0, 5), std::string("T2ES\x01", 5));
    for (const char* secret : {"Cash", "Полный сток", "Nitro"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " is readable in the file";

    unsigned char key[32];
    unsigned keySize = 0;
    ASSERT_EQ(EVP_Digest(kKey.data(), kKey.size(), key, &keySize, EVP_sha256(), nullptr), 1);
    auto u = [](const std::string& s, size_t at) { return reinterpret_cast<const unsigned char*>(s.data()) + at; };
    const int cipherSize = int(bytes.size() - 5 - 12 - 16);
    std::string plain(size_t(cipherSize), '\0');
    std::string tag = bytes.substr(bytes.size() - 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, u(bytes, 5)), 1);
    EXPECT_EQ(EVP_DecryptUpdate(ctx, nullptr, &len, u(bytes, 0), 5), 1);
    EXPECT_EQ(EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, u(bytes, 17), cipherSize),
              1);
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()), 1);
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len), 1);
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_NE(plain.find("Полный сток"), std::string::npos);
}

TEST_F(EncryptedStoreTest, EverySaveUsesAFreshNonce) {
    engine::EncryptedStore store(file(), kKey);
    store.setInt("Cash", 1);
    ASSERT_TRUE(store.save());
    const std::string first = readBytes(file());
    ASSERT_TRUE(store.save());
    const std::string second = readBytes(file());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first.substr(5, 12), second.substr(5, 12));
    EXPECT_NE(first.substr(17), second.substr(17));
}

TEST_F(EncryptedStoreTest, DamagedAndForeignFilesAreSetAside) {
    std::mt19937 rng(7);
    auto randomBytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    const std::string good = goodFile();
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"flipped magic", flipped(0)},
        {"flipped version", flipped(4)},
        {"flipped nonce", flipped(5 + 6)},
        {"flipped ciphertext", flipped(17 + (good.size() - 33) / 2)},
        {"flipped tag", flipped(good.size() - 1)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"cut to header and nonce", good.substr(0, 17)},
        {"cut to the smallest size", good.substr(0, 33)},
        {"extra byte at the end", good + '\0'},
        {"empty", ""},
        {"random bytes", randomBytes(good.size())},
        {"random bytes behind the header", good.substr(0, 5) + randomBytes(good.size() - 5)},
        {"plain text", "Cash=12345\n"},
        {"plain store json", R"({"version":1,"values":{"Cash":{"i":1}}})"},
        {"another key", goodFile("some other key")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const fs::path folder = dir / ("case" + std::to_string(i));
        fs::create_directory(folder);
        expectBadFileSetAside(folder / "progress.t2es", cases[i].second, openStore);
    }
}

TEST_F(EncryptedStoreTest, AFlipAtAnyByteIsDetected) {
    const std::string good = goodFile();
    for (size_t at = 0; at < good.size(); ++at) {
        for (unsigned char mask : {0x01, 0x80}) {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ mask);
            writeBytes(file(), bad);
            LogCapture quiet;
            engine::EncryptedStore store(file(), kKey);
            EXPECT_FALSE(store.openedClean()) << "byte " << at << " mask " << int(mask);
            EXPECT_FALSE(store.hasKey("Cash"));
        }
    }
    EXPECT_EQ(setAsideFiles(file()).size(), good.size() * 2) << "every bad file is kept";
}

TEST_F(EncryptedStoreTest, EmptyKeySettingIsRejected) {
    EXPECT_THROW(engine::EncryptedStore(file(), ""), std::invalid_argument);
}

} // namespace

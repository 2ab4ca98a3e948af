// HTTPS with certificates made for this run by the openssl command: the server's
// certificate is trusted only through net.ca_file, and only for the name it carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/engine/net/NetTestSupport.h"

namespace nettest {
namespace {

// Self-signed certificates, each with its key: "local" names 127.0.0.1, "elsewhere"
// names another host only.
class Certificates {
public:
    Certificates() {
        make("local", "subjectAltName=IP:127.0.0.1");
        make("elsewhere", "subjectAltName=DNS:elsewhere.invalid");
    }
    std::string cert(const std::string& name) const { return (dir_.path() / (name + ".pem")).string(); }
    std::string key(const std::string& name) const { return (dir_.path() / (name + ".key")).string(); }
    bool ok() const { return ok_; }

private:
    void make(const std::string& name, const std::string& altName) {
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=t2-test -addext '" +
                                altName + "' -keyout '" + key(name) + "' -out '" + cert(name) + "' >/dev/null 2>&1";
        ok_ = ok_ && std::system(cmd.c_str()) == 0;
    }
    t2test::TempDir dir_;
    bool ok_ = true;
};

const Certificates& certificates() {
    static const Certificates certs;
    return certs;
}

// An HTTPS server presenting one of the certificates.
class HttpsGet : public NetTest, public ::testing::WithParamInterface<const char*> {
protected:
    HttpsGet()
        : NetTest(std::make_unique<httplib::SSLServer>(certificates().cert(GetParam()).c_str(),
                                                       certificates().key(GetParam()).c_str())) {}
    void SetUp() override {
        ASSERT_TRUE(certificates().ok()) << "openssl could not make the test certificates";
        server.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        server.start();
    }
};

TEST_P(HttpsGet, TrustsOnlyTheConfiguredCertificateForItsName) {
    const std::string served = GetParam();
    struct Case {
        std::string caFile;
        bool accepted;
    };
    const Case cases[] = {
        {"", false},                                        // the system's store knows nothing of it
        {certificates().cert("local"), served == "local"},  // trusted, but names only the right host
        {certificates().cert("elsewhere"), false},          // trusts a different certificate or the wrong name
        {certificates().cert("local") + ".missing", false}, // a missing bundle is not "trust anything"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("served " + served + ", ca_file '" + c.caFile + "'");
        settings().set("net.ca_file", c.caFile);
        auto r = http().get(server.url("/hello", "https"));
        framesUntilDone(*r);
        ASSERT_TRUE(r->isDone());
        if (c.accepted) {
            EXPECT_TRUE(r->ok()) << r->error();
            EXPECT_EQ(r->status(), 200);
            EXPECT_EQ(r->text(), "secure hello");
        } else {
            expectFailed(*r, "untrusted");
            EXPECT_EQ(r->text(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsGet, ::testing::Values("local", "elsewhere"));

} // namespace
} // namespace nettest

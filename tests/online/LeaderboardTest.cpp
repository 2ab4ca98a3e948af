// The leaderboard screen of the shipped scene "lb100kmh" against a score server on
// 127.0.0.1 that records what it is asked: paging, splitting the reply into rows, the
// name rules of Publish, the signed post, and what the screen does without a server.
#include <gtest/gtest.h>

#include <mutex>

#include "catalogue/SavedKeys.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/RectTransform.h"
#include "online/KorLeaderboard.h"
#include "online/protocol/ScoreWire.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/online/OnlineTestSupport.h"
#include "ui/FaderUI.h"

namespace {

using onlinetest::framesUntil;

// Signing values that open() hands to the screen through the settings, so a test can work out the
// expected hash itself. They have the same lengths as the shipped prefix and key.
const std::string kPrefix = "unit-prefix-abcdefghijklmnopqrstu"; // 33 characters
const std::string kKey = "unit-key-0123456789a";                 // 20 characters

// Each test gets a fresh server and a fresh engine. The route handlers run on the server's threads
// while the test body and the frames run on the test's thread, so the recorded requests pass
// between them under m.
class Leaderboard : public ::testing::Test {
protected:
    void SetUp() override {
        // listing is read when the request comes in, without the lock. A test therefore changes it
        // only before open(), or after waitForRequests() has seen the previous answer arrive.
        server.routes().Get("/tamber2/display.php", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content(listing, "text/plain");
        });
        server.routes().Get("/tamber2/addscore.php", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content("stored\n", "text/plain");
        });
        // The routes are in place before the server starts, so the first request already finds
        // them.
        server.start();
    }

    // Opens the screen with a saved best time (or none) and waits for its first page.
    void open(std::optional<float> best, const std::string& lang = "EN", const std::string& savedName = "",
              std::string base = "") {
        // The flag and the value are written together. With nullopt neither is set, which is the
        // case of a player without a record.
        if (best) {
            eng->securePrefs().setBool(keys::kHasResult100, true);
            eng->securePrefs().setFloat(keys::kResult100, *best);
        }
        if (!savedName.empty()) eng->securePrefs().setString(keys::kPlayerName, savedName);
        eng->prefs().setString(keys::kLang, lang);
        engine::installNet(*eng);
        // An empty base means the fixture's own server. Anything else sends the screen elsewhere,
        // such as to a closed port.
        eng->settings().set("online.score_server", base.empty() ? server.url("") : base);
        eng->settings().set("online.score_prefix", kPrefix);
        eng->settings().set("online.score_key", kKey);
        eng->loadSceneNow("lb100kmh");
        eng.frames(1);
        // With another base nothing is recorded here, and this wait would only run out its ten
        // seconds. Such a test waits for its own sign of failure instead.
        if (base.empty()) waitForRequests(1);
        // Taps reach the buttons once the screen has faded in.
        ASSERT_TRUE(framesUntil(eng, [&] {
            return eng->find("Fader")->getComponent<ui::FaderUI>()->mode == ui::FaderUI::UIFaderMode::fmOff;
        }));
    }
    // Looked up afresh on each call and dereferenced at once, so it may be used only while the
    // "Leaderboard" object exists.
    online::KorLeaderboard& board() { return *eng->find("Leaderboard")->getComponent<online::KorLeaderboard>(); }
    std::string text(const std::string& path) { return eng->find(path)->getComponent<engine::Text>()->text; }
    // Writes straight into the label and bypasses the input field.
    // ANameTypedIntoTheFieldIsPublishedAndSavedOnExit goes through the real field.
    void typeName(const std::string& name) { board().myName->text = name; }
    // A finger down and up on the centre of a button of the screen.
    void tap(const std::string& button) {
        auto& input = engine::installInput(*eng);
        const glm::vec2 centre =
            eng->find("Canvas/" + button)->getComponent<engine::RectTransform>()->screenRect().center();
        // Down and up each get a frame of their own, so the screen sees a press and then a
        // release.
        input.pointerDown(0, centre);
        eng.frames(1);
        input.pointerUp(0, centre);
        eng.frames(1);
    }
    std::string guid() { return board().label_guid->text; }

    // n is the total since the fixture began, not the number of new requests: open() leaves one,
    // so the next call waits for 2. The handler records a request before its answer is ready,
    // hence the second wait, without which a test could read the rows before the reply has filled
    // them.
    void waitForRequests(std::size_t n) {
        ASSERT_TRUE(framesUntil(eng, [&] {
            std::lock_guard lock(m);
            return targets.size() >= n;
        }));
        ASSERT_TRUE(onlinetest::framesUntilAnswered(eng));
    }
    // Returns a copy, so a test can index it without holding the lock.
    std::vector<std::string> asked() {
        std::lock_guard lock(m);
        return targets;
    }
    // target is the path and query as received, still escaped, which is why the tests compare "+"
    // and "%d0" forms.
    void remember(const httplib::Request& req) {
        std::lock_guard lock(m);
        targets.push_back(req.target);
    }
    // One "name=time" text per row of the screen; a row with nothing in it reads "=".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int k = 0; k < 10; ++k) {
            const std::string row = "Canvas/Rows/Row" + std::to_string(k) + "/";
            out.push_back(text(row + "Name" + std::to_string(k)) + "=" + text(row + "Time" + std::to_string(k)));
        }
        return out;
    }

    // All names come first, then all times: four fields make two pairs, ann with 7.1 and bob with
    // 8.4.
    std::string listing = "ann|||bob|||7.1|||8.4|||";
    std::mutex m;
    std::vector<std::string> targets;
    nettest::LocalServer server;
    // Declared last so that it is destroyed first: the client is gone before the server and the
    // data its handlers use.
    t2test::TestEngine eng;
};

TEST_F(Leaderboard, OpensWithTheSavedTimeNameAndFirstPage) {
    open(7.25f, "EN", "Ivan Petrov");
    EXPECT_EQ(text("Canvas/MyResult"), "My Best result:7.25");
    EXPECT_EQ(text("Canvas/NameField/NameText"), "Ivan Petrov");
    const std::string id = guid();
    EXPECT_FALSE(id.empty());
    // The id goes into the query unescaped, so a space or "&" in it would break the request apart.
    EXPECT_EQ(id.find_first_of(" &"), std::string::npos);
    // Comparing the whole list also proves that opening sends exactly one request.
    EXPECT_EQ(asked(), std::vector<std::string>{"/tamber2/display.php?&from=0&guid=" + id});
    EXPECT_EQ(rows()[0], "ann=7.10");
    EXPECT_EQ(rows()[1], "bob=8.40");
    EXPECT_EQ(rows()[2], "=");
    EXPECT_EQ(text("Canvas/Rows/Status"), "");
}

TEST_F(Leaderboard, WithoutASavedTimeTheLabelKeepsItsTextAndPublishSendsNothing) {
    open(std::nullopt, "RU");
    EXPECT_EQ(text("Canvas/MyResult"), "");
    EXPECT_EQ(text("Canvas/NameField/NameText"), "Введите ваше имя");
    // A name that passes the rules, so the missing time is the only reason left for sending
    // nothing.
    typeName("Ivan Petrov");
    board().Publish();
    // A request that must not happen can't be waited for. Ten frames give it a chance to show up,
    // and the count stays at the one from opening.
    eng.frames(10);
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(Leaderboard, RussianScreenShowsRussianTexts) {
    open(6.5f, "RU");
    EXPECT_EQ(text("Canvas/MyResult"), "Мой результат:6.50");
    EXPECT_EQ(text("Canvas/NameField/NameText"), "Введите ваше имя");
}

TEST_F(Leaderboard, PagingNeverAsksBelowTheFirstPageAndAlwaysAsksAgain) {
    open(7.25f);
    const std::string id = "&guid=" + guid();
    // Each call waits for its request before the next one, since requests in flight together could
    // reach the server in another order.
    board().Up(); // at 0: stays 0, the first page is fetched again
    waitForRequests(2);
    board().Down();
    waitForRequests(3);
    board().Down();
    waitForRequests(4);
    board().Up();
    waitForRequests(5);
    const auto a = asked();
    // Opening asks for 0, Up stays at 0, two Downs give 1 and 2, and the last Up goes back to 1.
    const std::vector<std::string> froms = {"0", "0", "1", "2", "1"};
    for (std::size_t i = 0; i < froms.size(); ++i) EXPECT_EQ(a[i], "/tamber2/display.php?&from=" + froms[i] + id) << i;
    EXPECT_EQ(board().from, 1);
}

TEST_F(Leaderboard, TheButtonsReachTheirOperations) {
    open(7.25f, "EN", "John Smith");
    tap("Down");
    waitForRequests(2);
    tap("Up");
    waitForRequests(3);
    tap("Publish");
    waitForRequests(4);
    const auto a = asked();
    // rfind(text, 0) == 0 means "starts with". The tail with hash and guid is compared in full by
    // the Publish tests.
    EXPECT_EQ(a[1].rfind("/tamber2/display.php?&from=1&", 0), 0u) << a[1];
    EXPECT_EQ(a[2].rfind("/tamber2/display.php?&from=0&", 0), 0u) << a[2];
    EXPECT_EQ(a[3].rfind("/tamber2/addscore.php?name=John+Smith&score=7.25&", 0), 0u) << a[3];
    // Differs from the name loaded at opening, so finding it in the store proves that Exit wrote
    // it.
    typeName("Ivan");
    tap("Exit");
    EXPECT_EQ(eng->securePrefs().getString(keys::kPlayerName), "Ivan");
}

TEST_F(Leaderboard, ANameTypedIntoTheFieldIsPublishedAndSavedOnExit) {
    open(7.25f, "EN", "Jo");
    tap("NameField");
    auto& input = *eng->service<engine::Input>();
    // Two presses empty the field of the saved "Jo", so only the typed text is left.
    input.pressEditKey(engine::TextEdit::Backspace);
    input.pressEditKey(engine::TextEdit::Backspace);
    input.typeText("Иван П");
    input.pressEditKey(engine::TextEdit::Submit);
    eng.frames(1);
    EXPECT_EQ(text("Canvas/NameField/NameText"), "Иван П");
    tap("Publish");
    waitForRequests(2);
    // Each Cyrillic letter is two bytes in UTF-8 and so two escapes; the space between them
    // becomes "+".
    EXPECT_EQ(asked()[1].rfind("/tamber2/addscore.php?name=%d0%98%d0%b2%d0%b0%d0%bd+%d0%9f&score=7.25&", 0), 0u)
        << asked()[1];
    tap("Exit");
    EXPECT_EQ(eng->securePrefs().getString(keys::kPlayerName), "Иван П");
}

TEST_F(Leaderboard, RepliesFillTheRowsPairByPair) {
    struct Case {
        const char* why;
        std::string body;
        std::vector<std::pair<int, std::string>> rows; // row index, "name=time"
    };
    std::string many;
    // Names p0 to p11, then times 10 to 21, so row k should show pk with 10 + k. The last two
    // pairs find no row.
    for (int k = 0; k < 12; ++k) many += "p" + std::to_string(k) + "|||";
    for (int k = 0; k < 12; ++k) many += std::to_string(k + 10) + "|||";
    const Case cases[] = {
        {"a fifth field is ignored", "a|||b|||7.1|||8.4|||x", {{0, "a=7.10"}, {1, "b=8.40"}, {2, "="}}},
        {"empty fields dropped", "|||a||||||b|||7.1|||8.4", {{0, "a=7.10"}, {1, "b=8.40"}, {2, "="}}},
        {"one field is no row", "lonely", {{0, "="}}},
        {"a name's own bar and percent", "a%7cb%25|||7.1|||", {{0, "a|b%=7.10"}, {1, "="}}},
        {"more pairs than rows", many, {{0, "p0=10.00"}, {9, "p9=19.00"}}},
        {"times shown with two decimals", "a|||b|||9.8500185|||9.857|||", {{0, "a=9.85"}, {1, "b=9.86"}}},
        {"a time that is no score text stays", "a|||b|||fast|||-1|||", {{0, "a=fast"}, {1, "b=-1"}}},
    };
    open(7.25f);
    // The cases share one screen, so an expected "=" also shows that rows filled by the case
    // before were cleared: "lonely" follows a case that filled rows 0 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // SplitString() reads the reply from this label, so a body can be tried without the
        // server.
        board().temp_text->text = c.body;
        board().SplitString();
        const auto r = rows();
        for (const auto& [k, row] : c.rows) EXPECT_EQ(r[k], row) << k;
    }
}

TEST_F(Leaderboard, TheBestTimeIsShownWithTwoDecimalsAndPostedExactly) {
    const float best = 9.8500185f;
    open(best);
    EXPECT_EQ(text("Canvas/MyResult"), "My Best result:9.85");
    typeName("John Smith");
    board().Publish();
    waitForRequests(2);
    const std::string sent = t2::online::formatScore(best);
    // If the exact text were also "9.85", the test could not tell the posted value from the
    // rounded one on screen.
    ASSERT_NE(sent, "9.85");
    EXPECT_EQ(asked()[1].rfind("/tamber2/addscore.php?name=John+Smith&score=" + sent +
                                   "&hash=" + t2::online::md5Hex(kPrefix + "John Smith" + sent + kKey),
                               0),
              0u)
        << asked()[1];
}

TEST_F(Leaderboard, AnEmptyPageSaysSoInThePlayersLanguage) {
    // Set before open(), so the very first page is the empty one.
    listing = "";
    open(7.25f, "RU");
    EXPECT_EQ(text("Canvas/Rows/Status"), "На этой странице нет результатов");
    listing = "ann|||7.1|||";
    board().Refresh();
    waitForRequests(2);
    EXPECT_EQ(rows()[0], "ann=7.10");
    EXPECT_EQ(text("Canvas/Rows/Status"), "") << "rows shown: no message";
}

TEST_F(Leaderboard, PublishSignsTheNameAsTypedAndSendsItEscaped) {
    open(7.25f);
    typeName("John Smith");
    board().Publish();
    waitForRequests(2);
    // The hash covers the name with its plain space, while the query below carries "John+Smith".
    const std::string hash = t2::online::md5Hex(kPrefix + "John Smith" + "7.25" + kKey);
    EXPECT_EQ(asked()[1], "/tamber2/addscore.php?name=John+Smith&score=7.25&hash=" + hash + "&guid=" + guid());
    // Md5Sum() takes the name and score joined and adds the prefix and key itself.
    EXPECT_EQ(board().controller->Md5Sum("John Smith7.25"), hash);
    EXPECT_EQ(asked().size(), 2u) << "the list is not refreshed after a post";
}

TEST_F(Leaderboard, PublishRefusesNamesByTheScreensRules) {
    struct Case {
        std::string name;
        bool sent;
        std::string sentAs;
    };
    // Outer spaces don't count towards the three letters but are still sent, as " abc " shows.
    // Both placeholders are refused, whatever the language of the screen.
    const Case cases[] = {
        {" ab ", false, ""},
        {"ab", false, ""},
        {" abc ", true, "+abc+"},
        {"Ян ", false, ""}, // two letters, four bytes
        {"Яна", true, "%d0%af%d0%bd%d0%b0"},
        {"a|||b", false, ""},
        {"abc||", true, "abc%7c%7c"},
        {"Enter you name here", false, ""},
        {"Введите ваше имя", false, ""},
    };
    open(7.25f);
    // Starts at one for the page fetched by open(); only an accepted name raises it.
    std::size_t expected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeName(c.name);
        board().Publish();
        if (c.sent) {
            waitForRequests(++expected);
            EXPECT_EQ(asked().back().rfind("/tamber2/addscore.php?name=" + c.sentAs + "&score=7.25&hash=", 0), 0u)
                << asked().back();
        } else {
            eng.frames(10);
        }
        EXPECT_EQ(asked().size(), expected);
    }
}

TEST_F(Leaderboard, ABestTimeChangedSinceTheScreenOpenedIsNotPosted) {
    open(7.25f);
    typeName("John Smith");
    // The saved record stays 7.25, so the value in memory no longer matches it and Publish() sends
    // nothing, although the name is valid.
    board().result = 3.f;
    board().Publish();
    eng.frames(10);
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(Leaderboard, PublishCaptionIsGreyOnlyWhileTheNameIsAPlaceholder) {
    open(7.25f);
    // The colour follows the name once per frame, so a frame must run after each change before it
    // is read.
    eng.frames(1);
    const auto& caption = *board().publish_text;
    EXPECT_EQ(caption.color, glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
    typeName("Ivan");
    eng.frames(1);
    EXPECT_EQ(caption.color, glm::vec4(0.f, 1.f, 0.f, 1.f));
}

TEST_F(Leaderboard, ExitSavesATypedNameButNeverAPlaceholder) {
    open(7.25f, "EN", "Old Name");
    typeName("");
    board().ExitScene();
    // The load is only pending, as no frame has run since, so board() can still be used below.
    EXPECT_TRUE(eng->sceneLoadPending());
    // The default "?" tells a stored empty name from a key that was never written.
    EXPECT_EQ(eng->securePrefs().getString(keys::kPlayerName, "?"), "");

    typeName("Enter you name here");
    // The first exit has saved an empty name; this puts back a value whose survival can be
    // checked.
    eng->securePrefs().setString(keys::kPlayerName, "Old Name");
    board().ExitScene();
    EXPECT_EQ(eng->securePrefs().getString(keys::kPlayerName), "Old Name");
}

TEST_F(Leaderboard, LabelsGoneWhileRequestsRunAreSkipped) {
    open(7.25f, "EN", "John Smith");
    // Neither request is waited for, so both are still open when their labels go. With the opening
    // page that makes three.
    board().Down();
    board().Publish();
    eng->destroy(eng->find("Canvas"));
    EXPECT_TRUE(onlinetest::framesUntilAnswered(eng));
    EXPECT_EQ(asked().size(), 3u);
    EXPECT_TRUE(board().temp_array.empty());
    // And the whole screen gone in the middle of a request.
    board().Down();
    eng->destroy(eng->find("Leaderboard"));
    EXPECT_TRUE(onlinetest::framesUntilAnswered(eng));
    EXPECT_EQ(eng->find("Leaderboard"), nullptr);
}

TEST_F(Leaderboard, WithoutAServerRowsStayEmptyAndPostsAreOnlyLogged) {
    // Created before open(), so that no line logged by the screen is missed.
    onlinetest::LogLines log;
    open(7.25f, "EN", "", onlinetest::localBase(nettest::closedPort()));
    // The error text lands in the label that otherwise holds the page. It has no separator, so it
    // is a single field and fills no row.
    ASSERT_TRUE(framesUntil(eng, [&] { return !board().temp_text->text.empty(); }));
    EXPECT_EQ(board().temp_text->text.rfind("There was an error getting the high score: ", 0), 0u);
    EXPECT_EQ(rows()[0], "=");
    EXPECT_EQ(text("Canvas/Rows/Status"), "No connection to the score server");
    typeName("John Smith");
    board().Publish();
    // A failed post leaves its trace in the log alone, so the log is what the test waits on.
    ASSERT_TRUE(framesUntil(eng, [&] { return log.has("There was an error posting the high score: "); }));
    EXPECT_EQ(rows()[0], "=");
}

TEST_F(Leaderboard, WithoutAServerTheRussianScreenSaysSoInRussian) {
    open(7.25f, "RU", "", onlinetest::localBase(nettest::closedPort()));
    ASSERT_TRUE(framesUntil(eng, [&] { return !text("Canvas/Rows/Status").empty(); }));
    EXPECT_EQ(text("Canvas/Rows/Status"), "Нет связи с сервером рекордов");
    EXPECT_EQ(rows()[0], "=");
}

} // namespace

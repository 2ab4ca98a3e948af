/*
 * Checks the settings reply, one line of five comma-separated fields, in both directions: what is
 * written, what is read back and what is refused.
 */
#include "online/protocol/SettingsWire.h"

#include <gtest/gtest.h>

using namespace t2::online;

TEST(SettingsWire, FormatsFiveFieldsAndReadsThemBack) {
    const RemoteSettings s{30, 2, "Реклама", "Ads", "https://t2.local/x?a=1"};
    const std::string body = formatSettings(s);
    EXPECT_EQ(body, "30,2,Реклама,Ads,https://t2.local/x?a=1");
    const auto back = parseSettings(body);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->aRate, 30);
    EXPECT_EQ(back->avRate, 2);
    EXPECT_EQ(back->ruCaption, "Реклама");
    EXPECT_EQ(back->enCaption, "Ads");
    EXPECT_EQ(back->link, "https://t2.local/x?a=1");
    // Empty texts keep their commas, so the reply still has five fields and can be parsed.
    EXPECT_EQ(formatSettings({50, 0, "", "", ""}), "50,0,,,");
    EXPECT_TRUE(parseSettings("50,0,,,"));
}

TEST(SettingsWire, ALineEndingAfterTheLastFieldIsNotPartOfIt) {
    for (const char* body : {"30,2,ru,en,l\n", "30,2,ru,en,l\r\n", "30,2,ru,en,l\n\n"}) {
        const auto s = parseSettings(body);
        ASSERT_TRUE(s) << body;
        EXPECT_EQ(s->link, "l");
        EXPECT_EQ(s->enCaption, "en");
    }
    // With only a line ending after the last comma, the link is empty.
    EXPECT_EQ(parseSettings("30,2,ru,en,\n")->link, "");
}

TEST(SettingsWire, RefusesShortOrMalformedReplies) {
    // Four or six fields are refused, as is a number that is empty or holds a letter or space.
    for (const char* bad :
         {"", "5", "5\n", "\r\n", "30,2,a,b", "30,2,a,b,c,d", "x,2,a,b,c", "30,,a,b,c", "3 0,2,a,b,c"})
        EXPECT_FALSE(parseSettings(bad)) << bad;
}

TEST(SettingsWire, CaptionsWithCommasAreNotSendable) {
    EXPECT_TRUE(isSendable({50, 0, "Привет", "Hi", "https://t2.local"}));
    // A comma in a caption would make six fields, which parseSettings() refuses.
    EXPECT_FALSE(isSendable({50, 0, "a,b", "", ""}));
    EXPECT_FALSE(isSendable({50, 0, "", "line\nbreak", ""}));
}

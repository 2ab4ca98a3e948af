// The leaderboard screen of the scene "lb100kmh": shows a page of the best 0-100 km/h
// times, pages with Up and Down, and publishes the player's saved best time under the
// name typed into the name field. Buttons call Up, Down, Publish and ExitScene. Times
// are shown with two decimals; an empty table says why in the player's language.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Text.h"
#include "online/HSController.h"

namespace online {

class KorLeaderboard : public engine::Component {
public:
    using NameField = engine::InputField;

    engine::Ref<HSController> controller;   // the score service client
    int from = 0;                           // the page asked for
    engine::Ref<NameField> myName;          // where the player types the published name
    float result = 0.f;                     // the saved best time, seconds
    std::optional<std::string> rs;          // its text when the screen opened; none without a saved time
    engine::Ref<engine::Text> result_label; // shows the saved best time
    std::string lang;                       // language of the built texts
    engine::Ref<engine::Text> publish_text; // the Publish button's label: grey while the name is the placeholder
    std::vector<engine::Ref<engine::Text>> leaders; // name column, one label per row
    std::vector<engine::Ref<engine::Text>> results; // time column
    engine::Ref<engine::Text> temp_text;            // the last listing reply, not shown
    std::vector<std::string> temp_array;            // the reply split into name, time, name, time...
    std::vector<std::string> separators;            // strings that split the listing reply
    engine::Ref<engine::Text> label_guid;           // shows this device's identifier
    // Says why the table is empty: no answer from the score server, or no times on the
    // page; empty while rows are shown.
    engine::Ref<engine::Text> status_label;
    // The player's time still waiting for the score server, when there is one.
    engine::Ref<engine::Text> pending_label;

    static constexpr const char* kPlaceholderEn = "Enter you name here";
    static constexpr const char* kPlaceholderRu = "Введите ваше имя";
    static constexpr const char* kNoServerEn = "No connection to the score server";
    static constexpr const char* kNoServerRu = "Нет связи с сервером рекордов";
    static constexpr const char* kNoTimesEn = "No times on this page";
    static constexpr const char* kNoTimesRu = "На этой странице нет результатов";
    static constexpr const char* kPendingEn = "Waiting to be sent: ";
    static constexpr const char* kPendingRu = "Ждёт отправки: ";

    void start() override;
    void update() override; // the publish caption is grey while the name is a placeholder

    std::string GetUniqueIdentifier();
    void Refresh();
    void SplitString();
    void Down();
    void Up();
    void Publish();
    void ExitScene();

    static void reflect(engine::Fields<KorLeaderboard>& f) {
        f("controller", &KorLeaderboard::controller)("from", &KorLeaderboard::from)("myName", &KorLeaderboard::myName);
        f("result_label", &KorLeaderboard::result_label)("publish_text", &KorLeaderboard::publish_text);
        f("leaders", &KorLeaderboard::leaders)("results", &KorLeaderboard::results);
        f("temp_text", &KorLeaderboard::temp_text)("separators", &KorLeaderboard::separators);
        f("label_guid", &KorLeaderboard::label_guid)("status_label", &KorLeaderboard::status_label);
        f("pending_label", &KorLeaderboard::pending_label);
    }

private:
    std::string nameText() const;
    void setNameText(const std::string& text);
    bool nameIsPlaceholder() const;
    // Shows the pending time in pending_label, or clears it.
    void showPending();
    // The English or the Russian text, as the language read when the screen opened says.
    const char* say(const char* english, const char* russian) const;
};

// The fields of a listing reply: split at every occurrence of any of the separators,
// empty fields dropped. Without separators the whole text is one field.
std::vector<std::string> splitAtAny(const std::string& text, const std::vector<std::string>& separators);

} // namespace online

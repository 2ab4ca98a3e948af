/*
 * Shows one page of listed times and posts the player's saved time through the controller. start
 * reads the language first, then the saved result and name, and sends a waiting time before it
 * asks for the page. Refresh has the controller fetch the page into temp_text, and its callback,
 * SplitString, turns that text into the two label columns. The requests finish later, so their
 * callbacks hold a Ref to the screen and do nothing once it is gone.
 */
#include "online/KorLeaderboard.h"

#include <algorithm>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/PendingScore.h"
#include "online/ShownTime.h"
#include "online/protocol/ScoreWire.h"
#include "ui/Language.h"

namespace online {

namespace wire = t2::online;

std::vector<std::string> splitAtAny(const std::string& text, const std::vector<std::string>& separators) {
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t matched = 0;
        // The longest separator matching at this position wins: with "|" and "|x", the text "a|xb"
        // gives "a" and "b", not "a" and "xb".
        for (const auto& s : separators)
            if (!s.empty() && s.size() > matched && text.compare(i, s.size(), s) == 0) matched = s.size();
        if (matched) {
            if (!field.empty()) fields.push_back(std::move(field));
            // A moved-from string has no specified content, so it is emptied before it collects
            // the next field.
            field.clear();
            i += matched;
        } else {
            field += text[i++];
        }
    }
    if (!field.empty()) fields.push_back(std::move(field));
    return fields;
}

std::string KorLeaderboard::nameText() const { return myName ? myName->text : std::string(); }

void KorLeaderboard::setNameText(const std::string& text) {
    if (myName) myName->text = text;
}

const char* KorLeaderboard::say(const char* english, const char* russian) const {
    return lang == "RU" ? russian : english;
}

bool KorLeaderboard::nameIsPlaceholder() const {
    const std::string name = nameText();
    return name == kPlaceholderEn || name == kPlaceholderRu;
}

std::string KorLeaderboard::GetUniqueIdentifier() {
    std::string id = engine::deviceModel() + engine::deviceName() + engine::graphicsDeviceName(engine()) +
                     engine::deviceUniqueIdentifier();
    std::erase(id, '&');
    std::erase(id, ' ');
    return id;
}

void KorLeaderboard::start() {
    if (label_guid) label_guid->text = GetUniqueIdentifier();
    // Read before the texts are built, because say picks by lang; a value other than "RU" gives
    // English.
    lang = ui::savedLanguage(engine(), "EN");
    auto& store = engine().securePrefs();
    if (store.getBool(keys::kHasResult100, false)) {
        result = store.getFloat(keys::kResult100, 100.f);
        rs = wire::formatScore(result); // the exact text, compared before a post
        if (result_label) result_label->text = say("My Best result:", "Мой результат:") + online::shownTime(result);
    }
    const std::string saved = store.getString(keys::kPlayerName, "");
    setNameText(!saved.empty() ? saved : say(kPlaceholderEn, kPlaceholderRu));
    showPending();
    // With nothing to send, the page is fetched straight away; otherwise Refresh runs from the
    // callback handed to SendPending.
    if (!controller || !online::pendingScore(store)) {
        Refresh();
        return;
    }
    // A time left over from a run without the server goes first, so the page shows it;
    // the controller kept across scenes may be sending it already.
    HSController* sender = controller.get();
    if (engine::GameObject* kept = engine().find("KorAds"))
        if (auto* keptSender = kept->getComponent<HSController>()) sender = keptSender;
    engine::Ref<KorLeaderboard> self(this);
    engine().startSequence(*sender, sender->SendPending([self] {
        if (!self) return;
        self->showPending();
        self->Refresh();
    }));
}

void KorLeaderboard::showPending() {
    if (!pending_label) return;
    const auto pending = online::pendingScore(engine().securePrefs());
    const auto seconds = pending ? wire::parseScoreText(pending->score) : std::nullopt;
    pending_label->text =
        seconds ? say(kPendingEn, kPendingRu) + online::shownTime(float(*seconds)) + " (" + pending->name + ")"
                : std::string();
}

void KorLeaderboard::update() {
    // A tap on the name field takes the placeholder away, so the name typed stands alone.
    if (myName && myName->isFocused() && nameIsPlaceholder()) setNameText("");
    if (!publish_text) return;
    publish_text->color = nameIsPlaceholder() ? glm::vec4(0.5f, 0.5f, 0.5f, 1.f) : glm::vec4(0.f, 1.f, 0.f, 1.f);
}

void KorLeaderboard::Refresh() {
    if (!controller) return;
    engine::Ref<KorLeaderboard> self(this);
    engine().startSequence(*controller, controller->GetScores(temp_text, from, label_guid, [self] {
        if (self) self->SplitString();
    }));
}

void KorLeaderboard::SplitString() {
    for (auto& label : leaders)
        if (label) label->text.clear();
    for (auto& label : results)
        if (label) label->text.clear();
    const std::string reply = temp_text ? temp_text->text : std::string();
    temp_array = splitAtAny(reply, separators);
    // The first half of the fields are names and the second half their times: six fields give n =
    // 3, and row 0 pairs fields 0 and 3. With seven fields the last is ignored.
    const std::size_t n = temp_array.size() / 2;
    // Pairs beyond the rows of the screen are not shown.
    const std::size_t rows = std::min({n, leaders.size(), results.size()});
    for (std::size_t k = 0; k < rows; ++k) {
        // The service writes a "|" or "%" of a name as %7c or %25, so no name breaks a row.
        if (leaders[k]) leaders[k]->text = wire::unescapeListingField(temp_array[k]);
        // The offset is n, not rows: with 12 pairs and 10 labels the first time is still field 12.
        if (results[k]) results[k]->text = online::shownTimeField(temp_array[n + k]);
    }
    if (!status_label) return;
    // Tested first, since an error text can also give n == 0 and would then read as a page without
    // times.
    if (reply.starts_with(kListingErrorText)) status_label->text = say(kNoServerEn, kNoServerRu);
    else if (n == 0) status_label->text = say(kNoTimesEn, kNoTimesRu);
    else status_label->text.clear();
}

// No upper bound is kept here: a page without times just shows its message.
void KorLeaderboard::Down() {
    from += 1;
    Refresh();
}

// On page 0 the number stays the same, but the page is still fetched again.
void KorLeaderboard::Up() {
    if (from > 0) from -= 1;
    Refresh();
}

void KorLeaderboard::Publish() {
    const std::string name = nameText();
    switch (wire::checkName(name)) {
    // The screen's own rules; the service checks the rest and refuses what it must.
    case wire::NameProblem::HasSeparator:
    case wire::NameProblem::Placeholder:
    case wire::NameProblem::TooShort: return;
    default: break;
    }
    // Without a saved time rs is empty and nothing is posted; nor is a result whose text differs
    // from the one taken in start.
    if (!rs || wire::formatScore(result) != *rs) return;
    if (!controller) return;
    engine::Ref<KorLeaderboard> self(this);
    engine().startSequence(*controller,
                           controller->PostScores(name, result, label_guid ? label_guid->text : "", [self] {
                               if (self) self->showPending();
                           }));
}

// A placeholder is not saved, so the earlier name stays; an emptied field is saved as "", and
// start then shows the placeholder again.
void KorLeaderboard::ExitScene() {
    if (!nameIsPlaceholder()) engine().securePrefs().setString(keys::kPlayerName, nameText());
    engine().loadScene("menu");
}

} // namespace online

#include "garage/UpgradeButton.h"

#include <fstream>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Sequence.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/RectTransform.h"
#include "garage/ShopDyno.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"

namespace garage {

namespace {

// Width and height of a PNG from its header; zero when the file is not one.
glm::ivec2 pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) { return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]); };
    return {be(16), be(20)};
}

engine::Sequence destroyAfter(engine::Engine& engine, engine::Ref<engine::GameObject> object, double seconds) {
    co_await engine.waitSeconds(seconds);
    if (object) engine.destroy(object.get());
}

} // namespace

tuning::Upgradable* UpgradeButton::car() const {
    engine::GameObject* o = engine().find("Upgradable");
    return o ? o->getComponent<tuning::Upgradable>() : nullptr;
}

void UpgradeButton::Init() {
    engine::GameObject* carParts = engine().find("Upgradable");
    if (!carParts) return; // no car in the scene: the button stays blank
    resolved_ = true;
    resolvePart();
    lang = engine().prefs().getString(keys::kLang, "RU");
    CheckInstalled();
    showIcon();
}

void UpgradeButton::resolvePart() {
    engine::GameObject* carParts = engine().find("Upgradable");
    engine::GameObject* part = carParts ? carParts->child(upgrade_caption) : nullptr;
    canInstall = part != nullptr;
    needMore = false;
    u = part ? part->getComponent<tuning::Upgrade>() : nullptr;
    if (!part) return;
    engine::log("Find in Upgradable:" + upgrade_caption);
    if (!u) {
        // An object of that name that is no part: nothing the shop can fit.
        canInstall = false;
        return;
    }
    for (const std::string& need : u->requireList) {
        engine::log(need);
        engine::GameObject* other = carParts->child(need);
        const tuning::Upgrade* rec = other ? other->getComponent<tuning::Upgrade>() : nullptr;
        // A needed part the car does not carry can never be installed first.
        if (!rec || !rec->installed) {
            canInstall = false;
            needMore = true;
        }
    }
}

void UpgradeButton::CheckInstalled() {
    engine::log(upgrade_caption + ".CheckInstalled.CanInstall=" + (canInstall ? "true" : "false"));
    const bool en = lang == "EN", ru = lang == "RU";
    auto set = [](const engine::Ref<engine::Text>& label, const std::string& text) {
        if (label) label->text = text;
    };
    if (canInstall) {
        if (tuning::Upgradable* c = car()) {
            installed = c->IsInstalled(upgrade_caption);
            set(labelCaption, c->GetUpgradeTitle(upgrade_caption));
        }
        if (en) set(labelState, installed ? "installed" : "");
        if (ru) set(labelState, installed ? "установлено" : "");
        return;
    }
    engine::log(upgrade_caption + ".CheckInstalled.CanInstall=false" + (u ? ".2" : ".1"));
    if (u && (en || ru)) {
        // The part's own title; a car that gives it none shows the catalogue's.
        const std::string& own = en ? u->cap_eng : u->cap_rus;
        tuning::Upgradable* c = car();
        set(labelCaption, !own.empty() ? own
                          : c          ? c->GetUpgradeTitle(upgrade_caption)
                                       : catalogue::T2::GetUpgradeInfo(upgrade_caption, lang));
    } else if (en || ru) {
        set(labelCaption, catalogue::T2::GetUpgradeInfo(upgrade_caption, lang));
    }
    if (u && needMore) {
        if (en) set(labelState, "(to istall this you need additional parts)");
        if (ru) set(labelState, "(для установки нужны другие запчасти)");
    } else {
        if (en) set(labelState, "(can not be installed on this car)");
        if (ru) set(labelState, "(не устанавливается в эту машину)");
    }
}

void UpgradeButton::showIcon() {
    if (!icon) return;
    const std::string path = "GUI/Upgrades/" + upgrade_caption;
    const auto file = engine().resources().resourcePath(path, ".png");
    const glm::ivec2 px = file ? pngSize(*file) : glm::ivec2(0);
    if (px.x <= 0 || px.y <= 0) {
        engine::logWarning("UpgradeButton: no icon " + path);
        icon->gameObject().setActive(false); // no blank square where the picture would be
        return;
    }
    icon->texture = path;
    const glm::vec2 size = px.x > px.y ? glm::vec2(100.f, 100.f * float(px.y) / float(px.x))
                                       : glm::vec2(100.f * float(px.x) / float(px.y), 100.f);
    engine::RectTransform::of(icon->gameObject()).setSize(size);
}

void UpgradeButton::OnClick() {
    tuning::Upgradable* c = resolved_ ? car() : nullptr;
    engine::GameObject* part = c ? c->gameObject().child(upgrade_caption) : nullptr;
    // Not fittable, or no car (the button found none when it was built): nothing changes.
    if (!canInstall || !part) {
        PlayAudio(kErrorSound);
        return;
    }
    const bool wasInstalled = installed;
    if (installed) c->UnistallUpgrade(*part, false);
    else c->InstallUpgrade(*part, false);
    CheckInstalled();
    c->SetDynoStatusNotMeasured();
    PlayAudio(kUpgradeSound);
    // Fitting one part can remove others (same kind, delete and link lists) or satisfy
    // another's needs: every button of the window shows the car as it now stands.
    if (engine::GameObject* list = gameObject().parent())
        for (UpgradeButton* b : list->getComponentsInChildren<UpgradeButton>(true))
            if (b != this) b->Refresh();
    if (ShopDyno* dyno = ShopDyno::inScene(engine())) dyno->Show(upgrade_caption, !wasInstalled);
}

void UpgradeButton::Refresh() {
    if (!resolved_) return;
    resolvePart();
    CheckInstalled();
}

void UpgradeButton::PlayAudio(const std::string& path) {
    engine::GameObject& audio = gameObject().createChild("audio");
    audio.transform.localPosition = glm::vec3(0.f);
    audio.transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    auto& source = audio.addComponent<engine::AudioSource>();
    source.clip = path;
    source.playOnAwake = false;
    source.play();
    const auto& clip = source.loadedClip();
    // Without a sound system the clip never loads; the object still goes.
    const double length = clip ? clip->length() : 1.0;
    engine().startSequence(source, destroyAfter(engine(), engine::Ref<engine::GameObject>(&audio), length));
}

} // namespace garage

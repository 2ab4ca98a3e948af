/*
 * Compares a car with and without one part by running a dyno sweep for each state in a separate
 * engine. Show works out the two part lists and queues those not yet measured; update then starts
 * a bench for the front job, advances it a few steps per frame and stores its result. When the
 * queue runs out, the figures and the chart are shown. Results are kept under a key of car name
 * and fitted parts, so a state measured once is not run again. The job being measured stays at the
 * front of the queue until its bench is finished with.
 */
#include "garage/ShopDyno.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "garage/DynoScales.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"

namespace garage {

// One measurement in progress. The sweep's destructor clears a callback on a driver that lives in
// this engine, so the engine has to outlast it.
struct ShopDyno::Bench {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<DynoSweep> sweep; // goes before its engine
    Job job;
    ~Bench() { sweep.reset(); }
};

namespace {

// Order matters, since the result becomes part of a key: the same parts in another order would
// count as another car. No parts gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

std::string signedNumber(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%+.0f", v);
    return b;
}

} // namespace

// Constructor and destructor are defined here because Bench is a complete type only in this file,
// and destroying bench_ needs that.
ShopDyno::ShopDyno() = default;
ShopDyno::~ShopDyno() = default;

ShopDyno* ShopDyno::inScene(engine::Engine& engine) {
    engine::GameObject* o = engine.find("ShopDyno");
    return o ? o->getComponent<ShopDyno>() : nullptr;
}

void ShopDyno::start() {
    if (chart) chart->gameObject().setActive(false);
    setBar(0.f);
    if (progressBar) progressBar->gameObject().setActive(false);
}

// Looked up on each call rather than kept, so a car swapped in the scene is picked up; null when
// there is none.
tuning::Upgradable* ShopDyno::car() const {
    engine::GameObject* o = engine().find("Upgradable");
    return o ? o->getComponent<tuning::Upgradable>() : nullptr;
}

// Lists parts in child order, the same order afterChange returns, so that lists can be compared
// directly and equal sets give equal keys.
std::vector<std::string> ShopDyno::fittedParts(const tuning::Upgradable& c) const {
    std::vector<std::string> out;
    for (auto& child : c.gameObject().children())
        if (child->getComponent<tuning::Upgrade>() && c.IsInstalled(child->name)) out.push_back(child->name);
    return out;
}

// Read afresh for each text, so a changed setting shows at the next update of a label. Codes other
// than EN and RU leave the labels as they are.
std::string ShopDyno::lang() const { return engine().prefs().getString(keys::kLang, "RU"); }

// An empty key, as before the first Show, counts as not measured.
const DynoResult* ShopDyno::find(const std::string& key) const {
    auto it = results_.find(key);
    return key.empty() || it == results_.end() ? nullptr : &it->second;
}

namespace {

// The parts a car carries after a part goes on or comes off, by the tuned car's rules:
// fitting removes the others of its kind and those it deletes, removing takes its linked
// parts along (each with their own links). In the car's child order, as loading fits them.
std::vector<std::string> afterChange(const tuning::Upgradable& car, const std::vector<std::string>& fitted,
                                     const std::string& part, bool install) {
    const engine::GameObject& parts = car.gameObject();
    auto record = [&](const std::string& name) {
        const engine::GameObject* o = parts.child(name);
        return o ? o->getComponent<tuning::Upgrade>() : nullptr;
    };
    std::vector<std::string> on = fitted;
    std::vector<std::string> off;
    // Takes itself as an argument because a lambda cannot call itself by name. A part is noted in
    // off before its links are followed, which ends the recursion when two parts link to each
    // other.
    auto takeOff = [&](const std::string& name, auto& self) -> void {
        if (std::find(off.begin(), off.end(), name) != off.end()) return;
        off.push_back(name);
        if (const tuning::Upgrade* r = record(name))
            for (const std::string& linked : r->linkedParts) self(linked, self);
    };
    const tuning::Upgrade* rec = record(part);
    if (install && rec) {
        // Parts of the same kind give way to the new one, except the part itself, which may
        // already be fitted.
        for (const std::string& other : fitted)
            if (const tuning::Upgrade* r = record(other); other != part && r && r->kind == rec->kind)
                takeOff(other, takeOff);
        for (const std::string& removed : rec->deleteList) takeOff(removed, takeOff);
    } else {
        takeOff(part, takeOff);
    }
    std::erase_if(on, [&](const std::string& n) { return std::find(off.begin(), off.end(), n) != off.end(); });
    // Added after the erasing, so the part stays on even if the links of a removed part lead back
    // to it.
    if (install) on.push_back(part);
    std::vector<std::string> ordered;
    // Going through the children restores their order, drops names that are not children and lists
    // a part once even if it was added twice.
    for (const auto& child : parts.children())
        if (std::find(on.begin(), on.end(), child->name) != on.end()) ordered.push_back(child->name);
    return ordered;
}

} // namespace

// Here fitted tells whether the part is on the car now, and so which of the two states is the
// "with" side. With parts a and b on car x and no links, a fitted b gives x|a,b as with and x|a as
// without.
void ShopDyno::Show(const std::string& part, bool fitted) {
    tuning::Upgradable* c = car();
    if (!c) return;
    // The car's template is named like the car's object.
    const std::string carName = c->carRoot().name;
    const std::vector<std::string> flags = fittedParts(*c);

    // The car as it stands, and with the click undone; each known by the parts it carries.
    auto job = [&](std::vector<std::string> parts) { return Job{carName + "|" + joined(parts), carName, parts}; };
    const Job now = job(flags);
    // Undoing a fitting only takes the part and its links off; nothing is put back in its place.
    const Job undone = job(afterChange(*c, flags, part, !fitted));

    part_ = part;
    withoutKey_ = fitted ? undone.key : now.key;
    withKey_ = fitted ? now.key : undone.key;
    queue_.clear();
    // A new request drops the sweep in progress along with its readings; results already stored
    // remain.
    bench_.reset();
    for (const Job* j : {&undone, &now})
        if (!results_.count(j->key)) queue_.push_back(*j);
    if (labelTitle) {
        const std::string title = c->GetUpgradeTitle(part);
        const std::string l = lang();
        if (l == "EN") labelTitle->text = "Dyno: " + title;
        if (l == "RU") labelTitle->text = "Стенд: " + title;
    }
    // With both states known the figures appear at once and no engine is made.
    if (queue_.empty()) showResults();
    else showProgress();
}

// Leaves either a running bench or an empty queue: a job that cannot be set up is dropped and the
// next one tried.
void ShopDyno::startNext() {
    while (!queue_.empty() && !bench_) {
        const DynoBenchMaker* maker = engine().service<DynoBenchMaker>();
        if (!maker || !maker->make) {
            engine::logWarning("ShopDyno: the game has no dyno engine; nothing is measured");
            queue_.clear();
            return;
        }
        Job job = queue_.front();
        if (scratch_.empty()) {
            scratch_ =
                std::filesystem::temp_directory_path() / ("t2-shop-dyno-" + std::to_string(std::random_device{}()));
        }
        // Each run gets a folder of its own, so its engine does not meet the parts saved by an
        // earlier run.
        const auto dir = scratch_ / ("run" + std::to_string(runs_++));
        try {
            std::filesystem::create_directories(dir);
            auto bench = std::make_unique<Bench>();
            bench->engine = maker->make(dir);
            auto& store = bench->engine->securePrefs();
            // The flags must be stored before the sweep is built, because its constructor runs the
            // frame in which the car restores its saved parts. That is why no part changes are
            // passed.
            for (const auto& p : job.flags) store.setInt(keys::partFlag(job.car, p), 1);
            bench->sweep = std::make_unique<DynoSweep>(*bench->engine, job.car, PartChanges{});
            bench->job = job;
            // Assigned only once everything above has succeeded, so a failure leaves bench_ empty
            // and the loop carries on.
            bench_ = std::move(bench);
        } catch (const std::exception& e) {
            engine::logError("ShopDyno: " + job.key + " cannot be measured: " + e.what());
            // Without this the loop would try the same failing job for ever.
            queue_.erase(queue_.begin());
        }
    }
}

void ShopDyno::update() {
    if (queue_.empty()) return;
    startNext();
    // No bench at this point means the queue has been emptied by failures, so what is known is
    // shown.
    if (!bench_) {
        showResults();
        return;
    }
    bool finished = false;
    try {
        // At least one step per frame, so a setting of zero or less cannot stall the measurement.
        finished = bench_->sweep->advance(std::max(1, stepsPerFrame));
    } catch (const std::exception& e) {
        engine::logError("ShopDyno: the dyno stopped: " + std::string(e.what()));
        queue_.erase(queue_.begin());
        bench_.reset();
        return;
    }
    if (!finished) {
        showProgress();
        return;
    }
    results_[bench_->job.key] = bench_->sweep->result();
    // The car as it stands is what its saved dyno figures describe.
    if (tuning::Upgradable* c = car();
        c && !c->online && c->carRoot().name == bench_->job.car && fittedParts(*c) == bench_->job.flags) {
        // Reached only if the car in the scene still carries the parts that were measured; a run
        // of a different part list is kept for the comparison but not saved as the car's own
        // figures.
        const DynoResult& r = bench_->sweep->result();
        // Paired by index with keys::kDynoQuantities, so both orders must change together.
        const double values[] = {r.max_power_hp, r.max_power_rpm, r.max_torque_nm, r.max_torque_rpm};
        for (int i = 0; i < 4; ++i)
            engine().securePrefs().setInt(keys::dyno(c->car_name, keys::kDynoQuantities[i]),
                                          int(std::lround(values[i])));
    }
    queue_.erase(queue_.begin());
    // Only now may the bench go: the result and the job were read from it above.
    bench_.reset();
    if (queue_.empty()) showResults();
    else showProgress();
}

// The bench is closed first, so its engine is gone before its folder is deleted. The error code
// form keeps a failed deletion from throwing.
void ShopDyno::onDestroy() {
    bench_.reset();
    if (!scratch_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }
}

void ShopDyno::setBar(float fraction) {
    if (!progressBar) return;
    progressBar->fillAmount = std::clamp(fraction, 0.f, 1.f);
}

void ShopDyno::showProgress() {
    // Both runs share the bar: the one done, and how far the current one has got.
    const int total = (find(withoutKey_) ? 0 : 1) + (find(withKey_) ? 0 : 1);
    const int left = int(queue_.size());
    const float current = bench_ ? bench_->sweep->progress() : 0.f;
    // With nothing left to measure the total is zero, and the bar is full instead of dividing by
    // it.
    const float fraction = total ? (float(total - left) + current) / float(total) : 1.f;
    if (progressBar) progressBar->gameObject().setActive(true);
    setBar(fraction);
    if (labelFigures) {
        const std::string pct = number(fraction * 100.0) + "%";
        const std::string l = lang();
        if (l == "EN") labelFigures->text = "Measuring on the dyno... " + pct;
        if (l == "RU") labelFigures->text = "Замер на стенде... " + pct;
    }
}

void ShopDyno::showResults() {
    if (progressBar) progressBar->gameObject().setActive(false);
    const DynoResult* a = without();
    const DynoResult* b = with();
    const std::string l = lang();
    // One missing side is enough to give up the comparison, and the chart is hidden so that an
    // earlier part's curves do not stay on view.
    if (!a || !b) {
        if (labelFigures) {
            if (l == "EN") labelFigures->text = "This part could not be measured";
            if (l == "RU") labelFigures->text = "Эту деталь измерить не удалось";
        }
        if (chart) chart->gameObject().setActive(false);
        return;
    }
    if (labelFigures) {
        const bool en = l == "EN";
        if (en || l == "RU") {
            labelFigures->text =
                std::string(en ? "Power: " : "Мощность: ") + number(a->max_power_hp) + " → " + number(b->max_power_hp) +
                (en ? " hp (" : " л.с. (") + signedNumber(b->max_power_hp - a->max_power_hp) + ")\n" +
                (en ? "Torque: " : "Момент: ") + number(a->max_torque_nm) + " → " + number(b->max_torque_nm) +
                (en ? " N m (" : " Н·м (") + signedNumber(b->max_torque_nm - a->max_torque_nm) + ")";
        }
    }
    drawChart();
}

namespace {

struct Painter {
    engine::Image& img;
    // Mixes a colour into one pixel, ignoring points outside the image so that callers need not
    // clip. Opacity only ever rises: a faint line over the background keeps the background's 235.
    void blend(int x, int y, glm::vec4 c) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
        uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        // White at 0.12 over a value of 18 gives 18 × 0.88 + 30.6, or 46.
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(p[i] * (1.f - c.a) + c[i] * 255.f * c.a));
        p[3] = uint8_t(std::max(float(p[3]), c.a * 255.f));
    }
    // A thick line drawn as overlapping discs.
    void line(glm::vec2 a, glm::vec2 b, glm::vec4 c, float r) {
        // Two discs per pixel of length, and at least one step so that a line of no length still
        // draws. The discs overlap and each is blended, so a translucent line comes out denser
        // than its alpha: a second pass turns that 46 into 71.
        const int steps = std::max(1, int(glm::length(b - a) * 2.f));
        for (int i = 0; i <= steps; ++i) {
            const glm::vec2 p = a + (b - a) * (float(i) / float(steps));
            for (int y = int(p.y - r - 1); y <= int(p.y + r + 1); ++y)
                for (int x = int(p.x - r - 1); x <= int(p.x + r + 1); ++x) {
                    const float d = glm::length(glm::vec2(float(x), float(y)) - p);
                    if (d < r + 0.5f) {
                        glm::vec4 k = c;
                        // Softens the rim over one pixel: with r = 2.2 the disc is solid up to 1.7
                        // from its centre, half strength at 2.2 and gone at 2.7.
                        k.a *= std::clamp(r + 0.5f - d, 0.f, 1.f);
                        blend(x, y, k);
                    }
                }
        }
    }
};

} // namespace

// Repaints the whole image on the processor. Both curves share one set of scales taken from the
// larger peaks, so their heights can be compared.
void ShopDyno::drawChart() {
    const DynoResult* a = without();
    const DynoResult* b = with();
    if (!chart || !a || !b) return;
    const int W = 480, H = 270, left = 10, right = 10, top = 10, bottom = 10;
    chartImage_.width = W;
    chartImage_.height = H;
    chartImage_.rgba.assign(size_t(W) * size_t(H) * 4, 0);
    for (size_t i = 0; i < chartImage_.rgba.size(); i += 4) {
        chartImage_.rgba[i] = 18, chartImage_.rgba[i + 1] = 22, chartImage_.rgba[i + 2] = 30;
        chartImage_.rgba[i + 3] = 235;
    }
    Painter p{chartImage_};

    // Torque and power start from 1 because the scale steps are found with a logarithm, which has
    // no value for zero.
    float rpmMax = 1000.f, tMax = 1.f, pMax = 1.f;
    for (const DynoResult* r : {a, b})
        for (const glm::vec3& v : r->curve)
            rpmMax = std::max(rpmMax, v.x), tMax = std::max(tMax, v.y), pMax = std::max(pMax, v.z);
    // The axis ends on a whole thousand: a top reading of 5650 gives 6000, which puts 3500 rpm at
    // x = 10 + 0.5 × 460 = 240.
    const float rpm0 = 1000.f, rpm1 = std::ceil(rpmMax / 1000.f) * 1000.f;
    const DynoScales scales = dynoChartScales(tMax, pMax);
    const int divisions = scales.divisions;
    const float tTop = scales.torqueStep * float(divisions), pTop = scales.powerStep * float(divisions);
    // Image rows run top to bottom.
    auto X = [&](float rpm) { return float(left) + (rpm - rpm0) / (rpm1 - rpm0) * float(W - left - right); };
    // Larger values get smaller rows: half of the top value lands at 260 - 125 = 135.
    auto Y = [&](float v, float topValue) { return float(H - bottom) - v / topValue * float(H - top - bottom); };

    const glm::vec4 grid(1.f, 1.f, 1.f, 0.12f);
    // The extra 1 rpm is slack for the float comparison, so that the last line is drawn.
    for (float rpm = rpm0; rpm <= rpm1 + 1.f; rpm += 1000.f)
        p.line({X(rpm), float(top)}, {X(rpm), float(H - bottom)}, grid, 0.5f);
    // There is one line more than there are divisions. The torque scale places them, but they fit
    // the power scale as well, since both tops are divided into the same number of steps.
    for (int i = 0; i <= divisions; ++i) {
        const float y = Y(tTop * float(i) / float(divisions), tTop);
        p.line({float(left), y}, {float(W - right), y}, grid, 0.5f);
    }
    const glm::vec4 torqueColour(0.35f, 0.65f, 1.f, 1.f), powerColour(1.f, 0.35f, 0.25f, 1.f);
    auto curve = [&](const DynoResult& r, float width, float alpha) {
        // Starts at the second point, as each segment joins a point to the one before; fewer than
        // two points draw nothing.
        for (size_t i = 1; i < r.curve.size(); ++i) {
            const glm::vec3 &u = r.curve[i - 1], &v = r.curve[i];
            p.line({X(u.x), Y(u.y, tTop)}, {X(v.x), Y(v.y, tTop)}, glm::vec4(glm::vec3(torqueColour), alpha), width);
            p.line({X(u.x), Y(u.z, pTop)}, {X(v.x), Y(v.z, pTop)}, glm::vec4(glm::vec3(powerColour), alpha), width);
        }
    };
    // Drawn first, so that the bold curves lie over it where they cross.
    curve(*a, 1.2f, 0.55f); // without the part: thin and faint
    curve(*b, 2.2f, 1.f);   // with it: bold
    // The chart gets a pointer to a member image, which must live as long as the chart uses it.
    // The pointer is the same after every redraw, so the version number is what marks the pixels
    // as new.
    chart->pixels = &chartImage_;
    ++chart->pixelsVersion;
    chart->gameObject().setActive(true);
}

} // namespace garage

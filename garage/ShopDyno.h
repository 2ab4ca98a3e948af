// The shop's dyno panel: after a click fits or removes a part, it measures the car
// without and with that part on the same dyno as `t2 dyno` (an engine of its own, a
// few physics steps a frame, with a progress bar, so the screen never stalls), then
// shows the peak power and torque before and after and both curves on one chart.
// Measurements are kept per car and set of parts, so going back to a state already
// measured shows it at once.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/Image.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"
#include "garage/DynoSweep.h"

namespace engine {
class Engine;
}
namespace tuning {
class Upgradable;
}

namespace garage {

// Makes the engines the shop's dyno runs in: the game installed, no window, the given
// data folder. The game sets one up as an engine service (app/GameSetup.cpp).
struct DynoBenchMaker {
    std::function<std::unique_ptr<engine::Engine>(const std::filesystem::path& dataDir)> make;
};

class ShopDyno : public engine::Component {
public:
    engine::Ref<engine::RawImage> chart;      // the two curves, drawn here
    engine::Ref<engine::Text> labelTitle;     // which part is measured
    engine::Ref<engine::Text> labelFigures;   // peak power and torque before and after
    engine::Ref<engine::UiImage> progressBar; // a filled image: how far the measurement has got
    int stepsPerFrame = 60;                   // dyno physics steps run each frame

    ShopDyno();
    ~ShopDyno() override;

    // The panel of the scene, when it has one.
    static ShopDyno* inScene(engine::Engine& engine);

    // Measures the car as it now stands against the same car with the part's click undone:
    // `fitted` tells whether the click fitted the part (else it removed it).
    void Show(const std::string& part, bool fitted);

    void start() override;
    void update() override;
    void onDestroy() override;

    // The measurement under way or shown: done when both curves are there.
    bool measuring() const { return !queue_.empty(); }
    const DynoResult* without() const { return find(withoutKey_); }
    const DynoResult* with() const { return find(withKey_); }
    const engine::Image& chartImage() const { return chartImage_; }

    static void reflect(engine::Fields<ShopDyno>& f) {
        f("chart", &ShopDyno::chart)("labelTitle", &ShopDyno::labelTitle)("labelFigures", &ShopDyno::labelFigures)(
            "progressBar", &ShopDyno::progressBar)("stepsPerFrame", &ShopDyno::stepsPerFrame);
    }

private:
    struct Job {
        std::string key, car;
        std::vector<std::string> flags; // parts fitted on the car, as saved
    };
    struct Bench; // a running dyno: its engine, folder and sweep

    const DynoResult* find(const std::string& key) const;
    tuning::Upgradable* car() const;
    std::vector<std::string> fittedParts(const tuning::Upgradable& car) const;
    void startNext();
    void showProgress();
    void showResults();
    void drawChart();
    std::string lang() const;
    void setBar(float fraction);

    std::map<std::string, DynoResult> results_; // by car, its parts and the change measured
    std::vector<Job> queue_;
    std::unique_ptr<Bench> bench_;
    std::string part_, withoutKey_, withKey_;
    engine::Image chartImage_;
    std::filesystem::path scratch_;
    int runs_ = 0;
};

} // namespace garage

// Scene and template files as the loader reads them: the text is parsed with the
// depth guard, then built as a scene ({"objects": ...}) or a template ({"object": ...})
// against the shipped assets, whose templates a file may name. A malformed file must
// end in a DataError naming the place; anything else (a crash, another exception,
// undefined behaviour) is a finding.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/DataError.h"
#include "engine/data/ObjectLoader.h"

namespace {

enum class Gear { Reverse, Neutral, First };
std::vector<std::string_view> enumNames(Gear) { return {"Reverse", "Neutral", "First"}; }

struct Spring {
    float rate = 0.f;
    std::string name;
    static void reflect(engine::Fields<Spring>& f) { f("rate", &Spring::rate)("name", &Spring::name); }
};

// One component with a field of every kind the loader reads.
class Probe : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0.f;
    double precise = 0.0;
    std::string label;
    glm::vec3 offset{0.f};
    Gear gear = Gear::Neutral;
    std::vector<float> curve;
    std::vector<glm::vec2> points;
    Spring spring;
    std::vector<Spring> springs;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> probe;
    std::vector<engine::Ref<engine::GameObject>> targets;

    static void reflect(engine::Fields<Probe>& f) {
        f("flag", &Probe::flag)("count", &Probe::count)("ratio", &Probe::ratio)("precise", &Probe::precise);
        f("label", &Probe::label)("offset", &Probe::offset)("gear", &Probe::gear)("curve", &Probe::curve);
        f("points", &Probe::points)("spring", &Probe::spring)("springs", &Probe::springs);
        f("target", &Probe::target)("probe", &Probe::probe)("targets", &Probe::targets);
    }
};

struct Fixture {
    Fixture() {
        engine::setLogEchoLevel(engine::LogLevel::Error);
        char pattern[] = "/tmp/t2-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        data = pattern;
        engine::EngineConfig config;
        config.assetsDir = T2_ASSETS_DIR;
        config.dataDir = data;
        game = std::make_unique<engine::Engine>(config);
        game->registry().add<Probe>("Probe");
    }
    ~Fixture() {
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    std::filesystem::path data;
    std::unique_ptr<engine::Engine> game;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    try {
        const nlohmann::json doc = engine::Resources::parseJson(text, "fuzz.json");
        if (doc.is_object() && doc.contains("object")) engine::buildTemplateObject(*fixture.game, "fuzz.json", doc);
        else engine::buildSceneObjects(*fixture.game, "fuzz.json", doc);
    } catch (const engine::DataError&) {
        // A malformed file, reported as one.
    }
    return 0;
}

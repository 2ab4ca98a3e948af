// Every pair of parts on every shipped car: fitted in either order, and restored by a
// reload, it is one and the same car; removed again, it leaves the stock car. The cars
// are compared as whole data (every reflected field of every component), so a part
// that touches something it should not, or a field no test names, cannot slip by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "catalogue/T2.h"
#include "tests/tuning/CarSnapshot.h"
#include "tests/tuning/ShippedCar.h"
#include "tuning/Upgrade.h"

using nlohmann::json;

namespace {

class PartPairs : public ::testing::TestWithParam<std::string> {};

// Every part change saves the store at once, as in the garage; on a disk each save
// waits for its sync, which would stretch the pair runs to a minute a car. This
// program keeps its data folders on a RAM disk where there is one (unless TMPDIR says
// where), which takes them down to seconds.
const bool kDataOnRamDisk = [] {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) && ::setenv("TMPDIR", "/dev/shm", 0) == 0;
}();

bool names(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

TEST_P(PartPairs, EitherOrderAndAReloadGiveOneCarAndRemovalGivesTheStockCar) {
    t2test::ShippedCar car(GetParam());
    const json stock = car.snapshot();

    // The parts a player can fit: those the stock car does not already carry.
    std::vector<std::string> parts;
    for (const auto& child : car.car().gameObject().children())
        if (const tuning::Upgrade* r = child->getComponent<tuning::Upgrade>(); r && !r->installed)
            parts.push_back(child->name);
    ASSERT_GT(parts.size(), 10u);

    int failures = 0;
    auto expectCar = [&](const json& want, const std::string& what) {
        const auto diffs = t2test::snapshotDifferences(want, car.snapshot());
        if (diffs.empty()) return;
        std::string shown;
        for (size_t i = 0; i < std::min<size_t>(diffs.size(), 6); ++i) shown += "\n  " + diffs[i];
        ADD_FAILURE() << GetParam() << ", " << what << ": " << diffs.size() << " differences" << shown;
        ++failures;
    };

    for (size_t i = 0; i < parts.size() && failures < 8; ++i) {
        for (size_t j = i + 1; j < parts.size() && failures < 8; ++j) {
            const std::string &a = parts[i], &b = parts[j];
            const tuning::Upgrade& ra = *car.part(a).getComponent<tuning::Upgrade>();
            const tuning::Upgrade& rb = *car.part(b).getComponent<tuning::Upgrade>();
            // One replaces the other here, so the order decides by design.
            if (ra.kind == rb.kind || names(ra.deleteList, b) || names(rb.deleteList, a)) continue;
            const std::string pair = a + " + " + b;

            car.fit(a);
            car.fit(b);
            const json both = car.snapshot();
            car.remove(b);
            car.remove(a);
            expectCar(stock, pair + " removed");

            car.fit(b);
            car.fit(a);
            expectCar(both, b + " then " + a);

            car.reload();
            expectCar(both, pair + " reloaded");
            car.remove(a);
            car.remove(b);
            expectCar(stock, pair + " reloaded and removed");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, PartPairs,
                         ::testing::ValuesIn(catalogue::T2::CarNames().begin(), catalogue::T2::CarNames().end()));

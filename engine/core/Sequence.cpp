#include "engine/core/Sequence.h"

namespace engine {

bool Sequence::step() {
    if (done()) return false;
    auto& p = h_.promise();
    if (p.resumeWhen && !p.resumeWhen()) return true;
    h_.resume();
    if (p.error) {
        auto e = std::exchange(p.error, nullptr);
        std::rethrow_exception(e);
    }
    return !h_.done();
}

} // namespace engine

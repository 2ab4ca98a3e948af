// Sizes its object's rect to what it holds: the layout group on the same object (its
// children at their sizes) or else the text on it. While enabled it fits when it
// becomes enabled, on every forced layout pass of its canvas and in the canvas's layout
// each frame; a disabled fitter leaves the size as last fitted, so enabling it and
// disabling it again fits exactly once.
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::PreferredSize;
    FitMode verticalFit = FitMode::PreferredSize;

    // Sets the rect's size to the preferred size along each fitted axis.
    void fit();
    // The same without counting (the canvas's per-frame layout); false with nothing to fit to.
    bool apply();
    // Fits done by fit() so far, whether or not the size changed.
    int fitCount() const { return fitCount_; }

    void onEnable() override { fit(); }

    static void reflect(Fields<ContentSizeFitter>& f) {
        f("horizontalFit", &ContentSizeFitter::horizontalFit)("verticalFit", &ContentSizeFitter::verticalFit);
    }

private:
    int fitCount_ = 0;
};

inline std::vector<std::string_view> enumNames(ContentSizeFitter::FitMode) {
    return {"Unconstrained", "PreferredSize"};
}

} // namespace engine

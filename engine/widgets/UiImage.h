// A picture on a canvas (registered as "Image"): a sprite by resource name tinted by
// its colour, or plain colour without one. It can keep the sprite's aspect ratio inside
// its rect; a sliced image keeps its border (corners and edges, in sprite pixels drawn
// one canvas unit each) and stretches only its middle (panels, buttons); a filled image
// shows only a part of itself (gauges, cool-downs).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "engine/render/Image.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class UiImage : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite; // PNG resource path ("GUI/pedal"); empty draws plain colour
    bool preserveAspect = false;
    Type type = Type::Simple; // "imageType" in scene files ("type" names the component there)
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    // Radial360 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.f; // 0..1 of the image shown when Filled
    bool fillClockwise = true;
    glm::vec4 border{0.f}; // Sliced: left, bottom, right, top, sprite pixels

    UiImage() { color = glm::vec4(1.f); }

    // Pixel size of the sprite's picture, read from its file once per sprite name;
    // zero when there is no sprite or it cannot be read.
    glm::vec2 spriteSize();
    // Local rectangle the sprite covers: the whole rect, or with preserveAspect the
    // sprite fitted inside it, the spare room shared out by the pivot.
    UiRect drawnRect();

    static void reflect(Fields<UiImage>& f) {
        f("sprite", &UiImage::sprite)("preserveAspect", &UiImage::preserveAspect)("imageType", &UiImage::type)(
            "fillMethod", &UiImage::fillMethod)("fillOrigin", &UiImage::fillOrigin)("fillAmount", &UiImage::fillAmount)(
            "fillClockwise", &UiImage::fillClockwise)("border", &UiImage::border);
        reflectGraphic(f);
    }

private:
    std::string sizeOf_; // sprite name spriteSize_ was read for
    glm::vec2 spriteSize_{0.f};
    bool sizeRead_ = false;
};

inline std::vector<std::string_view> enumNames(UiImage::Type) { return {"Simple", "Sliced", "Filled"}; }
inline std::vector<std::string_view> enumNames(UiImage::FillMethod) { return {"Horizontal", "Vertical", "Radial360"}; }

// A texture shown as it is: a PNG resource by name, or pixels that code keeps in memory
// (a picture made at run time); uvRect picks the part of it shown.
class RawImage : public Graphic {
public:
    std::string texture;                  // PNG resource path; empty with no pixels: plain colour
    glm::vec4 uvRect{0.f, 0.f, 1.f, 1.f}; // x, y, width, height in texture coordinates
    const Image* pixels = nullptr;        // set by code; owned by the caller, outlives the widget's use
    uint64_t pixelsVersion = 0;           // bump after changing the pixels

    RawImage() { color = glm::vec4(1.f); }

    static void reflect(Fields<RawImage>& f) {
        f("texture", &RawImage::texture)("uvRect", &RawImage::uvRect);
        reflectGraphic(f);
    }
};

} // namespace engine

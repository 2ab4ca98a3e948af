// Rows and columns: a layout group places its active children one after another along
// its axis (left to right, or top to bottom) inside its rect less the padding, with
// spacing between them. With childControl it sets their sizes to their preferred sizes
// (a LayoutElement's, a text's, a sprite's, a nested group's); with childForceExpand
// they share out the spare room along the axis and fill the rect across it. Whatever
// room is left over places the children by childAlignment.
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/text/TextLayout.h"

namespace engine {

class GameObject;
class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void reflect(Fields<Padding>& f) {
        f("left", &Padding::left)("right", &Padding::right)("top", &Padding::top)("bottom", &Padding::bottom);
    }
};

// Overrides what a child asks of the layout group it is in. Negative values: not set.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false; // the group leaves this child where it is
    float preferredWidth = -1.f, preferredHeight = -1.f;
    float flexibleWidth = -1.f, flexibleHeight = -1.f; // share of spare room, relative to siblings

    static void reflect(Fields<LayoutElement>& f) {
        f("ignoreLayout", &LayoutElement::ignoreLayout)("preferredWidth", &LayoutElement::preferredWidth)(
            "preferredHeight", &LayoutElement::preferredHeight)("flexibleWidth", &LayoutElement::flexibleWidth)(
            "flexibleHeight", &LayoutElement::flexibleHeight);
    }
};

class LayoutGroup : public Component {
public:
    Padding padding;
    float spacing = 0.f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    // Along which axis the children follow one another: 0 horizontal, 1 vertical.
    virtual int axis() const = 0;
    // Places and sizes the children now.
    void arrange();
    // The size that holds every child at its preferred (or, when not controlled, its
    // current) size, with padding and spacing.
    glm::vec2 preferredSize() const;
    // The children it lays out, in order.
    std::vector<RectTransform*> layoutChildren() const;

    // What a child asks for: a LayoutElement's, a group's, a text's or an image's sprite size.
    static glm::vec2 preferredSizeOf(const GameObject& o);
    static glm::vec2 flexibleOf(const GameObject& o);

protected:
    template <class T>
    static void reflectGroup(Fields<T>& f) {
        f("padding", &LayoutGroup::padding)("spacing", &LayoutGroup::spacing)(
            "childAlignment", &LayoutGroup::childAlignment)("childControlWidth", &LayoutGroup::childControlWidth)(
            "childControlHeight", &LayoutGroup::childControlHeight)(
            "childForceExpandWidth", &LayoutGroup::childForceExpandWidth)("childForceExpandHeight",
                                                                          &LayoutGroup::childForceExpandHeight);
    }

private:
    bool controls(int a) const { return a == 0 ? childControlWidth : childControlHeight; }
    bool expands(int a) const { return a == 0 ? childForceExpandWidth : childForceExpandHeight; }
    float childSizeAlong(RectTransform& child, int a) const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    int axis() const override { return 0; }
    static void reflect(Fields<HorizontalLayoutGroup>& f) { reflectGroup(f); }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    int axis() const override { return 1; }
    static void reflect(Fields<VerticalLayoutGroup>& f) { reflectGroup(f); }
};

} // namespace engine

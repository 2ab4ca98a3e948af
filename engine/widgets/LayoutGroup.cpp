/*
 * Lays out a row or a column with the same code, indexing x and y by the main axis and the cross
 * axis. preferredSize() measures from the children up, recursing through nested groups, while
 * arrange() works down from the group's current rect: it measures the children, shares out spare
 * length, then writes their anchors, sizeDelta and anchoredPosition. Both take their children from
 * layoutChildren(), so they agree on which ones count.
 */
#include "engine/widgets/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"

namespace engine {

// Inactive children, those without a RectTransform and those told to ignore layout take up no room
// and no spacing; the rest keep sibling order.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        RectTransform* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        if (const LayoutElement* e = child->getComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

// The first enabled source wins: group, then text, then image. An enabled LayoutElement then
// replaces width and height separately, and 0 counts as set.
glm::vec2 LayoutGroup::preferredSizeOf(const GameObject& o) {
    glm::vec2 size(0.f);
    if (const LayoutGroup* g = o.getComponent<LayoutGroup>(); g && g->enabled()) size = g->preferredSize();
    else if (const Text* t = o.getComponent<Text>(); t && t->enabled()) size = t->preferredSize();
    else if (UiImage* i = o.getComponent<UiImage>(); i && i->enabled()) size = i->spriteSize();
    if (const LayoutElement* e = o.getComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
    }
    return size;
}

// Unset (negative) shares become 0, so they cannot reduce the total that arrange() divides by.
glm::vec2 LayoutGroup::flexibleOf(const GameObject& o) {
    glm::vec2 flex(0.f);
    if (const LayoutElement* e = o.getComponent<LayoutElement>(); e && e->enabled())
        flex = glm::max(glm::vec2(e->flexibleWidth, e->flexibleHeight), glm::vec2(0.f));
    return flex;
}

float LayoutGroup::childSizeAlong(RectTransform& child, int a) const {
    return controls(a) ? preferredSizeOf(child.gameObject())[a] : child.rect().size()[a];
}

glm::vec2 LayoutGroup::preferredSize() const {
    const int main = axis(), cross = 1 - main;
    const std::vector<RectTransform*> children = layoutChildren();
    glm::vec2 size(0.f);
    for (RectTransform* c : children) {
        size[main] += childSizeAlong(*c, main);
        size[cross] = std::max(size[cross], childSizeAlong(*c, cross));
    }
    if (!children.empty()) size[main] += spacing * float(children.size() - 1);
    return size + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void LayoutGroup::arrange() {
    const std::vector<RectTransform*> children = layoutChildren();
    if (children.empty()) return;
    const RectTransform& self = RectTransform::of(gameObject());
    const glm::vec2 inner = self.rect().size() - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    const int main = axis(), cross = 1 - main;
    const int a = int(childAlignment);
    // For example, value 5 gives 5 % 3 = 2 and 5 / 3 = 1, so align is (1, 0.5).
    const glm::vec2 align(float(a % 3) * 0.5f, float(a / 3) * 0.5f); // x: 0 left..1 right; y: 0 top..1 bottom

    std::vector<glm::vec2> sizes(children.size());
    std::vector<float> flex(children.size());
    float used = spacing * float(children.size() - 1), totalFlex = 0.f;
    for (size_t i = 0; i < children.size(); ++i) {
        sizes[i] = {childSizeAlong(*children[i], 0), childSizeAlong(*children[i], 1)};
        flex[i] = controls(main) ? flexibleOf(children[i]->gameObject())[main] : 0.f; // only sized children grow
        if (expands(main)) flex[i] = std::max(flex[i], 1.f);
        used += sizes[i][main];
        totalFlex += flex[i];
    }
    const float spare = inner[main] - used;
    // Spare room along the axis: grown into by controlled children, or kept as room
    // around uncontrolled ones that force-expand; else left to the alignment.
    std::vector<float> slot(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        // With inner 300, spacing 10 and children of 100 and 60, used is 170 and spare 130; equal
        // shares add 65 each, making slots of 165 and 125. When the children overflow, spare is
        // negative and they keep their sizes.
        const float extra = spare > 0 && totalFlex > 0 ? spare * flex[i] / totalFlex : 0.f;
        slot[i] = sizes[i][main] + extra;
        if (controls(main)) sizes[i][main] = slot[i];
    }
    float pen = 0.f;
    if (spare > 0 && totalFlex <= 0) pen = spare * align[main];

    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& c = *children[i];
        if (controls(cross) && expands(cross)) sizes[i][cross] = inner[cross];
        // Offset of the child's box from the inner box's top-left corner, x right, y down.
        glm::vec2 at(0.f);
        // An uncontrolled child keeps its size and is aligned within its slot; a controlled one
        // fills the slot, so its offset is 0.
        at[main] = pen + (slot[i] - sizes[i][main]) * align[main];
        at[cross] = (inner[cross] - sizes[i][cross]) * align[cross];
        pen += slot[i] + spacing;

        // With both anchors on the parent's top-left corner the anchored span is zero, so
        // sizeDelta is the whole size.
        c.anchorMin = c.anchorMax = glm::vec2(0.f, 1.f);
        c.sizeDelta = sizes[i];
        const glm::vec2 topLeft(padding.left + at.x, -(padding.top + at.y));
        // Goes from the top-left corner to the pivot: a 100 by 40 child with its corner at (10,
        // -10) and a centred pivot gets (60, -30).
        c.anchoredPosition = {topLeft.x + c.pivot.x * sizes[i].x, topLeft.y - (1.f - c.pivot.y) * sizes[i].y};
    }
}

} // namespace engine

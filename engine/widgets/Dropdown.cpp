/*
 * Keeps the selected index and its caption in step, and builds the opened list as a separate
 * object tree each time it is shown. That tree has its own canvas, a full-screen blocker and a
 * panel with one row per option; DropdownItem components on the blocker and rows send taps back to
 * hide() or pick(). The list_ reference is the only record of being open, so closing destroys the
 * tree and clears it.
 */
#include "engine/widgets/Dropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiImage.h"

namespace engine {

namespace {

// A tap on the opened list's parts.
struct DropdownItem : Component {
    Ref<Dropdown> owner;
    int index = -1; // -1: the blocker around the list, which closes it
    void onPointerClick(const PointerEvent&) override {
        // The owner is looked up at each tap, and a tap does nothing once it is gone.
        if (Dropdown* d = owner.get()) index < 0 ? d->hide() : d->pick(index);
    }
};

} // namespace

void Dropdown::setValue(int index) {
    // Without options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    value = options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    Text* caption = captionText.get();
    if (!caption) return;
    // Both value and options are public and can be changed separately, so the index is checked
    // before use.
    const bool inRange = value >= 0 && size_t(value) < options.size();
    caption->text = inRange ? options[size_t(value)].text : std::string();
}

void Dropdown::clearOptions() {
    options.clear();
    value = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t});
    refreshShownValue();
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (!interactable) return;
    select();
    isExpanded() ? hide() : show();
}

void Dropdown::pick(int index) {
    const int before = value;
    setValue(index);
    // The list is closed before the event runs, so listeners find the drop-down closed and may
    // open it again. Comparing after setValue means an index clamped back to the old value raises
    // no event.
    hide();
    if (value != before) onValueChanged.invoke(*this, value);
}

void Dropdown::hide() {
    if (GameObject* list = list_.get()) engine().destroy(list);
    // Cleared at once, so isExpanded() is false from here on.
    list_.reset();
}

void Dropdown::show() {
    if (isExpanded() || options.empty()) return;
    RectTransform* own = gameObject().getComponent<RectTransform>();
    Canvas* canvas = Canvas::of(gameObject());
    if (!own || !canvas) return;
    Canvas* root = canvas->rootCanvas();

    // A canvas of its own over everything, scaled as the drop-down's.
    GameObject& list = engine().createObject(gameObject().name + " List");
    auto& listCanvas = list.addComponent<Canvas>();
    listCanvas.sortingOrder = root->sortingOrder + 1000;
    listCanvas.scaleMode = root->scaleMode;
    listCanvas.constantScale = root->constantScale;
    listCanvas.referenceResolution = root->referenceResolution;
    listCanvas.matchWidthOrHeight = root->matchWidthOrHeight;
    RectTransform::of(list).sync();

    auto fullScreen = [](RectTransform& rt) {
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
    };
    GameObject& blocker = list.createChild("Blocker");
    fullScreen(blocker.addComponent<RectTransform>());
    blocker.addComponent<UiImage>().color = glm::vec4(0.f); // takes taps, draws nothing
    auto& closer = blocker.addComponent<DropdownItem>();
    // Its index stays at -1, which makes a tap close the list.
    closer.owner = this;

    // The rows, one under another, from the drop-down's lower edge down.
    const UiRect box = own->rect();
    const float rowHeight = itemHeight > 0 ? itemHeight : box.height;
    const std::array<glm::vec3, 4> corners = own->worldCorners(); // lower left first
    // Converts the drop-down's own lengths to units of the list's canvas. A box 100 wide at world
    // scale 3, with a canvas factor of 2, becomes 150 units, which again covers 300 pixels.
    const glm::vec3 scale =
        gameObject().lossyScale() / glm::vec3(listCanvas.scaleFactor(), listCanvas.scaleFactor(), 1.f);
    GameObject& panel = list.createChild("Items");
    auto& panelRect = panel.addComponent<RectTransform>();
    panelRect.anchorMin = panelRect.anchorMax = {0, 0};
    // With the pivot at its upper left, placed on the drop-down's lower left corner, the panel
    // extends downwards as rows are added.
    panelRect.pivot = {0, 1};
    panelRect.sizeDelta = {box.width * scale.x, rowHeight * scale.y * float(options.size())};
    panelRect.setWorldPosition(corners[0]);
    panel.addComponent<UiImage>().color = listColor;

    for (size_t i = 0; i < options.size(); ++i) {
        GameObject& item = panel.createChild("Item " + std::to_string(i));
        auto& rt = item.addComponent<RectTransform>();
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1.f};
        rt.sizeDelta = {0, rowHeight * scale.y};
        // Rows hang from the panel's top edge: at a scaled height of 30 they start at 0, -30, -60.
        rt.anchoredPosition = {0, -rowHeight * scale.y * float(i)};
        item.addComponent<UiImage>().color = int(i) == value ? selectedItemColor : glm::vec4(0.f);
        auto& tap = item.addComponent<DropdownItem>();
        tap.owner = this;
        tap.index = int(i);

        GameObject& label = item.createChild("Label");
        auto& lr = label.addComponent<RectTransform>();
        lr.anchorMin = {0, 0};
        lr.anchorMax = {1, 1};
        lr.sizeDelta = {-10 * scale.x, 0}; // a little room at the sides
        auto& text = label.addComponent<Text>();
        text.text = options[i].text;
        text.color = itemTextColor;
        text.alignment = TextAnchor::MiddleLeft;
        // Touches must pass through the label to the row, which holds the tap handler.
        text.raycastTarget = false;
        if (const Text* caption = captionText.get()) {
            text.font = caption->font;
            text.fontSize = caption->fontSize;
        }
    }
    list_ = &list;
}

} // namespace engine

#include "engine/widgets/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::setValue(int index) {
    value = options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    Text* caption = captionText.get();
    if (!caption) return;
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

} // namespace engine

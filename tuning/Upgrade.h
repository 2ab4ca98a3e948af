// The record on every part object of a car: its exclusion kind, the parts it needs,
// removes and drags along, and whether its effects are applied now.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace tuning {

class Upgrade : public engine::Component {
public:
    std::string kind;                     // installing removes every other installed part of this kind
    std::string cap_rus, cap_eng;         // car-specific captions, used when custom_caption is set
    bool installed = false;               // effects applied to the car now
    std::vector<std::string> requireList; // sibling parts that must be installed first
    std::vector<std::string> deleteList;  // sibling parts removed when this one is installed
    std::vector<std::string> linkedParts; // sibling parts removed together with this one
    bool custom_caption = false;          // the caption comes from cap_rus and cap_eng, not the catalogue
    bool set_from_stock = false;          // fitted from the factory: installed on every load

    static void reflect(engine::Fields<Upgrade>& f) {
        f("kind", &Upgrade::kind)("cap_rus", &Upgrade::cap_rus)("cap_eng", &Upgrade::cap_eng)(
            "installed", &Upgrade::installed)("requireList", &Upgrade::requireList)("deleteList", &Upgrade::deleteList)(
            "linkedParts", &Upgrade::linkedParts)("custom_caption", &Upgrade::custom_caption)("set_from_stock",
                                                                                              &Upgrade::set_from_stock);
    }
};

} // namespace tuning

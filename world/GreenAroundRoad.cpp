/*
 * Polls three switches each frame and answers them by building or clearing scene objects.
 * TreesCreated holds the Trees state last acted on, so each flip of Trees runs one build or one
 * clear. start() has to find "AllTrees" first, as both the sector build and the clearing do
 * nothing without it.
 */
#include "world/GreenAroundRoad.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace world {

void GreenAroundRoad::start() {
    tr = &gameObject();
    root = gameObject().child("AllTrees");
    e1 = gameObject().child("E1");
    e2 = gameObject().child("E2");
}

void GreenAroundRoad::update() {
    if (Trees != TreesCreated) {
        TreesCreated = Trees;
        if (Trees) CreateTrees();
        else DeleteTrees();
    }
    // Trees and TreesCreated keep their values here, so cleared sectors return only after Trees
    // goes off and on again.
    if (BrutalDeleteAllVegetables) {
        BrutalDeleteAllVegetables = false;
        DeleteTrees();
    }
    if (DeleteAllButSectors) {
        DeleteAllButSectors = false;
        DeleteAllObjectsButSectors();
    }
}

void GreenAroundRoad::CreateTrees() {
    // Must be read before CreateSectors(), which puts it in front of each container's name.
    scene_name = engine().sceneName();
    CreateSectors();
    CreateASide(e1.get());
    CreateASide(e2.get());
}

void GreenAroundRoad::CreateSectors() {
    if (!root) return;
    // The division drops the remainder: 1000 / 100 gives _Sector0 to _Sector9, and a length of
    // 1050 gives the same ten.
    for (int i = 0; i < sectorCount(); ++i) root->createChild(scene_name + "_Sector" + std::to_string(i));
}

void GreenAroundRoad::CreateASide(engine::GameObject*) {
    const int sectors = sectorCount();
    engine::log("CreateTrees. treesPerNav = " + std::to_string(sectors > 0 ? MaxTreeCount / sectors : 0));
}

void GreenAroundRoad::DeleteTrees() { ClearChilds(root.get()); }

void GreenAroundRoad::DeleteAllObjectsButSectors() {
    static const char* kKept[] = {"sector", "under", "e1", "e2", "alltrees"};
    engine::GameObject& self = gameObject();
    // Visits the last child down to index 1 and leaves child 0 alone; with 4 children it looks at
    // 3, 2 and 1.
    for (size_t i = self.childCount(); i-- > 1;) {
        engine::GameObject* c = self.child(i);
        std::string name = c->name;
        // Taken as unsigned char because std::tolower is undefined for negative char values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        const bool kept = std::any_of(std::begin(kKept), std::end(kKept),
                                      [&](const char* k) { return name.find(k) != std::string::npos; });
        if (!kept) engine().destroy(c);
    }
}

void GreenAroundRoad::ClearChilds(engine::GameObject* parent) {
    if (!parent) return;
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once.
    for (size_t i = parent->childCount(); i-- > 0;) engine().destroy(parent->child(i));
}

} // namespace world

// The vegetation layout of a road scene: the sector containers under the child
// "AllTrees", beside the road edges "E1" and "E2". Turning `Trees` on builds them,
// turning it off clears "AllTrees"; two one-shot switches clear on request.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace world {

class GreenAroundRoad : public engine::Component {
public:
    bool Trees = false;
    bool TreesCreated = false;
    bool BrutalDeleteAllVegetables = false;
    bool DeleteAllButSectors = false;
    int MaxTreeCount = 100; // plants per road edge, shared out over the sectors
    int road_length = 1000; // metres
    int sector_length = 100;
    engine::Ref<engine::GameObject> root, e1, e2, tr;
    std::string scene_name;

    void start() override;
    void update() override;

    void CreateTrees();
    void CreateSectors();
    void CreateASide(engine::GameObject* side);
    void DeleteTrees(); // clears "AllTrees"
    void DeleteAllObjectsButSectors();
    void ClearChilds(engine::GameObject* parent);

    int sectorCount() const { return sector_length > 0 && road_length > 0 ? road_length / sector_length : 0; }

    static void reflect(engine::Fields<GreenAroundRoad>& f) {
        f("Trees", &GreenAroundRoad::Trees)("TreesCreated", &GreenAroundRoad::TreesCreated)(
            "BrutalDeleteAllVegetables",
            &GreenAroundRoad::BrutalDeleteAllVegetables)("DeleteAllButSectors", &GreenAroundRoad::DeleteAllButSectors)(
            "MaxTreeCount", &GreenAroundRoad::MaxTreeCount)("road_length", &GreenAroundRoad::road_length)(
            "sector_length", &GreenAroundRoad::sector_length);
    }
};

} // namespace world

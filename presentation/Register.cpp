#include "presentation/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "presentation/CameraShake.h"
#include "presentation/CarCameras.h"
#include "presentation/CarShadow.h"
#include "presentation/CopyText.h"
#include "presentation/DashBoard.h"
#include "presentation/GCam.h"
#include "presentation/HeadLamps.h"
#include "presentation/InCarEffect.h"
#include "presentation/KorDashboard.h"

namespace presentation {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<CarCameras>("CarCameras");
    registry.add<GCam>("GCam");
    registry.add<CameraShake>("CameraShake");
    registry.add<InCarEffect>("InCarEffect");
    registry.add<CarShadow>("CarShadow");
    registry.add<DashBoard>("DashBoard");
    registry.add<CopyText>("CopyText");
    registry.add<KorDashboard>("KorDashboard");
    registry.add<HeadLamps>("HeadLamps");
}

} // namespace presentation

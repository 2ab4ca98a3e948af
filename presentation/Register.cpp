/*
 * Enters the presentation component types in the engine's registry, each under a string equal to
 * its class name. The strings stand apart from the C++ names, so renaming a class leaves its
 * registered name unchanged until the string is edited as well.
 */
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
#include "presentation/Mirror.h"
#include "presentation/MotionBlurEdge.h"
#include "presentation/RenderQuality.h"

namespace presentation {

// Each type needs its full definition here, hence the includes above. Types with an empty
// reflect(), such as LRMirror and TestScript, are entered in the same way as those with fields.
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
    registry.add<KorFPS>("KorFPS");
    registry.add<EffectController>("EffectController");
    registry.add<KorTransparentRadius>("KorTransparentRadius");
    registry.add<KorSpecialMaterial>("KorSpecialMaterial");
    registry.add<GerstnerDisplace>("GerstnerDisplace");
    registry.add<TestScript>("TestScript");
    registry.add<MotionBlurEdge>("MotionBlurEdge");
    registry.add<MirrorReflection>("MirrorReflection");
    registry.add<CustomMirror>("CustomMirror");
    registry.add<LRMirror>("LRMirror");
}

} // namespace presentation

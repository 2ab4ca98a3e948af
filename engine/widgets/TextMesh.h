// World-space text is drawn by the renderer, below the widgets, so it lives with the text
// code; this name stays for the game code that includes it.
#pragma once
#include "engine/text/TextMesh.h"

// The picture type lives with the other data the engine loads; this name stays for the
// renderer's files and the game code that include it.
#pragma once
#include "engine/data/Image.h"

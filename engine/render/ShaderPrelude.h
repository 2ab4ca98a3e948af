// The first lines of every shader: the GLSL version and precision for the API the
// context runs, so one shader body compiles as "#version 330 core" on desktop GL and
// as "#version 300 es" on GLES. Bodies use in/out, texture() and their own outputs.
#pragma once
#include <string>
#include <string_view>

#include "engine/render/GpuContext.h"

namespace engine {

enum class ShaderStage { Vertex, Fragment };

std::string shaderPrelude(GpuApi api, ShaderStage stage);
// The prelude followed by body.
std::string withPrelude(GpuApi api, ShaderStage stage, std::string_view body);

} // namespace engine

#include "engine/render/ShaderPrelude.h"

namespace engine {

std::string shaderPrelude(GpuApi api, ShaderStage stage) {
    std::string s;
    if (api == GpuApi::GLES) {
        s = "#version 300 es\n#define T2_GLES 1\n";
        // GLES fragment shaders have no default float precision.
        s += stage == ShaderStage::Fragment ? "precision highp float;\nprecision mediump sampler2D;\n"
                                            : "precision highp float;\n";
    } else {
        s = "#version 330 core\n#define T2_GLES 0\n";
    }
    s += stage == ShaderStage::Vertex ? "#define T2_VERTEX 1\n" : "#define T2_FRAGMENT 1\n";
    return s;
}

std::string withPrelude(GpuApi api, ShaderStage stage, std::string_view body) {
    return shaderPrelude(api, stage) + "#line 1\n" + std::string(body);
}

} // namespace engine

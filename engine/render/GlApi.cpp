#include "engine/render/GlApi.h"

#include <string>

namespace engine {

GlApi gl;

const char* loadGl(GlProcLookup lookup) {
    GlApi table;
    static std::string missing;
#define T2_GL_LOAD(type, name)                                                                                         \
    table.name = reinterpret_cast<type>(lookup("gl" #name));                                                           \
    if (!table.name) {                                                                                                 \
        missing = "gl" #name;                                                                                          \
        return missing.c_str();                                                                                        \
    }
    T2_GL_FUNCTIONS(T2_GL_LOAD)
#undef T2_GL_LOAD
    gl = table;
    return nullptr;
}

} // namespace engine

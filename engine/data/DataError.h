// A scene, template or resource file that is missing or malformed. The message names
// the file and the place inside it: "assets/scenes/x.json: objects[0].components[1]: ...".
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

class DataError : public std::runtime_error {
public:
    DataError(const std::string& file, const std::string& where, const std::string& what)
        : std::runtime_error(file + (where.empty() ? "" : ": " + where) + ": " + what) {}
};

// Raised by field readers; the loader adds the file and the place.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine

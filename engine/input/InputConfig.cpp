// Reading the bindings of input.json.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSources.h"

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char may hold for bytes above 127.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Matches without regard to case. SDL numbers mouse buttons from 1, so 0 is free to mean an
// unknown name.
int mouseButtonFromName(std::string_view name) {
    const std::string n = lower(name);
    if (n == "left") return SDL_BUTTON_LEFT;
    if (n == "middle") return SDL_BUTTON_MIDDLE;
    if (n == "right") return SDL_BUTTON_RIGHT;
    if (n == "x1") return SDL_BUTTON_X1;
    if (n == "x2") return SDL_BUTTON_X2;
    return 0;
}

void complain(std::string_view origin, const std::string& control, const std::string& what) {
    logError(std::string(origin) + ": control '" + control + "': " + what);
}

} // namespace

int scancodeFromName(std::string_view name) {
    if (name.empty()) return SDL_SCANCODE_UNKNOWN;
    // The copy supplies the terminating null that SDL's C string needs and a string_view does not
    // promise.
    return SDL_GetScancodeFromName(std::string(name).c_str());
}

// Fails only when the entry is not an object. Everything else that is wrong is logged and passed
// over, so one misspelled key costs that binding and not the control. The button and axis lists
// are appended to, so the caller must pass a fresh Control.
bool Input::parseControl(const std::string& name, const nlohmann::json& j, std::string_view origin, Control& c) {
    if (!j.is_object()) {
        complain(origin, name, "expected an object");
        return false;
    }
    static const std::set<std::string, std::less<>> known = {"keys",           "negativeKeys",
                                                             "mouseButtons",   "negativeMouseButtons",
                                                             "gamepadButtons", "negativeGamepadButtons",
                                                             "axes",           "sensitivity",
                                                             "gravity",        "snap",
                                                             "invert",         "deadZone"};
    // A misspelled field would otherwise go unnoticed, since a missing field just takes its
    // default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.contains(it.key())) complain(origin, name, "unknown field '" + it.key() + "' (ignored)");

    // A lone string counts as a list of one: "keys": "Space" reads the same as "keys": ["Space"].
    // An absent field gives an empty list without a message.
    auto names = [&](const char* field) {
        std::vector<std::string> out;
        auto it = j.find(field);
        if (it == j.end()) return out;
        if (it->is_string()) {
            out.push_back(it->get<std::string>());
        } else if (it->is_array()) {
            for (const auto& v : *it) {
                if (v.is_string()) out.push_back(v.get<std::string>());
                else complain(origin, name, std::string(field) + ": expected names, found " + v.dump());
            }
        } else {
            complain(origin, name, std::string(field) + ": expected a list of names");
        }
        return out;
    };
    // Turns the names in one field into source ids. The three lookups report an unknown name
    // differently (scancode 0, button 0, -1), so each is brought to -1 first; 0 cannot serve for
    // all, because it is a valid gamepad button code.
    auto addButtons = [&](const char* field, InputDevice device, std::vector<uint32_t>& into) {
        for (const auto& n : names(field)) {
            int code = -1;
            const char* what = "";
            switch (device) {
            case InputDevice::Key:
                code = scancodeFromName(n);
                if (code == SDL_SCANCODE_UNKNOWN) code = -1;
                what = "key name";
                break;
            case InputDevice::Mouse:
                code = mouseButtonFromName(n);
                if (code == 0) code = -1;
                what = "mouse button (left, middle, right, x1, x2)";
                break;
            case InputDevice::Pad:
                code = SDL_GameControllerGetButtonFromString(n.c_str()); // -1 when unknown
                what = "gamepad button";
                break;
            default: break;
            }
            if (code < 0) {
                complain(origin, name,
                         "unknown " + std::string(what) + " '" + n + "' in " + field + " (binding skipped)");
                continue;
            }
            // The id carries the device in its top byte and the code in the lower 24 bits: the
            // left mouse button, code 1, becomes 0x02000001, while a key with code 1 would be
            // 0x01000001. Keys, mouse and gamepad buttons can therefore share one list without
            // clashing.
            into.push_back(sourceId(device, code));
        }
    };
    // Takes the object to search as a parameter because it reads both the control's own fields and
    // those of its axis entries. An absent field is silent; a wrong type is logged, and both give
    // the default.
    auto number = [&](const nlohmann::json& obj, const char* field, float def) {
        auto it = obj.find(field);
        if (it == obj.end()) return def;
        if (!it->is_number()) {
            complain(origin, name, std::string(field) + ": expected a number");
            return def;
        }
        return it->get<float>();
    };
    auto flag = [&](const nlohmann::json& obj, const char* field, bool def) {
        auto it = obj.find(field);
        if (it == obj.end()) return def;
        if (!it->is_boolean()) {
            complain(origin, name, std::string(field) + ": expected true or false");
            return def;
        }
        return it->get<bool>();
    };

    addButtons("keys", InputDevice::Key, c.positive);
    addButtons("negativeKeys", InputDevice::Key, c.negative);
    addButtons("mouseButtons", InputDevice::Mouse, c.positive);
    addButtons("negativeMouseButtons", InputDevice::Mouse, c.negative);
    addButtons("gamepadButtons", InputDevice::Pad, c.positive);
    addButtons("negativeGamepadButtons", InputDevice::Pad, c.negative);
    c.sensitivity = number(j, "sensitivity", 3.f);
    c.gravity = number(j, "gravity", 3.f);
    c.snap = flag(j, "snap", true);
    c.invert = flag(j, "invert", false);
    // The upper limit of 0.99 leaves some travel outside the dead zone to be rescaled. The value
    // is not kept in the control itself; it only serves as the default for the axis entries below.
    const float deadZone = std::clamp(number(j, "deadZone", 0.f), 0.f, 0.99f);

    if (auto axes = j.find("axes"); axes != j.end()) {
        if (!axes->is_array()) {
            complain(origin, name, "axes: expected a list");
        } else {
            for (const auto& a : *axes) {
                if (!a.is_object()) {
                    complain(origin, name, "axes: expected objects, found " + a.dump());
                    continue;
                }
                Analog an;
                // An entry that has both names is bound to the gamepad axis, as the mouse is
                // looked at only when there is no "gamepad" string.
                if (auto g = a.find("gamepad"); g != a.end() && g->is_string()) {
                    const auto axis = SDL_GameControllerGetAxisFromString(g->get<std::string>().c_str());
                    if (axis == SDL_CONTROLLER_AXIS_INVALID) {
                        complain(origin, name,
                                 "unknown gamepad axis '" + g->get<std::string>() + "' (binding skipped)");
                        continue;
                    }
                    an.kind = Analog::PadAxis;
                    an.code = axis;
                } else if (auto m = a.find("mouse"); m != a.end() && m->is_string()) {
                    const std::string n = lower(m->get<std::string>());
                    if (n == "mouse x") an.kind = Analog::MouseX;
                    else if (n == "mouse y") an.kind = Analog::MouseY;
                    else if (n == "mouse scrollwheel") an.kind = Analog::MouseWheel;
                    else {
                        complain(origin, name,
                                 "unknown mouse axis '" + m->get<std::string>() +
                                     "' (Mouse X, Mouse Y, Mouse ScrollWheel; binding skipped)");
                        continue;
                    }
                } else {
                    complain(origin, name, "axes: an entry needs \"gamepad\" or \"mouse\": " + a.dump());
                    continue;
                }
                // An axis's own dead zone wins over the control's. With 0.2 on the control, an
                // axis without the field gets 0.2, one with 0.05 gets 0.05, and one with 1.5 is
                // cut to 0.99.
                an.deadZone = std::clamp(number(a, "deadZone", deadZone), 0.f, 0.99f);
                an.scale = number(a, "scale", 1.f);
                an.invert = flag(a, "invert", false);
                c.analog.push_back(an);
            }
        }
    }
    // True even when no binding survived: the control then exists under its name with nothing
    // bound to it.
    return true;
}

// Does the work of both configure and overlay; replaceAll is their only difference. A document
// that is not an object is refused before anything is cleared, so the current bindings survive it.
void Input::parseControls(const nlohmann::json& doc, std::string_view origin, bool replaceAll) {
    if (!doc.is_object()) {
        logError(std::string(origin) + ": expected an object at the top (ignored)");
        return;
    }
    // Returns the settings to their defaults, so that whatever the document leaves out does not
    // linger from an earlier one.
    if (replaceAll) {
        controls_.clear();
        tiltX_.clear();
        tiltY_.clear();
        mouseAsTouch_ = true;
    }
    if (auto it = doc.find("mouseActsAsTouch"); it != doc.end()) {
        if (it->is_boolean()) mouseAsTouch_ = it->get<bool>();
        else logError(std::string(origin) + ": mouseActsAsTouch: expected true or false");
    }
    if (auto it = doc.find("tilt"); it != doc.end()) {
        if (it->is_object()) {
            // The two names are taken separately: an overlay that gives only "x" keeps the earlier
            // "y".
            if (auto x = it->find("x"); x != it->end() && x->is_string()) tiltX_ = x->get<std::string>();
            if (auto y = it->find("y"); y != it->end() && y->is_string()) tiltY_ = y->get<std::string>();
        } else {
            logError(std::string(origin) + ": tilt: expected {\"x\": name, \"y\": name}");
        }
    }
    auto controls = doc.find("controls");
    // A document without controls is valid, such as an overlay that only switches
    // mouseActsAsTouch.
    if (controls == doc.end()) return;
    if (!controls->is_object()) {
        logError(std::string(origin) + ": controls: expected an object of names");
        return;
    }
    for (auto it = controls->begin(); it != controls->end(); ++it) {
        // Each entry starts from a new Control, so an overlay replaces a control whole instead of
        // merging fields. Overlaying "Horizontal" with just "keys" drops its axes and negative
        // keys and puts sensitivity back to 3; its smoothed value and any scripted override go
        // too. A rejected entry leaves the earlier control in place.
        Control c;
        if (parseControl(it.key(), it.value(), origin, c)) controls_[it.key()] = std::move(c);
    }
    // Runs after the controls are stored, so a tilt name may refer to a control of this document
    // or of one loaded before. An unmatched name is only logged and stays set.
    for (const auto* t : {&tiltX_, &tiltY_})
        if (!t->empty() && !controls_.contains(*t))
            logError(std::string(origin) + ": tilt names '" + *t + "', which is not a control");
}

void Input::configure(const nlohmann::json& doc, std::string_view origin) { parseControls(doc, origin, true); }

void Input::overlay(const nlohmann::json& doc, std::string_view origin) { parseControls(doc, origin, false); }

// The order matters: configure clears the controls, so the overrides have to come second. If the
// defaults cannot be read or parsed, configure is not called, and the overrides are laid over
// whatever bindings are already there.
void Input::loadFiles(const std::filesystem::path& defaults, const std::filesystem::path& overrides) {
    auto read = [](const std::filesystem::path& file, bool required) -> std::optional<nlohmann::json> {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            if (required) logError("input: cannot read " + file.string() + "; no bindings");
            return std::nullopt;
        }
        // The last two arguments turn exceptions off and allow comments in the file. A syntax
        // error therefore comes back as a discarded value, which is tested next.
        auto doc = nlohmann::json::parse(in, nullptr, false, true);
        if (doc.is_discarded()) {
            logError("input: " + file.string() + " is not valid JSON (ignored)");
            return std::nullopt;
        }
        return doc;
    };
    if (auto d = read(defaults, true)) configure(*d, defaults.string());
    // Checking first means a missing override file is passed over without a message.
    if (std::filesystem::exists(overrides))
        if (auto o = read(overrides, false)) overlay(*o, overrides.string());
}

} // namespace engine

// Settings controls bound by scene data: each widget keeps one saved value of the
// encrypted store, under the key the scene gives it, so a new setting needs no code.
// Beside them, the time-of-day buttons and the picture quality.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace ui {

// A drop-down whose selected index is saved under KeyName.
class DropdownSaver : public engine::Component {
public:
    std::string KeyName;
    engine::Ref<engine::Dropdown> d; // the drop-down on this object
    int v = 0;                       // the value last loaded
    int DefaultValue = 0;            // shown while nothing is saved

    DropdownSaver() { skipFramePasses(); }
    void onEnable() override { LoadValue(); } // on creation and on every enable
    void LoadValue();
    void SaveValue();
    void OnClick() { SaveValue(); } // bound to the drop-down's onValueChanged

    static void reflect(engine::Fields<DropdownSaver>& f) {
        f("KeyName", &DropdownSaver::KeyName)("d", &DropdownSaver::d)("v", &DropdownSaver::v)(
            "DefaultValue", &DropdownSaver::DefaultValue);
    }
};

// A toggle saved under KeyName as 1 (on) or 0 (off).
class CheckButton : public engine::Component {
public:
    std::string KeyName;
    engine::Ref<engine::Toggle> t;

    CheckButton() { skipFramePasses(); }
    void start() override; // nothing saved: the toggle keeps the state it was built with
    void OnClick();        // bound to the toggle's onValueChanged

    static void reflect(engine::Fields<CheckButton>& f) { f("KeyName", &CheckButton::KeyName)("t", &CheckButton::t); }
};

// One of a group of mutually exclusive options sharing KeyName: choosing it saves its
// value and shows only its own selection mark.
class OptionButton : public engine::Component {
public:
    std::string KeyName;
    int value = 0;                                           // what this option stands for
    std::vector<engine::Ref<engine::GameObject>> AllOptions; // the marks of every option of the group
    engine::Ref<engine::GameObject> MyOption;                // this option's mark
    int valueDefault = 0;                                    // the saved value while nothing is saved

    OptionButton() { skipFramePasses(); }
    void start() override;
    void SelectOption();
    void OnClick() { SelectOption(); }

    static void reflect(engine::Fields<OptionButton>& f) {
        f("KeyName", &OptionButton::KeyName)("value", &OptionButton::value)("AllOptions", &OptionButton::AllOptions)(
            "MyOption", &OptionButton::MyOption)("valueDefault", &OptionButton::valueDefault);
    }
};

// A slider whose value is saved as a float under `property`.
class PropertySlider : public engine::Component {
public:
    engine::Ref<engine::Slider> s;
    std::string property;
    float value = 0.f; // shown while nothing is saved

    PropertySlider() { skipFramePasses(); }
    void awake() override;
    void start() override;
    void ValueChangeCheck(); // bound to the slider's onValueChanged

    static void reflect(engine::Fields<PropertySlider>& f) {
        f("s", &PropertySlider::s)("property", &PropertySlider::property)("value", &PropertySlider::value);
    }
};

// Sets the time of day the next drive starts at.
class BtnTime : public engine::Component {
public:
    float time = 0.4f; // fraction of a day since midnight
    std::string lang;

    BtnTime() { skipFramePasses(); }
    void OnClick();

    static void reflect(engine::Fields<BtnTime>& f) { f("time", &BtnTime::time)("lang", &BtnTime::lang); }
};

// Switches the time-of-day page between its panel in the player's language and its options.
class BtnTimeSelMode : public engine::Component {
public:
    engine::Ref<engine::GameObject> EnPanel, RuPanel, OptionsPanel;
    bool showOptions = false;

    BtnTimeSelMode() { skipFramePasses(); }
    void OnClick();

    static void reflect(engine::Fields<BtnTimeSelMode>& f) {
        f("EnPanel", &BtnTimeSelMode::EnPanel)("RuPanel", &BtnTimeSelMode::RuPanel)(
            "OptionsPanel", &BtnTimeSelMode::OptionsPanel)("showOptions", &BtnTimeSelMode::showOptions);
    }
};

// Applies the saved picture quality (0 fastest .. 5 best, under KeyName) to the renderer
// when it starts and on Apply, which the quality drop-down calls after saving.
class QualityLevel : public engine::Component {
public:
    std::string KeyName = "quality";

    QualityLevel() { skipFramePasses(); }
    void start() override { Apply(); }
    void Apply();

    static void reflect(engine::Fields<QualityLevel>& f) { f("KeyName", &QualityLevel::KeyName); }
};

} // namespace ui

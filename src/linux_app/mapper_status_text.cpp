/*
 * Words the mapper's state and its unknown-mapping error as plain text, kept apart from the bus
 * code so that both ends of the bus can use it.
 */
#include "linux_app/mapper_status_text.h"

#include "engine/gx_input_controller.h"
#include "input/gx_device.h"

namespace garvish {

// Keeps the engine's device order, and two pads of the same name give two entries.
std::vector<std::string> padNames(const GXInputController& engine) {
    std::vector<std::string> names;
    for (const std::shared_ptr<GXDevice>& device : engine.devices()) names.push_back(device->name());
    return names;
}

// Each line ends in a newline. "Desktop", true and one pad "A" give "mapping: Desktop",
// "simulation: on" and "pad: A"; without pads only the first two lines remain.
std::string mapperStatusText(const std::string& mapping, bool simulating,
                             const std::vector<std::string>& pads) {
    std::string text = "mapping: " + mapping + "\nsimulation: " + (simulating ? "on" : "off") +
                       "\n";
    for (const std::string& pad : pads) text += "pad: " + pad + "\n";
    return text;
}

std::string noSuchMappingText(const std::string& name) {
    return "garvish: there is no mapping named \"" + name + "\"\n";
}

}  // namespace garvish

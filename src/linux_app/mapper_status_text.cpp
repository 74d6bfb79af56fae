#include "linux_app/mapper_status_text.h"

namespace garvish {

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

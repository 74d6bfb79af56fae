// garvish-hid-classify FILE: exits 0 when FILE holds the report descriptor of a game
// controller (see isGameControllerDescriptor), 1 when it does not, 2 when it cannot be read.
// udev runs it on a hidraw node's report descriptor in sysfs to decide whether the user at
// the seat may open the node.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "input/hid_classifier.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: garvish-hid-classify REPORT_DESCRIPTOR_FILE\n");
        return 2;
    }
    // The kernel keeps descriptors to 4096 bytes; anything longer is not one.
    auto file = garvish::readWholeFile(argv[1], 4096);
    if (!file) {
        std::fprintf(stderr, "garvish-hid-classify: %s\n",
                     file.error().localizedDescription.c_str());
        return 2;
    }
    const std::vector<std::uint8_t> bytes(file->begin(), file->end());
    return garvish::isGameControllerDescriptor(bytes) ? 0 : 1;
}

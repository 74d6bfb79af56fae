#include <gtest/gtest.h>

#include "input/gx_input_path_element.h"
#include "mapping/mapping.h"
#include "mapping/output_key_press.h"

namespace garvish {
namespace {

// Bindings made through input tree nodes land under the nodes' UIDs, so that the same
// binding is found again from the UID a mapping file or the settings hold.
TEST(MappingKeyedByInputNodes, BindsUnderTheNodesUIDAndFindsTheBindingAgain) {
    auto device = std::make_shared<GXInputPathElement>("Pad", std::nullopt,
                                                       std::weak_ptr<GXInputPathElement>());
    auto button = std::make_shared<GXInputPathElement>("Button 1", "Button 1", device);
    auto high = std::make_shared<GXInputPathElement>("High", "High", button);
    ASSERT_NE(button->uid(), high->uid());

    GXMapping mapping;
    const auto output = std::make_shared<GXOutputKeyPress>(49);
    mapping.setObjectForKeyedSubscript(output, high);
    EXPECT_EQ(mapping.outputForUID(high->uid()), output);
    EXPECT_EQ(mapping.objectForKeyedSubscript(high), output);
    EXPECT_EQ(mapping.objectForKeyedSubscript(button), nullptr);

    mapping.setObjectForKeyedSubscript(nullptr, high);
    EXPECT_EQ(mapping.count(), 0u);
    mapping.setObjectForKeyedSubscript(output, std::shared_ptr<GXInputPathElement>());
    EXPECT_EQ(mapping.count(), 0u);
}

}  // namespace
}  // namespace garvish

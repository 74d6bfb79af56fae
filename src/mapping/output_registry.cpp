#include "mapping/output_registry.h"

#include <array>

#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "mapping/output_tap_or_hold.h"

namespace garvish {

std::span<const GXOutputKind> registeredOutputKinds() {
    // The order in which a serialized form's "type" is matched: key press, mapping, mouse
    // move, mouse button, mouse scroll, mapping while held, tap or hold.
    static constexpr std::array kinds{
        outputKind<GXOutputKeyPress>(),    outputKind<GXOutputMapping>(),
        outputKind<GXOutputMouseMove>(),   outputKind<GXOutputMouseButton>(),
        outputKind<GXOutputMouseScroll>(), outputKind<GXOutputMappingWhileHeld>(),
        outputKind<GXOutputTapOrHold>(),
    };
    return kinds;
}

}  // namespace garvish

/*
 * Applies a start's mapping and simulation commands to the mapper and answers with a status and
 * text.
 */
#include "ui_app/mapper_commands.h"

#include "engine/gx_input_controller.h"
#include "engine/gx_mapping_list.h"
#include "linux_app/mapper_status_text.h"
#include "mapping/mapping.h"
#include "ui/main_controller.h"

namespace garvish {

namespace {

QString stateText(GXInputController& engine) {
    // With no mapping in effect the pointer is null, and the status text gets an empty name.
    const std::shared_ptr<GXMapping>& current = engine.mappingList().currentMapping();
    return QString::fromStdString(mapperStatusText(current ? current->name() : std::string(),
                                                   engine.simulatingEvents(), padNames(engine)));
}

}  // namespace

InstanceReply runMapperCommands(MainController& mapper, const InstanceCommands& commands) {
    GXInputController& engine = mapper.engine();
    GXMappingList& list = engine.mappingList();
    std::shared_ptr<GXMapping> chosen;
    if (commands.mapping) {
        chosen = list.mappingForKey(commands.mapping->toStdString());
        if (!chosen)
            return {1, QString::fromStdString(noSuchMappingText(commands.mapping->toStdString()))};
    }
    if (chosen) list.activateMapping(chosen);
    // Tests whether a value was given, not the value itself: a request for false still switches
    // simulation off.
    if (commands.simulate) mapper.simulatingEventsChanged(*commands.simulate);
    // Read after both changes, so the text shows their result; without a status request it is
    // empty.
    return {0, commands.status ? stateText(engine) : QString()};
}

}  // namespace garvish

#include "ui_app/mapper_commands.h"

#include "engine/gx_input_controller.h"
#include "engine/gx_mapping_list.h"
#include "input/gx_device.h"
#include "mapping/mapping.h"
#include "ui/main_controller.h"

namespace garvish {

namespace {

QString stateText(GXInputController& engine) {
    QString text;
    const std::shared_ptr<GXMapping>& current = engine.mappingList().currentMapping();
    text += QStringLiteral("mapping: %1\n")
                .arg(current ? QString::fromStdString(current->name()) : QString());
    text += QStringLiteral("simulation: %1\n")
                .arg(engine.simulatingEvents() ? QStringLiteral("on") : QStringLiteral("off"));
    for (const std::shared_ptr<GXDevice>& device : engine.devices())
        text += QStringLiteral("pad: %1\n").arg(QString::fromStdString(device->name()));
    return text;
}

}  // namespace

InstanceReply runMapperCommands(MainController& mapper, const InstanceCommands& commands) {
    GXInputController& engine = mapper.engine();
    GXMappingList& list = engine.mappingList();
    std::shared_ptr<GXMapping> chosen;
    if (commands.mapping) {
        chosen = list.mappingForKey(commands.mapping->toStdString());
        if (!chosen)
            return {1, QStringLiteral("garvish: there is no mapping named \"%1\"\n")
                           .arg(*commands.mapping)};
    }
    if (chosen) list.activateMapping(chosen);
    if (commands.simulate) mapper.simulatingEventsChanged(*commands.simulate);
    return {0, commands.status ? stateText(engine) : QString()};
}

}  // namespace garvish

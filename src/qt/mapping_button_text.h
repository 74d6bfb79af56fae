#pragma once

// The mapping button shows the mapping in effect, and names it to assistive technologies
// too: a screen reader reads the button's accessible name, not its text.

#include <QAbstractButton>
#include <QCoreApplication>

namespace garvish {

inline void showMappingOnButton(QAbstractButton* button, const QString& mappingName) {
    button->setText(mappingName);
    button->setAccessibleName(
        QCoreApplication::translate("garvish::GXMappingsViewController", "Mapping in effect: %1")
            .arg(mappingName));
}

}  // namespace garvish

/*
 * Answers the logic's string lookups from Qt's installed translators.
 */
#include "ui/qt_string_table.h"

#include <QCoreApplication>
#include <string>

namespace garvish {

std::string QtStringTable::lookup(std::string_view key) const {
    // A string_view need not end in a nul, which translate() relies on.
    const std::string nulTerminated(key);
    return QCoreApplication::translate(kContext, nulTerminated.c_str()).toStdString();
}

}  // namespace garvish

#pragma once

// The small screens every window must fit: 1024x600 with a panel of 30 pixels, in the
// logical pixels of scale 1 and 2, and 1280x800 at scale 2 (640x400) with the same panel,
// as the column "available" of a QtTest data table.
#include <QRect>
#include <QTest>

namespace garvish::guitest {

inline void addSmallScreens() {
    QTest::addColumn<QRect>("available");
    QTest::newRow("scale 1") << QRect(0, 30, 1024, 570);
    QTest::newRow("scale 2") << QRect(0, 15, 512, 285);
    QTest::newRow("1280x800 at scale 2") << QRect(0, 15, 640, 385);
}

}  // namespace garvish::guitest

#pragma once

// Shared by the list tests: showing a grid and driving it by cell.

#include "views/controls/DrawGrid.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace zel::test {

inline void ShowGrid(QWidget& AGrid, int AWidth, int AHeight) {
    AGrid.resize(AWidth, AHeight);
    AGrid.show();
    QApplication::setActiveWindow(&AGrid);
    (void)QTest::qWaitForWindowExposed(&AGrid);
}

inline void ClickCell(TDrawGrid& AGrid, int ACol, int ARow, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::mouseClick(&AGrid, Qt::LeftButton, AModifiers, AGrid.CellRect(ACol, ARow).center());
}

// The colour at a point of the grid as painted now.
inline QColor PixelAt(QWidget& AGrid, const QPoint& APoint) {
    return AGrid.grab().toImage().pixelColor(APoint);
}

}  // namespace zel::test

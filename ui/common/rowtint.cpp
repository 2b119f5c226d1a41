/*
 * Picks a row's tint from its parity and the appearance, and wraps it in a cell background handler
 * that fills each tinted cell before the view draws the cell.
 */
#include "ui/common/rowtint.h"

#include <QPainter>

#include "core/app.h"

QColor RowTint(int row, bool darkMode) {
    if (!darkMode && row % 2 == 0) {
        return QColor(0xF3, 0xF6, 0xFA);
    }
    if (darkMode && row % 2 != 0) {
        return QColor(0x0C, 0x09, 0x05);
    }
    // Invalid: the painter then leaves the cell unfilled.
    return {};
}

ListView::CellPaintHandler RowTintPainter() {
    return [](QPainter& g, const QSize& cell, int row, int) {
        const App* app = corvelApp;
        const QColor tint = RowTint(row, app && app->InDarkMode);
        if (tint.isValid()) {
            g.fillRect(QRect(QPoint(), cell), tint);
        }
        return false;
    };
}

#pragma once

#include <QColor>

#include "ui/common/listview.h"

// The alternating tint of list rows: in the light appearance the even rows (from 0) are
// tinted, in the dark appearance the odd ones, so the first row of a list reads alike on
// either. An invalid colour for a row left as it is.
QColor RowTint(int row, bool darkMode);

// A background handler for ListView that tints the rows by App::InDarkMode as it stands at
// each paint, then lets the view draw the rest of the cell.
ListView::CellPaintHandler RowTintPainter();

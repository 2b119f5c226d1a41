#pragma once

#include <QString>

class ListSearchField;
class ListView;
class QLabel;
class QPushButton;

// The controls the main window's pages share, made in their common settings and named.

// A two-column list with a heading row, sortable, with cell tips, columns of widths
// ("*,45"), its rows tinted (RowTintPainter, by the appearance at the time it paints).
ListView* MakePageList(const char* name, const QString& firstHeading, const QString& secondHeading,
                       const QString& widths);
// "Add", disabled until something enables it.
QPushButton* MakeAddButton(const char* name);
// The magnifier beside a search field: "search20dk" in either appearance.
QLabel* MakeSearchCanvas(const char* name);
// Filters a quarter second after the last key.
ListSearchField* MakeSearchField(const char* name);

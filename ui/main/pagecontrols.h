#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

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

// Draws a picture in each cell of column 1 whose row is below the row count: the picture
// named by pictureName(row) (nothing for an empty name), placed where a picture of
// placeSize would be centred and drawn at scale times placeSize. The cell's text is drawn
// as well.
void PaintColumnPictures(ListView* list, std::function<QString(int row)> pictureName,
                         std::function<QPixmap(const QString& name)> picture, QSize placeSize,
                         qreal scale = 1.0);

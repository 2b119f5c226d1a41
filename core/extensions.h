#pragma once

#include <QString>

class QTableWidget;
class QWidget;

namespace Corvel {

// The platform's line end, with which multi-line texts are joined.
QString CR();

// The default list of ignore patterns written into every synchronised folder.
QString kIgnoredFilesList();

// The ignore list to use: the resource file "ignored_files_list.txt", byte for byte,
// when the program ships one; otherwise the default list. A resource file that exists
// but cannot be read throws IOException.
QString GetIgnoredFilesList();

}  // namespace Corvel

// Small operations many windows and records share.
namespace Extensions {

// True when the text holds the other text anywhere, the very start included, in any
// letter case.
bool Contains(const QString& text, const QString& find);

// The characters between the first "(" and the first ")"; empty unless "(" comes first.
QString ExtractBetweenParens(const QString& text);

// True when the index names no row of the list: below 0 or past its last row.
bool RowOutOfBounds(const QTableWidget* list, qint64 row);

// The localised word for true or false.
QString ToText(bool value);

// The text in the form a tooltip shows literally: Qt takes a tip that looks like markup for
// markup, so such a text is escaped.
QString PlainTooltip(const QString& text);

// Moves a control's bottom (ShiftHeight) or whole frame (ShiftTop) down by the amount.
void ShiftHeight(QWidget* control, qint64 amount);
void ShiftTop(QWidget* control, qint64 amount);

}  // namespace Extensions

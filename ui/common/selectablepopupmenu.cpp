/*
 * Selects the first row matching a text in any letter case, or clears the selection.
 */
#include "ui/common/selectablepopupmenu.h"

void SelectablePopupMenu::SelectRow(const QString& text) {
    for (int row = 0; row < count(); ++row) {
        if (itemText(row).compare(text, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(row);
            return;
        }
    }
    setCurrentIndex(-1);
}

/*
 * Builds the controls the main window's pages share, each with its common settings and object
 * name, and returns it without a parent for the caller to place.
 */
#include "ui/main/pagecontrols.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/rowtint.h"
#include "ui/common/searchicons.h"

ListView* MakePageList(const char* name, const QString& firstHeading, const QString& secondHeading,
                       const QString& widths) {
    auto* list = new ListView;
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({firstHeading, secondHeading});
    // Fixed sections: the user cannot drag the headings, so the widths given stay as set.
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->SetColumnWidths(widths);
    list->allowSorting = true;
    list->showCellTips = true;
    list->SetCellBackgroundPaint(RowTintPainter());  // the selection is drawn over the tint
    return list;
}

QPushButton* MakeAddButton(const char* name) {
    auto* button = new QPushButton(QStringLiteral("Add"));
    button->setObjectName(QLatin1String(name));
    button->setEnabled(false);
    // With autoDefault off, the button never becomes the one Enter presses when it sits in a
    // dialog.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeSearchCanvas(const char* name) {
    auto* canvas = new QLabel;
    canvas->setObjectName(QLatin1String(name));
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    canvas->setAlignment(Qt::AlignCenter);
    canvas->setPixmap(SearchIconPicture(QStringLiteral("search20dk")));
    // The property records which picture is shown, since a pixmap keeps no name.
    canvas->setProperty("pictureName", QStringLiteral("search20dk"));
    return canvas;
}

ListSearchField* MakeSearchField(const char* name) {
    auto* field = new ListSearchField;
    field->setObjectName(QLatin1String(name));
    field->TypingInterval = 250;
    return field;
}

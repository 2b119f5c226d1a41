#pragma once

#include <QComboBox>

// A drop-down list that can select a row by its text.
class SelectablePopupMenu : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // Selects the first row whose text equals the text in any letter case; selects no
    // row when none does.
    void SelectRow(const QString& text);
};

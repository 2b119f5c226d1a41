#pragma once

#include <QWidget>

class ListSearchField;
class ListView;
class QLabel;
class QPushButton;

// The devices page of the main window: the list of the other devices with its Add button,
// search picture and search field. The window binds the list and the field to its device
// list controller.
class DevicesContainerControl : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kDesignSize{300, 296};

    explicit DevicesContainerControl(QWidget* parent = nullptr);

    ListView* DevicesListBox;
    QPushButton* DevicesAddButton;
    QLabel* DevicesSearchCanvas;
    ListSearchField* DevicesSearchField;
};

#pragma once

#include <QWidget>

class ListSearchField;
class ListView;
class QLabel;
class QPushButton;

// The devices page of the main window: the list of the other devices with its Add button,
// search picture and search field. The window binds the list and the field to its device
// list controller; the page paints each row's status dot and banding.
class DevicesContainerControl : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kDesignSize{300, 296};

    explicit DevicesContainerControl(QWidget* parent = nullptr);

    // The status dot of a device by its state, in any letter case: "online" green,
    // "offline" red, "paused" orange, any other gray.
    static QString DeviceDotName(const QString& state);

    // The add-device window with nothing chosen, then every observer of the configuration
    // is told, the device list among them. The button stays disabled.
    void DevicesAddButton_Action();

    ListView* DevicesListBox;
    QPushButton* DevicesAddButton;
    QLabel* DevicesSearchCanvas;
    ListSearchField* DevicesSearchField;
};

#pragma once

#include <QDialog>

// Shows this device's ID whole, on one line, and copies it to the clipboard, for the user to
// give to another device. There is one at a time: GetInstance makes it when none is open,
// and showing it modally (exec) deletes it when it closes, so each showing reads the ID anew.
class winShowDeviceID : public QDialog {
    Q_OBJECT

public:
    static winShowDeviceID* GetInstance();

private:
    winShowDeviceID();
};

#pragma once

#include <QDialog>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "ui/dialogs/choosefolders.h"

class DeviceInvite;
class OKCancelButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The add-device and edit-device windows: a device's name, its ID and the folders shared
// with it. Both are modal; the caller shows them with exec() and waits. They take the
// fields exactly as typed (no trimming, no change of case); a field that fails its check
// gets a warning and the focus, and the window stays open with everything entered.

// What both windows have: the controls, their places, and the checks of name and ID.
class DeviceWindow : public QDialog {
    Q_OBJECT

public:
    ~DeviceWindow() override;

    QLabel* AddDeviceNameLabel() const { return mNameLabel; }
    QLineEdit* AddDeviceNameTextField() const { return mNameField; }
    QLabel* AddDeviceIdLabel() const { return mIdLabel; }
    QLineEdit* AddDeviceIdTextField() const { return mIdField; }
    ChooseFoldersContainerControl* ChooseFoldersContainerControl1() const { return mChooser; }
    OKCancelButton* AddDeviceButton() const { return mButtons; }

    // The folder chooser's controller, filled with the configuration's folders.
    CheckedFolderListController* controller() const { return mController.get(); }
    // The configuration's folders, read once when the window was made.
    QVariantList folders;

    // Validates the fields and writes the device; the action button calls it.
    virtual void SaveDevice() = 0;

protected:
    // The texts of one window; each window has its own copies.
    struct Texts {
        QString title;
        QString name;
        QString deviceId;
        QString nameHint;
        QString idHint;
        QString nameRequired;
        QString idRequired;
    };
    DeviceWindow(const Texts& texts, QWidget* parent);

    // True when the name is not empty and the ID is a device ID; otherwise warns about the
    // first that fails, name first, and gives that field the focus.
    bool CheckNameAndId(const QString& name, const QString& id);
    // Warns and gives the field the focus.
    void Refuse(const QString& message, QLineEdit* field);

    void resizeEvent(QResizeEvent* event) override;

private:
    // The name and ID fields widen with the window, the chooser grows, the buttons keep to
    // the bottom right corner.
    void LayOut();

    QLabel* mNameLabel;
    QLineEdit* mNameField;
    QLabel* mIdLabel;
    QLineEdit* mIdField;
    ChooseFoldersContainerControl* mChooser;
    OKCancelButton* mButtons;
    QString mNameRequired;
    QString mIdRequired;
    std::unique_ptr<CheckedFolderListController> mController;
};

// Adds a remote device: from the devices page with empty fields, or for an invite, whose
// name and ID it shows (the ID then read-only) and which it marks accepted once the device
// is added. An ID that a configured device has, or this device's own, is refused.
class AddDeviceWindow : public DeviceWindow {
    Q_OBJECT

public:
    explicit AddDeviceWindow(QWidget* parent = nullptr);
    explicit AddDeviceWindow(std::shared_ptr<DeviceInvite> invite, QWidget* parent = nullptr);

    bool thisIsAnInvitation() const { return devite != nullptr; }
    // Adds the device, shared with the checked folders, notifies and posts the
    // configuration, marks the invite accepted and closes.
    void SaveDevice() override;

    static QString kAddDeviceLS();
    static QString kNameLS();
    static QString kDeviceIdLS();
    static QString kDeviceNameFieldHint();
    static QString kDeviceIDFieldHint();
    static QString kValidDeviceNameRequiredLS();
    static QString kValidMachineIdRequiredLS();
    static QString kDeviceAlreadyAddedLS();
    static QString kOwnDeviceIdLS();

private:
    std::shared_ptr<DeviceInvite> devite;
};

// Renames a configured device, changes the folders shared with it, or removes it. Save
// writes only what changed, all in one post; without a change it sends nothing.
class EditDeviceWindow : public DeviceWindow {
    Q_OBJECT

public:
    explicit EditDeviceWindow(const QVariantMap& device, QWidget* parent = nullptr);

    QPushButton* RemoveDeviceButton() const { return mRemoveButton; }

    // Whether the name (letter case counts) or the folder choice differs from the start.
    bool AnythingChanged();
    // Writes the new name and the new shares (with the device's introducedBy), then
    // notifies and posts once; closes.
    void SaveDevice() override;

    const QVariantMap device;
    const QString originalID;
    const QString originalName;
    const QString introBy;
    bool nameChanged = false;
    bool FoldersChanged = false;

    static QString kEditDeviceLS();
    static QString kNameLS();
    static QString kDeviceIdLS();
    static QString kDeviceNameFieldHint();
    static QString kDeviceIDFieldHint();
    static QString kDeleteDeviceHint();
    static QString kRemoveDeviceLS();
    static QString kValidDeviceNameRequiredLS();
    static QString kValidMachineIdRequiredLS();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks, and on confirmation removes the device and closes; pending edits are not saved.
    void RemoveDeviceButton_Action();

    QPushButton* mRemoveButton;
};

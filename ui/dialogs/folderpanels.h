#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The three panels of the add-folder and edit-folder windows: where the folder is and what
// it is called, how it is shared, and how older versions are kept. Each panel holds only
// controls; the windows read them into a folder dictionary (the daemon's JSON keys) and the
// edit window loads a folder into them.
//
// Loading remembers what the controls showed, and writing back then writes only the values
// the user changed: an untouched control leaves the folder's value as it came (a fraction,
// a type the popups cannot show, parameters the panel does not show). A panel that never
// loaded a folder writes every value.

// The folder's local path, its label and its ID, and in invitation mode the inviting device.
// A folder comes in through the chooser (Select Folder) or a drop on either text field.
class SelectFolderContainerControl : public QWidget {
    Q_OBJECT

public:
    explicit SelectFolderContainerControl(QWidget* parent = nullptr);

    QGroupBox* SelectFolderGroupBox() const { return mGroupBox; }
    QPushButton* SelectFolderButton() const { return mSelectButton; }
    QLineEdit* SelectFolderPathField() const { return mPathField; }
    QLabel* SelectFolderLabel() const { return mNameLabel; }
    QLineEdit* SelectFolderField() const { return mNameField; }
    QLabel* FolderIDLabel() const { return mIDLabel; }
    QLineEdit* FolderIDField() const { return mIDField; }
    QLabel* InviteFromLabel() const { return mInviteFromLabel; }
    QLabel* DeviceNameLabel() const { return mDeviceNameLabel; }
    QLabel* DeviceIDLabel() const { return mDeviceIDLabel; }

    // The last component of the folder accepted last; empty until one is.
    QString ActualFolderName;
    // Accepting a folder keeps the folder ID shown instead of making a new one.
    bool PreserveFolderID = false;

    // Asks the folder chooser, starting on the Desktop, and accepts the folder chosen.
    void OpenSelectFolder();
    // Takes a folder: unless skipped, asks first when a configured folder is its parent or
    // lies inside it (parent question first), and a declined question changes nothing.
    // Then shows its path, names it after its last component while the name field is
    // empty, puts the caret at the end of the name and, unless PreserveFolderID, shows a
    // new folder ID.
    void AcceptFolder(const QString& folder, bool skipNestingChecks);

    // Without the invite rows, 132 high.
    void SetPlainMode();
    // With the invite rows, 180 high; the texts are shown as given.
    void SetInviteMode(const QString& deviceName, const QString& deviceID);

    static QString kFolderNameHintText();
    static QString kFolderNameTooltipText();
    static QString kSelectFolderHintText();
    static QString kSelectFolderTooltipText();
    static QString kSelectFolderLS();
    static QString kNameLS();
    static QString kFolderIDLS();
    static QString kFolderInfoLS();
    static QString kInviteFromDeviceLS();
    static QString kChooserTitleLS();
    static QString kChooserActionLS();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The directory a drag brings first, when it brings a local one; empty otherwise.
    static QString DroppedFolder(const QEvent* event);

    QGroupBox* mGroupBox;
    QPushButton* mSelectButton;
    QLineEdit* mPathField;
    QLabel* mNameLabel;
    QLineEdit* mNameField;
    QLabel* mIDLabel;
    QLineEdit* mIDField;
    QLabel* mInviteFromLabel;
    QLabel* mDeviceNameLabel;
    QLabel* mDeviceIDLabel;
};

// Folder type, pull order, rescan interval, minimum free space and pause.
class FolderSharingContainerControl : public QWidget {
    Q_OBJECT

public:
    explicit FolderSharingContainerControl(QWidget* parent = nullptr);

    QGroupBox* FolderSharingSettingsGroupBox() const { return mGroupBox; }
    QComboBox* FolderTypePopupMenu() const { return mTypeMenu; }
    QCheckBox* PauseCheckbox() const { return mPauseCheckbox; }
    QComboBox* FilePullOrderPopupMenu() const { return mOrderMenu; }
    QLineEdit* RescanIntervalField() const { return mRescanField; }
    QLineEdit* MinimumDiskFreeField() const { return mMinFreeField; }
    QComboBox* MinimumDiskFreePopupMenu() const { return mUnitMenu; }

    // Shows a folder's "type", "order", "minDiskFree", "rescanIntervalS" (60 when missing)
    // and "paused"; other missing keys leave their control as it is. Names compare in any
    // letter case; an unknown type or unit shows the first row, an unknown order leaves the
    // row shown.
    void Load(const QVariantMap& folder);
    // Writes "type", "order", "minDiskFree", "rescanIntervalS" and "paused". A number field
    // that is not numeric writes its default (1 free, 60 s), a numeric one the number as a
    // floating-point value, fraction and sign as typed.
    void WriteInto(QVariantMap& folder) const;

    static QString kFilePullOrderHint();
    static QString kFolderTypeHint();
    static QString kMinDiskFreeHint();
    static QString kPauseFolderHint();
    static QString kPauseFolderLabel();
    static QString kRescanIntervalHint();
    static QString kSharingSettingsLS();
    static QString kFolderTypeLS();
    static QString kFilePullOrderLS();
    static QString kRescanIntervalLS();
    static QString kMinimumDiskFreeLS();

private:
    struct Shown {
        int type;
        int order;
        QString rescan;
        QString minFree;
        int unit;
        bool paused;
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;

    QGroupBox* mGroupBox;
    QComboBox* mTypeMenu;
    QCheckBox* mPauseCheckbox;
    QComboBox* mOrderMenu;
    QLineEdit* mRescanField;
    QLineEdit* mMinFreeField;
    QComboBox* mUnitMenu;
    std::optional<Shown> mLoaded;
};

// The versioning type (none, simple, trash can, external) and the one value of that type.
// The popup is filled when the panel is made, so a folder can be loaded right away.
class FolderVersioningContainerControl : public QWidget {
    Q_OBJECT

public:
    explicit FolderVersioningContainerControl(QWidget* parent = nullptr);

    QGroupBox* FolderVersioningGroupBox() const { return mGroupBox; }
    QComboBox* FolderTypePopupMenu() const { return mTypeMenu; }
    QStackedWidget* VersioningPagePanel() const { return mPages; }
    QLineEdit* KeepTextField() const { return mKeepField; }
    QLineEdit* CleanOutTextField() const { return mCleanOutField; }
    QLineEdit* CommandTextField() const { return mCommandField; }
    QLabel* CommandLabel() const { return mCommandLabel; }

    // True when the chosen type's value may be saved: a whole number for simple and trash
    // can, anything for external. Otherwise warns, then gives the field the focus.
    bool ValidateFields();
    void SetPanel(int page);

    // Shows the folder's "versioning": the type's row (any letter case) and its value.
    // Without "versioning" it shows None; a type it cannot show ("staggered", empty,
    // unknown) leaves None, and the stored entry then goes back as it came.
    void Load(const QVariantMap& folder);
    // Writes "versioning" for the row chosen, its one parameter as typed. None writes
    // nothing, unless the user turned off a loaded type the popup shows: then the type
    // becomes "" without parameters. A loaded entry keeps its other keys, and its other
    // parameters while the type stays.
    void WriteInto(QVariantMap& folder) const;

    static QString kMenuValueNoneLS();
    static QString kMenuValueSimpleLS();
    static QString kMenuValueTranshCanLS();
    static QString kMenuValueExternalLS();
    static QString kVersioningKeepHint();
    static QString kVersioningCleanOutDaysHint();
    static QString kVersioningCommandHint();
    static QString kVersioningSettingsLS();
    static QString kVersioningTypeLS();
    static QString kKeepLS();
    static QString kCleanOutDaysLS();
    static QString kCommandLS();
    static QString kValidNumberLS();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        int row;
        QString value;  // of the row's field; empty for None
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;
    QLineEdit* FieldOfRow(int row) const;
    void FolderTypePopupMenu_Open();
    void FolderTypePopupMenu_Change(int row);

    QGroupBox* mGroupBox;
    QComboBox* mTypeMenu;
    QStackedWidget* mPages;
    QLineEdit* mKeepField;
    QLineEdit* mCleanOutField;
    QLabel* mCommandLabel;
    QLineEdit* mCommandField;
    std::optional<Shown> mLoaded;
    QVariantMap mLoadedEntry;
};

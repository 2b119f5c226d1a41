#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "ui/common/checkedlist.h"

// The folder chooser: the panel of the device windows in which the user ticks the folders
// shared with a device. The window makes the controller on the panel's FolderListbox,
// binds it (SetController), fills it, and reads back what is checked:
//
//     mFolders = std::make_unique<CheckedFolderListController>(panel->FolderListbox());
//     panel->SetController(mFolders.get());
//     mFolders->Update(config->GetFoldersDict());
//     mFolders->SetCheckedFoldersForDevice(deviceID);  // editing a device
//     ...
//     mFolders->GetCheckedFolderIDs();                 // or CheckedFoldersChanged()

// One folder row.
class CheckedFolderListItem : public CheckedListItem {
public:
    // Shown in column 1; the folder ID is shown when it is empty.
    QString Label;
    QString Path;
    QString Type;
    // The devices the folder is shared with. A list: a folder has few, and a set per row
    // costs more to make than all its lookups save.
    QStringList deviceIDLookupDict;

    // The tip's text taken apart at its values: looked up and taken apart once for all the
    // rows of a fill, so that each row only joins the pieces. Filled, it reads exactly as
    // kExpandedTextLS().arg(Label, id, Path, Type, line end).
    class ExpandedTextPattern {
    public:
        // Of kExpandedTextLS(), or of another text with the same five places.
        ExpandedTextPattern();
        explicit ExpandedTextPattern(const QString& text);
        QString Fill(const CheckedFolderListItem& item) const;

    private:
        // The text as it is looked up, filled by arg when it cannot be taken apart.
        QString mText;
        // The text around the values: one piece more than values.
        QStringList mPieces;
        // The value after each piece but the last: 0 Label, 1 id, 2 Path, 3 Type, 4 line end.
        QList<int> mValues;
    };

    // From a folder dictionary: id ("id", else empty), Label, Type and Path ("label",
    // "type", "path", else "<unknown>"), the devices of "devices", the search text
    // "label id path" and the tip (SetExpandedText).
    void ReadFolderDictionary(const QVariantMap& folder);
    void ReadFolderDictionary(const QVariantMap& folder, const ExpandedTextPattern& tip);
    // The tip: the lines "Label: ", "ID: ", "Path: " and "Type: " with their values.
    void SetExpandedText();
    void SetExpandedText(const ExpandedTextPattern& tip);

    static QString kExpandedTextLS();
};

class CheckedFolderListController : public CheckedListController {
public:
    using CheckedListController::CheckedListController;

    // The folders checked now.
    QSet<QString> CheckedFolderIDs;
    // The folders SetCheckedFoldersForDevice found checked.
    QSet<QString> OriginalCheckedList;
    // Checked now but not originally, and originally but no longer; appended to by each
    // CheckedFoldersChanged.
    QStringList AddedFolderIDs;
    QStringList RemovedFolderIDs;

    // Adds a row for each folder dictionary in order. A folder labelled with the signed-in
    // e-mail address (in any letter case) shows the name of its directory when that
    // exists; its search text and tip keep the label.
    void Update(const QVariantList& folders);
    std::shared_ptr<CheckedFolderListItem> FolderDictToItem(const QVariantMap& folder) const;
    std::shared_ptr<CheckedFolderListItem> FolderDictToItem(
        const QVariantMap& folder, const CheckedFolderListItem::ExpandedTextPattern& tip) const;
    // Checks the rows of the folders that hold a share of the device (see recordids.h: a
    // share may spell its device's ID in another letter case), keeping them as the original
    // choice, and unchecks the others.
    void SetCheckedFoldersForDevice(const QString& deviceID);
    // The checked folder IDs, hidden rows too; in no set order.
    QStringList GetCheckedFolderIDs() const;
    // Fills AddedFolderIDs and RemovedFolderIDs; true when either got an ID.
    bool CheckedFoldersChanged();
    QString GetLabelOrID(const CheckedFolderListItem& item) const;

protected:
    QString ShownText(const CheckedListItem& item) const override;
    void CheckChanged(const CheckedListItem& item) override;
};

// The folder chooser's panel, 440 × 232: search icon, search field, FolderListbox.
class ChooseFoldersContainerControl : public CheckedListPanel {
    Q_OBJECT

public:
    explicit ChooseFoldersContainerControl(QWidget* parent = nullptr);

    ListView* FolderListbox() const { return List(); }

    static QString kAddDeviceFoldersListboxHintLS();
    static QString kFoldersHeadingLS();
};

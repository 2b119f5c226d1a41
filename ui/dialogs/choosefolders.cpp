#include "ui/dialogs/choosefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>

#include "core/app.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "ui/common/listview.h"

using Corvel::Text;

namespace {

// The name of the directory at the path, or nothing when there is none.
QString existingDirectoryName(const QString& path) {
    const QFileInfo directory(QDir::cleanPath(path));
    return directory.isDir() ? directory.fileName() : QString();
}

}  // namespace

void CheckedFolderListItem::ReadFolderDictionary(const QVariantMap& folder) {
    const QString unknown = QStringLiteral("<unknown>");
    id = folder.value(QStringLiteral("id")).toString();
    Label = folder.value(QStringLiteral("label"), unknown).toString();
    Type = folder.value(QStringLiteral("type"), unknown).toString();
    Path = folder.value(QStringLiteral("path"), unknown).toString();
    // Built in one allocation: a long folder list makes thousands of these.
    rowText = Label % u' ' % id % u' ' % Path;
    SetExpandedText();
    const QVariantList devices = folder.value(QStringLiteral("devices")).toList();
    deviceIDLookupDict.reserve(devices.size());
    for (const QVariant& device : devices) {
        deviceIDLookupDict.append(device.toMap().value(QStringLiteral("deviceID")).toString());
    }
}

void CheckedFolderListItem::SetExpandedText() {
    expandedText = kExpandedTextLS().arg(Label, id, Path, Type, Corvel::CR());
}

QString CheckedFolderListItem::kExpandedTextLS() {
    //: The tip over a folder's name: its label, ID, path and type; %5 is a line end
    //% "Label: %1%5ID: %2%5Path: %3%5Type: %4"
    return Text(QT_TRID_NOOP("CheckedFolderListItem.kExpandedTextLS"),
                u"Label: %1%5ID: %2%5Path: %3%5Type: %4");
}

void CheckedFolderListController::Update(const QVariantList& folders) {
    const App* app = corvelApp;
    const QString emailAddress = app ? app->emailAddress : QString();
    for (const QVariant& folder : folders) {
        const auto item = FolderDictToItem(folder.toMap());
        if (item->Label.compare(emailAddress, Qt::CaseInsensitive) == 0) {
            const QString name = existingDirectoryName(item->Path);
            if (!name.isEmpty()) {
                item->Label = name;
            }
        }
        AddItem(item);
    }
}

std::shared_ptr<CheckedFolderListItem> CheckedFolderListController::FolderDictToItem(
    const QVariantMap& folder) const {
    auto item = std::make_shared<CheckedFolderListItem>();
    item->ReadFolderDictionary(folder);
    return item;
}

void CheckedFolderListController::SetCheckedFoldersForDevice(const QString& deviceID) {
    PresetChecks(
        [&deviceID](const CheckedListItem& item) {
            return static_cast<const CheckedFolderListItem&>(item).deviceIDLookupDict.contains(
                deviceID);
        },
        CheckedFolderIDs, OriginalCheckedList);
}

QStringList CheckedFolderListController::GetCheckedFolderIDs() const {
    return CheckedFolderIDs.values();
}

bool CheckedFolderListController::CheckedFoldersChanged() {
    return AppendChanges(CheckedFolderIDs, OriginalCheckedList, AddedFolderIDs, RemovedFolderIDs);
}

QString CheckedFolderListController::GetLabelOrID(const CheckedFolderListItem& item) const {
    return item.Label.isEmpty() ? item.id : item.Label;
}

QString CheckedFolderListController::ShownText(const CheckedListItem& item) const {
    return GetLabelOrID(static_cast<const CheckedFolderListItem&>(item));
}

void CheckedFolderListController::CheckChanged(const CheckedListItem& item) {
    if (item.Checked) {
        CheckedFolderIDs.insert(item.id);
    } else {
        CheckedFolderIDs.remove(item.id);
    }
}

ChooseFoldersContainerControl::ChooseFoldersContainerControl(QWidget* parent)
    : CheckedListPanel({.size = {440, 232},
                        .searchFieldLeft = 32,
                        .searchFieldRightMargin = 0,
                        .heading = kFoldersHeadingLS(),
                        .listTip = kAddDeviceFoldersListboxHintLS(),
                        .searchHint = Corvel::kFolderForDeviceHintTextLS(),
                        .listFirstInTabOrder = false},
                       parent) {
    setObjectName(QStringLiteral("ChooseFoldersContainerControl"));
    FolderListbox()->setObjectName(QStringLiteral("FolderListbox"));
}

QString ChooseFoldersContainerControl::kAddDeviceFoldersListboxHintLS() {
    //% "Select the folders you wish to corvel with this device"
    return Text(QT_TRID_NOOP("ChooseFoldersContainerControl.kAddDeviceFoldersListboxHintLS"),
                u"Select the folders you wish to corvel with this device");
}

QString ChooseFoldersContainerControl::kFoldersHeadingLS() {
    //% "Folders"
    return Text(QT_TRID_NOOP("ChooseFoldersContainerControl.kFoldersHeadingLS"), u"Folders");
}

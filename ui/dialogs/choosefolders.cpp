/*
 * Builds folder rows for the device windows' chooser from folder dictionaries, each row with a
 * search text and a tip made from a translated pattern. The pattern is split once into fixed
 * pieces and value slots, so a long list fills every tip by concatenation instead of by arg.
 * Update shares one parsed pattern across all rows, and swaps a label that equals the user's email
 * address for the name of the folder's directory. Checks are preset from the folders already
 * shared with a device and compared with later checks, as in the device chooser.
 */
#include "ui/dialogs/choosefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>
#include <algorithm>

#include "config/configuration.h"
#include "config/recordids.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "ui/common/dictionaryvalues.h"
#include "ui/common/listview.h"

using Corvel::Text;

namespace {

// The name of the directory at the path, or nothing when there is none.
QString existingDirectoryName(const QString& path) {
    // cleanPath drops a trailing separator, so "/data/Photos/" still names "Photos" rather than an
    // empty string.
    const QFileInfo directory(QDir::cleanPath(path));
    return directory.isDir() ? directory.fileName() : QString();
}

}  // namespace

CheckedFolderListItem::ExpandedTextPattern::ExpandedTextPattern()
    : ExpandedTextPattern(kExpandedTextLS()) {}

CheckedFolderListItem::ExpandedTextPattern::ExpandedTextPattern(const QString& text) : mText(text) {
    // arg places five marks where it would place the values; the pieces between the marks
    // are the text around the values. Marks are characters for private use, which no
    // translation holds; a text that holds one anyway is filled by arg row by row.
    constexpr char16_t kFirstMark = 0xE000;
    constexpr int kValues = 5;
    for (const QChar character : std::as_const(mText)) {
        if (character.unicode() >= kFirstMark && character.unicode() < kFirstMark + kValues) {
            return;
        }
    }
    QString marks[kValues];
    for (int value = 0; value < kValues; ++value) {
        marks[value] = QChar(char16_t(kFirstMark + value));
    }
    // With the default pattern this gives "Label: " M0 M4 "ID: " M1 M4 "Path: " M2 M4 "Type: " M3,
    // where Mn is mark n.
    const QString marked = mText.arg(marks[0], marks[1], marks[2], marks[3], marks[4]);
    QString piece;
    for (const QChar character : marked) {
        const int value = character.unicode() - kFirstMark;
        // Continuing that example, the pieces are "Label: ", "", "ID: ", "", "Path: ", "", "Type:
        // ", "" and the values are 0, 4, 1, 4, 2, 4, 3. There is always one piece more than
        // values, and a value may repeat or be absent as the translation has it.
        if (value >= 0 && value < kValues) {
            mPieces << piece;
            mValues << value;
            piece.clear();
        } else {
            piece += character;
        }
    }
    // The text after the last mark, possibly empty, closes the list.
    mPieces << piece;
}

QString CheckedFolderListItem::ExpandedTextPattern::Fill(const CheckedFolderListItem& item) const {
    const QString lineEnd = Corvel::CR();
    if (mPieces.isEmpty()) {
        // The arguments follow the marks' order: label, ID, path, type, line end.
        return mText.arg(item.Label, item.id, item.Path, item.Type, lineEnd);
    }
    // Indexed by the value numbers the constructor recorded.
    const QString* values[] = {&item.Label, &item.id, &item.Path, &item.Type, &lineEnd};
    qsizetype size = 0;
    for (const QString& piece : mPieces) {
        size += piece.size();
    }
    for (const int value : mValues) {
        // Summing the pieces and the values gives the exact final length.
        size += values[value]->size();
    }
    // Every row makes this text: one allocation, not one per piece.
    QString text;
    text.reserve(size);
    for (qsizetype index = 0; index < mValues.size(); ++index) {
        text += mPieces.at(index);
        text += *values[mValues.at(index)];
    }
    // mPieces holds one more entry than mValues, so the tail piece is added last.
    text += mPieces.last();
    return text;
}

void CheckedFolderListItem::ReadFolderDictionary(const QVariantMap& folder) {
    // Parses the pattern afresh on each call; Update passes one shared pattern instead.
    ReadFolderDictionary(folder, ExpandedTextPattern());
}

void CheckedFolderListItem::ReadFolderDictionary(const QVariantMap& folder,
                                                 const ExpandedTextPattern& tip) {
    const QString unknown = QStringLiteral("<unknown>");
    const auto [idValue, label, type, path, devicesValue] = DictionaryValues(
        folder, {QLatin1StringView("id"), QLatin1StringView("label"), QLatin1StringView("type"),
                 QLatin1StringView("path"), QLatin1StringView("devices")});
    // A missing id gives an empty ID; a missing label, type or path shows as "<unknown>".
    id = idValue ? idValue->toString() : QString();
    Label = label ? label->toString() : unknown;
    Type = type ? type->toString() : unknown;
    Path = path ? path->toString() : unknown;
    // Built in one allocation: a long folder list makes thousands of these.
    rowText = Label % u' ' % id % u' ' % Path;
    SetExpandedText(tip);
    const QVariantList devices = devicesValue ? devicesValue->toList() : QVariantList();
    deviceIDLookupDict.reserve(devices.size());
    for (const QVariant& device : devices) {
        // Each share's "deviceID", or an empty string when a share has none; the list keeps the
        // dictionary's order.
        deviceIDLookupDict.append(device.toMap().value(QStringLiteral("deviceID")).toString());
    }
}

void CheckedFolderListItem::SetExpandedText() {
    SetExpandedText(ExpandedTextPattern());
}

void CheckedFolderListItem::SetExpandedText(const ExpandedTextPattern& tip) {
    expandedText = tip.Fill(*this);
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
    // Parsed once for all rows of this update.
    const CheckedFolderListItem::ExpandedTextPattern tip;
    // The view makes the rows at once and fills each as soon as its item is made, while the
    // folder's dictionary is still at hand.
    AddItems(folders.size(), [&](qsizetype index) {
        const auto item = FolderDictToItem(folders.at(index).toMap(), tip);
        // A label equal to the user's email address in any letter case is replaced by the
        // directory's name, so path "/data/Photos" gives "Photos". An empty address matches only
        // empty labels.
        if (item->Label.compare(emailAddress, Qt::CaseInsensitive) == 0) {
            const QString name = existingDirectoryName(item->Path);
            // A path that is not an existing directory keeps the label as read.
            if (!name.isEmpty()) {
                item->Label = name;
            }
        }
        return item;
    });
}

std::shared_ptr<CheckedFolderListItem> CheckedFolderListController::FolderDictToItem(
    const QVariantMap& folder) const {
    return FolderDictToItem(folder, CheckedFolderListItem::ExpandedTextPattern());
}

std::shared_ptr<CheckedFolderListItem> CheckedFolderListController::FolderDictToItem(
    const QVariantMap& folder, const CheckedFolderListItem::ExpandedTextPattern& tip) const {
    auto item = std::make_shared<CheckedFolderListItem>();
    item->ReadFolderDictionary(folder, tip);
    return item;
}

void CheckedFolderListController::SetCheckedFoldersForDevice(const QString& deviceID) {
    // One index serves every row's comparison in this call.
    const Corvel::DeviceIndex devices(Corvel::Configuration::GetInstance()->devices);
    PresetChecks(
        [&](const CheckedListItem& item) {
            const QStringList& shares =
                static_cast<const CheckedFolderListItem&>(item).deviceIDLookupDict;
            // A folder is checked when any of its shares is the same device as deviceID by the
            // index, so IDs spelled differently still match.
            return std::any_of(shares.cbegin(), shares.cend(),
                               [&](const QString& share) { return devices.Same(share, deviceID); });
        },
        CheckedFolderIDs, OriginalCheckedList);
}

QStringList CheckedFolderListController::GetCheckedFolderIDs() const {
    return CheckedFolderIDs.values();
}

bool CheckedFolderListController::CheckedFoldersChanged() {
    // Appends to the added and removed lists without clearing them first.
    return AppendChanges(CheckedFolderIDs, OriginalCheckedList, AddedFolderIDs, RemovedFolderIDs);
}

QString CheckedFolderListController::GetLabelOrID(const CheckedFolderListItem& item) const {
    return item.Label.isEmpty() ? item.id : item.Label;
}

QString CheckedFolderListController::ShownText(const CheckedListItem& item) const {
    return GetLabelOrID(static_cast<const CheckedFolderListItem&>(item));
}

void CheckedFolderListController::CheckChanged(const CheckedListItem& item) {
    // Unlike the device chooser, an empty folder ID also enters the set when checked.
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

#include "ui/lists/folderlistitem.h"

#include <QDateTime>

#include "core/extensions.h"
#include "core/texts.h"

using Corvel::Text;

namespace {

QString kLabelLine() {
    //% "Label: %1"
    return Text(QT_TRID_NOOP("FolderListItem.kLabelLine"), u"Label: %1");
}

QString kIDLine() {
    //% "ID: %1"
    return Text(QT_TRID_NOOP("FolderListItem.kIDLine"), u"ID: %1");
}

QString kPathLine() {
    //% "Path: %1"
    return Text(QT_TRID_NOOP("FolderListItem.kPathLine"), u"Path: %1");
}

QString kTypeLine() {
    //% "Type: %1"
    return Text(QT_TRID_NOOP("FolderListItem.kTypeLine"), u"Type: %1");
}

FolderListItem::Clock& CurrentClock() {
    static FolderListItem::Clock clock;
    return clock;
}

// A signed difference: a clock set back after a stamp keeps the flag on until it has
// passed the stamp by the full time again.
bool Recent(qint64 stamp) {
    return FolderListItem::Now() - stamp < FolderListItem::kActivitySeconds;
}

}  // namespace

void FolderListItem::SetExpandedText() {
    expandedText = QStringList{kLabelLine().arg(Label), kIDLine().arg(id), kPathLine().arg(Path),
                               kTypeLine().arg(Type)}
                       .join(Corvel::CR());
}

bool FolderListItem::CurrentlyDownloading() const {
    return Recent(LastDownloadProgressEvent);
}

void FolderListItem::SetCurrentlyDownloading(bool value) {
    if (value) {
        LastDownloadProgressEvent = Now();
    }
}

bool FolderListItem::CurrentlyUploading() const {
    return Recent(LastRemoteDownloadProgressEvent);
}

void FolderListItem::SetCurrentlyUploading(bool value) {
    if (value) {
        LastRemoteDownloadProgressEvent = Now();
    }
}

bool FolderListItem::CurrentlySyncing() const {
    return CurrentlyDownloading() || CurrentlyUploading();
}

void FolderListItem::SetClock(Clock clock) {
    CurrentClock() = std::move(clock);
}

qint64 FolderListItem::Now() {
    const Clock& clock = CurrentClock();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

/*
 * Builds a folder row's four-line expanded text and keeps its download and upload activity flags.
 * The expanded text comes from four translated line texts, each split once at its "%1" placeholder
 * so that many rows can share one lookup. The activity flags are timestamps compared against a
 * replaceable clock, so they switch off by themselves after kActivitySeconds.
 */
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

// A function-local static: every row and every Now() call share this one clock, which stays empty
// until SetClock stores a function.
FolderListItem::Clock& CurrentClock() {
    static FolderListItem::Clock clock;
    return clock;
}

// A signed difference: a clock set back after a stamp keeps the flag on until it has
// passed the stamp by the full time again.
bool Recent(qint64 stamp) {
    // A stamp of 100 with Now() at 129 gives 29, which is below 30, so the flag is on; at 130 it
    // is off. A stamp of 0 reads as long ago under the system clock.
    return FolderListItem::Now() - stamp < FolderListItem::kActivitySeconds;
}

}  // namespace

// "Label: %1" splits into before "Label: " and an empty after, so the value is written between the
// two pieces.
FolderListItem::ExpandedTextLines FolderListItem::ExpandedTextLines::Current() {
    const auto split = [](const QString& line) {
        // A translation without the placeholder shows its text and then the value.
        const QString placeholder = QStringLiteral("%1");
        const qsizetype at = line.indexOf(placeholder);
        return at < 0 ? Line{line, QString()}
                      : Line{line.left(at), line.mid(at + placeholder.size())};
    };
    return {split(kLabelLine()), split(kIDLine()), split(kPathLine()), split(kTypeLine())};
}

void FolderListItem::SetExpandedText() {
    WriteExpandedText(ExpandedTextLines::Current());
}

void FolderListItem::WriteExpandedText(const ExpandedTextLines& lines) {
    const QString lineEnd = Corvel::CR();
    // The array's order sets the line order. Each element refers to the members of lines, which
    // lets the loop below recognise the label line by its address.
    const std::pair<const ExpandedTextLines::Line&, const QString&> parts[] = {
        {lines.label, Label}, {lines.id, id}, {lines.path, Path}, {lines.type, Type}};
    // Every row makes this text: one allocation, not one per piece.
    qsizetype size = 3 * lineEnd.size();
    for (const auto& [line, value] : parts) {
        size += line.before.size() + value.size() + line.after.size();
    }
    QString text;
    text.reserve(size);
    for (const auto& [line, value] : parts) {
        // A line end goes before every line except the first, which makes three for four lines, as
        // the reserve above counted.
        if (&line != &lines.label) {
            text += lineEnd;
        }
        text += line.before;
        text += value;
        text += line.after;
    }
    expandedText = text;
}

bool FolderListItem::CurrentlyDownloading() const {
    return Recent(LastDownloadProgressEvent);
}

void FolderListItem::SetCurrentlyDownloading(bool value) {
    // A false value leaves the old stamp alone.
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
    // An empty std::function tests false, so Now() falls back to the system clock.
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

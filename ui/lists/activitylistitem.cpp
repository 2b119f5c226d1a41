/*
 * Fills activity rows from daemon events and keeps each row's time in three forms. Every maker
 * reads the event's data through dataOf and pulls values with text, where missing or null gives a
 * fallback and any other non-text throws. Each maker then sets rowText and Type and builds
 * expandedText as lines joined by Corvel::CR. SetTime fixes the shown moment and the sort key up
 * front, and TimeString formats the shown moment lazily from it.
 */
#include "ui/lists/activitylistitem.h"

#include <QJsonArray>
#include <QLocale>
#include <QStringList>

#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/identifiers.h"

using Corvel::ActivityTypes;
using Corvel::EventItem;

namespace {

const QString kUnknown = QStringLiteral("<unknown>");

// The event's data, which every maker needs.
const QJsonObject& dataOf(const EventItem& event) {
    // Every maker calls this first, so an event without data throws before any field of the row
    // changes.
    if (!event.data) {
        throw Corvel::NilObjectException(QStringLiteral("The event has no data"));
    }
    return *event.data;
}

// A value of the data as text: the fallback when the key is missing or null.
QString text(const QJsonValue& value, QLatin1String key, const QString& fallback = kUnknown) {
    // Undefined covers a missing key, and both it and JSON null take the fallback, so a maker can
    // choose an empty text instead of "<unknown>".
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (!value.isString()) {
        throw Corvel::TypeMismatchException(
            QStringLiteral("The event's \"%1\" is not a text").arg(key));
    }
    return value.toString();
}

QString text(const QJsonObject& data, QLatin1String key, const QString& fallback = kUnknown) {
    return text(data.value(key), key, fallback);
}

QString lines(const QStringList& list) {
    return list.join(Corvel::CR());
}

}  // namespace

void ActivityListItem::SetTime(const QDateTime& time) {
    mTime = time;
    // A null time stays null in mTime while mShown takes the current moment, so the row still
    // shows and sorts by when it was made.
    mShown = time.isNull() ? QDateTime::currentDateTime() : time;
    // Integer division truncates toward zero, for moments before 1970 too.
    mSortTime = mShown.toMSecsSinceEpoch() / 1000;
    // Cleared so TimeString formats the new moment instead of returning the text of an earlier
    // one.
    mTimeString.clear();
}

QString ActivityListItem::TimeString() const {
    // An invalid shown moment yields an empty text, and formatting is tried again on each call
    // since nothing is cached.
    if (mTimeString.isEmpty() && mShown.isValid()) {
        mTimeString = QLocale().toString(mShown, QLocale::ShortFormat);
    }
    return mTimeString;
}

QString ActivityListItem::SQLTimeText() const {
    return mShown.isValid() ? mShown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

void ActivityListItem::MakeDeviceConnectedActivity(const EventItem& event) {
    const QJsonObject& data = dataOf(event);
    const QString name = text(data, QLatin1String("deviceName"));
    const QString address = text(data, QLatin1String("addr"));
    rowText =
        QStringLiteral("Device ") + qwrap(name) + QStringLiteral(" connected ") + pwrap(address);
    Type = ActivityTypes::DeviceConnected;
    const QString id = text(data, QLatin1String("id"));
    expandedText =
        lines({QStringLiteral("Device Connected"), QStringLiteral("Device Name: ") + name,
               QStringLiteral("Device ID: ") + Corvel::splitDeviceID(id),
               QStringLiteral("Device Address: ") + address});
}

void ActivityListItem::MakeDeviceDisconnectedActivity(const EventItem& event) {
    const QJsonObject& data = dataOf(event);
    // An empty fallback, not "<unknown>", lets the row text below leave out the device part when
    // the name is missing or null.
    const QString name = text(data, QLatin1String("deviceName"), QString());
    const QString error = text(data, QLatin1String("error"));
    const QString reason = pwrap(QStringLiteral("Error: ") + error);
    rowText = name.isEmpty() ? QStringLiteral("Device was disconnnected. ") + reason
                             : QStringLiteral("Device ") + qwrap(name) +
                                   QStringLiteral(" was disconnnected. ") + reason;
    Type = ActivityTypes::DeviceDisconnected;
    const QString id = text(data, QLatin1String("id"));
    expandedText = lines({QStringLiteral("Device Disconnected"),
                          QStringLiteral("Device ID: ") + Corvel::splitDeviceID(id),
                          QStringLiteral("Error: ") + error});
}

void ActivityListItem::MakeFolderErrorsActivity(const EventItem& event) {
    const QJsonObject& data = dataOf(event);
    const QString folder = text(data, QLatin1String("folder"));
    QJsonArray errors;
    QString count;
    const QLatin1String errorsKey("errors");
    // A missing or null list leaves both errors and count empty, so the row text ends with pwrap
    // of an empty text and the tip has only its two heading lines.
    if (const QJsonValue value = data.value(errorsKey); !value.isUndefined() && !value.isNull()) {
        if (!value.isArray()) {
            throw Corvel::TypeMismatchException(
                QStringLiteral("The event's \"errors\" is not a list"));
        }
        errors = value.toArray();
        // Three entries give "3 errors", one gives "1 error" and an empty list gives "0 errors".
        count = errors.size() == 1 ? QStringLiteral("1 error")
                                   : QString::number(errors.size()) + QStringLiteral(" errors");
    }
    rowText = QStringLiteral("Folder Error: folder ") + qwrap(folder) + u' ' + pwrap(count);
    Type = ActivityTypes::FolderErrors;

    QStringList tip{QStringLiteral("Folder Errors"), QStringLiteral("folder ") + folder};
    // rowText and Type are already set here, so a bad element throws with the row half filled and
    // expandedText unchanged.
    for (const QJsonValue& element : std::as_const(errors)) {
        if (!element.isObject()) {
            throw Corvel::TypeMismatchException(
                QStringLiteral("An element of the event's \"errors\" is not a dictionary"));
        }
        const QJsonObject entry = element.toObject();
        for (const auto& [key, label] :
             {std::pair{QLatin1String("error"), QLatin1String("Error: ")},
              std::pair{QLatin1String("path"), QLatin1String("Path: ")}}) {
            // Keys are checked with contains, so an absent key adds no line, while a present null
            // adds the label with an empty text.
            if (entry.contains(key)) {
                tip << label + text(entry, key, QString());
            }
        }
    }
    expandedText = lines(tip);
}

void ActivityListItem::MakeItemFinishedActivity(const EventItem& event) {
    const QJsonObject& data = dataOf(event);
    const QString item = text(data, QLatin1String("item"));
    const QString folder = text(data, QLatin1String("folder"));
    // A missing "error" counts as none, as null does: the file finished.
    const QJsonValue error = data.value(QLatin1String("error"));
    // Any other value, even an empty text, marks the file as failed. A non-text value then throws
    // when the tip reads it, after Type and rowText are set.
    const bool failed = !error.isUndefined() && !error.isNull();
    const QString where = qwrap(item) + QStringLiteral(" in folder ") + qwrap(folder);
    Type = failed ? ActivityTypes::ItemError : ActivityTypes::ItemFinished;
    rowText = (failed ? QStringLiteral("File Error: ") : QStringLiteral("File Finished: ")) + where;

    const QString action = text(data, QLatin1String("action"));
    const QString kind = text(data, QLatin1String("type"));
    QStringList tip;
    if (failed) {
        tip << QStringLiteral("File Error") << QStringLiteral("File Name: ") + item
            << QStringLiteral("Error: ") + text(error, QLatin1String("error"));
    } else {
        tip << QStringLiteral("File Finished") << QStringLiteral("File Name: ") + item;
    }
    tip << QStringLiteral("Type: ") + kind << QStringLiteral("Action: ") + action
        << QStringLiteral("Folder: ") + folder;
    expandedText = lines(tip);
}

void ActivityListItem::MakeItemStartedActivity(const EventItem& event) {
    const QJsonObject& data = dataOf(event);
    const QString item = text(data, QLatin1String("item"));
    const QString folder = text(data, QLatin1String("folder"));
    rowText = QStringLiteral("File Started: ") + qwrap(item) + QStringLiteral(" in folder ") +
              qwrap(folder);
    Type = ActivityTypes::ItemStarted;
    const QString action = text(data, QLatin1String("action"));
    const QString kind = text(data, QLatin1String("type"));
    expandedText = lines({QStringLiteral("File Started"), QStringLiteral("File Name: ") + item,
                          QStringLiteral("File Type: ") + kind, QStringLiteral("Action: ") + action,
                          QStringLiteral("Folder: ") + folder});
}

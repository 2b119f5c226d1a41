/*
 * Turns one polled event record into developer text, a QVariantMap or compact JSON. GetText writes
 * a four-line header and then looks up a per-type writer in kTypeTexts by the event's type number.
 * Most writers pass a list of Field entries to flatText, which uses a Lines builder to write one
 * "key: value" line for each listed key the data holds. Nested writers walk records and lists
 * themselves, passing a depth that becomes leading tabs. listText puts an "Events:" line in front
 * and joins the text of each record. Every call builds its own Lines, so calls share no state.
 */
#include "devtools/eventitemtext.h"

#include <QJsonDocument>
#include <array>
#include <initializer_list>

#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "devtools/eventvalues.h"
#include "polling/events.h"

namespace Corvel::EventItemText {

using namespace EventValues;

namespace {

// How a key's value is written after its label.
enum class Kind {
    Text,
    Integer,
    Boolean,
    TextOrNullWord,   // null writes "null"
    TextOrBareLabel,  // null writes the label without its blank, and nothing after it
};

// One key to look up exactly as spelled, plus how to write its value; entries written as {key}
// keep the Text default.
struct Field {
    QLatin1String key;
    Kind kind = Kind::Text;
};

// The text being built: whole lines, each ending with the platform's line end.
class Lines {
public:
    // Writes depth TABs, the label, the value and mEnd; the empty default value allows heading
    // lines such as "addrs: " with nothing after them.
    void add(int depth, QStringView label, const QString& value = {}) {
        mText += QString(depth, u'\t');
        mText += label;
        mText += value;
        mText += mEnd;
    }

    // The label "key: " and the value, written as its kind says.
    void addValue(int depth, const Field& field, const QJsonValue& value) {
        // The key serves as the label and is also passed to each converter together with the
        // value.
        const QString key = field.key;
        const QString label = key + QLatin1String(": ");
        // Each case returns, so a line is written exactly once for each call.
        switch (field.kind) {
            case Kind::Text:
                return add(depth, label, Text(value, key));
            case Kind::Integer:
                return add(depth, label, IntegerText(value, key));
            case Kind::Boolean:
                return add(depth, label, BooleanText(value, key));
            case Kind::TextOrNullWord:
                return add(depth, label,
                           value.isNull() ? QStringLiteral("null") : Text(value, key));
            case Kind::TextOrBareLabel:
                if (value.isNull()) {
                    // chopped(1) removes only the trailing blank, so a null "User" writes "User:"
                    // with nothing after it.
                    return add(depth, label.chopped(1));
                }
                return add(depth, label, Text(value, key));
        }
    }

    // One line for each field the record holds, in the fields' order.
    void addFields(int depth, const QJsonObject& record, std::initializer_list<Field> fields) {
        for (const Field& field : fields) {
            // A key the record lacks writes no line and takes no place, so the output follows the
            // order of the fields, not the order of the data.
            if (const auto found = record.constFind(field.key); found != record.constEnd()) {
                addValue(depth, field, *found);
            }
        }
    }

    QString text() const { return mText; }

private:
    // The line end is fetched once for each builder and reused for every line.
    const QString mEnd = CR();
    QString mText;
};

// Every line is written at depth 0 from the event's data record.
QString flatText(const EventItem& event, std::initializer_list<Field> fields) {
    Lines lines;
    lines.addFields(0, Data(event), fields);
    return lines.text();
}

// Writes one address record one level down, in the fixed order from Fragment to Opaque; key is
// passed to Record with the value.
void addAddressRecord(Lines& lines, const QJsonValue& value, const QString& key) {
    lines.addFields(1, Record(value, key),
                    {{QLatin1String("Fragment")},
                     {QLatin1String("RawQuery")},
                     {QLatin1String("Scheme")},
                     {QLatin1String("Path")},
                     {QLatin1String("RawPath")},
                     {QLatin1String("User"), Kind::TextOrBareLabel},
                     {QLatin1String("ForceQuery"), Kind::Boolean},
                     {QLatin1String("Host")},
                     {QLatin1String("Opaque")}});
}

// The time check comes before any line is built, so a missing time gives an exception rather than
// a partial header.
QString header(const EventItem& event) {
    if (!event.time.isValid()) {
        throw NilObjectException(QStringLiteral("The event has no time"));
    }
    Lines lines;
    lines.add(0, u"id: ", QString::number(event.id));
    lines.add(0, u"globalID: ", QString::number(event.globalID));
    lines.add(0, u"time: ", DateToText(event.time));
    lines.add(0, u"type: ", EventTypeToText(event.type));
    return lines.text();
}

using TypeText = QString (*)(const EventItem&);

// In the order of EventTypes; ConfigSaved has no lines of its own.
constexpr std::array<TypeText, 25> kTypeTexts{
    nullptr,
    DeviceConnectedText,
    DeviceDisconnectedText,
    DeviceDiscoveredText,
    DevicePausedText,
    DeviceRejectedText,
    DeviceResumedText,
    DownloadProgressText,
    FolderCompletionText,
    FolderErrorsText,
    FolderRejectedText,
    FolderScanProgressText,
    FolderSummaryText,
    ItemFinishedText,
    ItemStartedText,
    ListenAddressesChangedText,
    LocalChangeDetectedText,
    LocalIndexUpdatedText,
    LoginAttemptText,
    RemoteChangeDetectedText,
    RemoteDownloadProgressText,
    RemoteIndexUpdatedText,
    StartingText,
    StartupCompleteText,
    StateChangedText,
};

// Any exception from one record's GetText ends the loop, so no partial list is returned.
QString listText(const EventList& events) {
    QString text = QStringLiteral("Events:") + CR();
    for (const EventItem& event : events) {
        text += GetText(event);
    }
    return text;
}

}  // namespace

// Type-specific lines always follow the header lines.
QString GetText(const EventItem& event) {
    QString text = header(event);
    // Widening to qint64 lets the range check below reject negative and too-large enum values
    // before the array is indexed.
    const auto type = static_cast<qint64>(event.type);
    // Slot 0 is null and gives the header alone; for example, type number 7 selects
    // DownloadProgressText, and 25 or more writes only the header.
    if (type >= 0 && type < qint64(kTypeTexts.size()) && kTypeTexts[size_t(type)]) {
        text += kTypeTexts[size_t(type)](event);
    }
    return text;
}

// Unlike GetText and GetJSON, this never throws on a missing time; type is stored as its number,
// not its name.
QVariantMap GetDictionary(const EventItem& event) {
    return QVariantMap{
        {QStringLiteral("id"), event.id},
        {QStringLiteral("globalID"), event.globalID},
        {QStringLiteral("type"), static_cast<qint64>(event.type)},
        {QStringLiteral("time"), event.time.isValid() ? QVariant(event.time) : QVariant()},
        {QStringLiteral("data"), event.data ? QVariant(event.data->toVariantMap()) : QVariant()},
    };
}

// The same time check as header, made before any JSON is built.
QString GetJSON(const EventItem& event) {
    if (!event.time.isValid()) {
        throw NilObjectException(QStringLiteral("The event has no time"));
    }
    const QJsonObject object{
        {QStringLiteral("id"), event.id},
        {QStringLiteral("globalID"), event.globalID},
        {QStringLiteral("type"), EventTypeToText(event.type)},
        {QStringLiteral("time"), DateToText(event.time)},
        {QStringLiteral("data"), event.data ? QJsonValue(*event.data) : QJsonValue()},
    };
    // toJson yields UTF-8 bytes, which are decoded back into a QString.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString DeviceConnectedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("addr")},
                            {QLatin1String("id")},
                            {QLatin1String("deviceName")},
                            {QLatin1String("clientName")},
                            {QLatin1String("clientVersion")},
                            {QLatin1String("type")}});
}

QString DeviceDisconnectedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("error")}, {QLatin1String("id")}});
}

// With no "addrs" key the result is empty and has no heading; with a key that List rejects, only
// the heading is written.
QString DeviceDiscoveredText(const EventItem& event) {
    const QJsonObject& data = Data(event);
    const auto addresses = data.constFind(QLatin1String("addrs"));
    if (addresses == data.constEnd()) {
        return {};
    }
    Lines lines;
    lines.add(0, u"addrs: ");
    if (const std::optional<QJsonArray> list = List(*addresses, QStringLiteral("addrs"))) {
        for (const QJsonValue& address : *list) {
            // An empty label at depth 1 writes each address alone on its own tabbed line.
            lines.add(1, u"", Text(address, QStringLiteral("addrs")));
        }
    }
    return lines.text();
}

QString DevicePausedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("device")}});
}

QString DeviceRejectedText(const EventItem& event) {
    return flatText(
        event, {{QLatin1String("address")}, {QLatin1String("name")}, {QLatin1String("device")}});
}

QString DeviceResumedText(const EventItem& event) {
    // Writes exactly the same lines as a paused event, because both read only "device".
    return DevicePausedText(event);
}

// The data's keys are folders, each maps to a record of files, and each file maps to a record of
// counters; QJsonObject iterates keys in sorted order.
QString DownloadProgressText(const EventItem& event) {
    static constexpr std::array<QLatin1String, 8> kCounters{QLatin1String("Total"),
                                                            QLatin1String("Pulling"),
                                                            QLatin1String("CopiedFromOrigin"),
                                                            QLatin1String("Reused"),
                                                            QLatin1String("CopiedFromElsewhere"),
                                                            QLatin1String("Pulled"),
                                                            QLatin1String("BytesTotal"),
                                                            QLatin1String("BytesDone")};
    const QJsonObject& data = Data(event);
    Lines lines;
    for (auto folder = data.constBegin(); folder != data.constEnd(); ++folder) {
        lines.add(0, u"folder: ", folder.key());
        const QJsonObject files = Record(folder.value(), folder.key());
        for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
            lines.add(1, u"file: ", file.key());
            const QJsonObject counters = Record(file.value(), file.key());
            for (QLatin1String counter : kCounters) {
                // The counter is looked up with ValueIgnoringCase; an undefined result means the
                // counter is absent, and it is skipped.
                const QJsonValue value = ValueIgnoringCase(counters, counter);
                if (!value.isUndefined()) {
                    // The label comes from kCounters and not from the data, so "bytesTotal" in the
                    // data is written as "BytesTotal: ".
                    lines.addValue(2, {counter, Kind::Integer}, value);
                }
            }
        }
    }
    return lines.text();
}

QString FolderCompletionText(const EventItem& event) {
    return flatText(
        event,
        {{QLatin1String("completion")}, {QLatin1String("device")}, {QLatin1String("folder")}});
}

// The error records are written before the folder line, each one level down as an error line and
// then a path line.
QString FolderErrorsText(const EventItem& event) {
    const QJsonObject& data = Data(event);
    Lines lines;
    if (const auto errors = data.constFind(QLatin1String("errors")); errors != data.constEnd()) {
        if (const std::optional<QJsonArray> list = List(*errors, QStringLiteral("errors"))) {
            for (const QJsonValue& error : *list) {
                lines.addFields(1, Record(error, QStringLiteral("errors")),
                                {{QLatin1String("error")}, {QLatin1String("path")}});
            }
        }
    }
    // The folder line comes last, at depth 0.
    lines.addFields(0, data, {{QLatin1String("folder")}});
    return lines.text();
}

QString FolderRejectedText(const EventItem& event) {
    return flatText(
        event,
        {{QLatin1String("device")}, {QLatin1String("folder")}, {QLatin1String("folderLabel")}});
}

QString FolderScanProgressText(const EventItem& event) {
    return flatText(event, {{QLatin1String("total"), Kind::Integer},
                            {QLatin1String("rate"), Kind::Integer},
                            {QLatin1String("current"), Kind::Integer},
                            {QLatin1String("folder")}});
}

// The folder line comes first; the summary's fields follow one level down in the order listed
// below, and any it lacks are skipped.
QString FolderSummaryText(const EventItem& event) {
    const QJsonObject& data = Data(event);
    Lines lines;
    lines.addFields(0, data, {{QLatin1String("folder")}});
    if (const auto summary = data.constFind(QLatin1String("summary")); summary != data.constEnd()) {
        lines.addFields(1, Record(*summary, QStringLiteral("summary")),
                        {{QLatin1String("globalBytes"), Kind::Integer},
                         {QLatin1String("globalDeleted"), Kind::Integer},
                         {QLatin1String("globalFiles"), Kind::Integer},
                         {QLatin1String("ignorePatterns"), Kind::Boolean},
                         {QLatin1String("inSyncBytes"), Kind::Integer},
                         {QLatin1String("inSyncFiles"), Kind::Integer},
                         {QLatin1String("invalid")},
                         {QLatin1String("localBytes"), Kind::Integer},
                         {QLatin1String("localDeleted"), Kind::Integer},
                         {QLatin1String("localFiles"), Kind::Integer},
                         {QLatin1String("needBytes"), Kind::Integer},
                         {QLatin1String("needFiles"), Kind::Integer},
                         {QLatin1String("state")},
                         {QLatin1String("stateChanged")},
                         {QLatin1String("version"), Kind::Integer}});
    }
    return lines.text();
}

// A null error writes "error: null" rather than a bare label.
QString ItemFinishedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("item")},
                            {QLatin1String("folder")},
                            {QLatin1String("error"), Kind::TextOrNullWord},
                            {QLatin1String("type")},
                            {QLatin1String("action")}});
}

QString ItemStartedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("item")},
                            {QLatin1String("folder")},
                            {QLatin1String("type")},
                            {QLatin1String("action")}});
}

// The single "address" record comes first, then the "wan" and "lan" lists; records within one
// section follow each other with no separator line.
QString ListenAddressesChangedText(const EventItem& event) {
    const QJsonObject& data = Data(event);
    Lines lines;
    if (const auto address = data.constFind(QLatin1String("address")); address != data.constEnd()) {
        lines.add(0, u"address: ");
        addAddressRecord(lines, *address, QStringLiteral("address"));
    }
    for (QLatin1String section : {QLatin1String("wan"), QLatin1String("lan")}) {
        const auto records = data.constFind(section);
        if (records == data.constEnd()) {
            continue;
        }
        // The section name becomes the heading, for example "wan: ", and it is written even when
        // the list turns out unreadable.
        lines.add(0, QString(section + QLatin1String(": ")));
        if (const std::optional<QJsonArray> list = List(*records, section)) {
            for (const QJsonValue& record : *list) {
                addAddressRecord(lines, record, section);
            }
        }
    }
    return lines.text();
}

QString LocalChangeDetectedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("action")},
                            {QLatin1String("folderID")},
                            {QLatin1String("label")},
                            {QLatin1String("path")},
                            {QLatin1String("type")}});
}

QString LocalIndexUpdatedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("folder")}, {QLatin1String("items"), Kind::Integer}});
}

QString LoginAttemptText(const EventItem& event) {
    return flatText(event,
                    {{QLatin1String("username")}, {QLatin1String("success"), Kind::Boolean}});
}

QString RemoteChangeDetectedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("type")},
                            {QLatin1String("action")},
                            {QLatin1String("path")},
                            {QLatin1String("label")},
                            {QLatin1String("folderID")},
                            {QLatin1String("modifiedBy")}});
}

QString RemoteDownloadProgressText(const EventItem& event) {
    const QJsonObject& data = Data(event);
    Lines lines;
    if (const auto state = data.constFind(QLatin1String("state")); state != data.constEnd()) {
        lines.add(0, u"state: ");
        const QJsonObject files = Record(*state, QStringLiteral("state"));
        for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
            // Each file key becomes its own label, for example "a.txt: 3" at depth 1, with the
            // value read as an integer.
            lines.add(1, QString(file.key() + QLatin1String(": ")),
                      IntegerText(file.value(), file.key()));
        }
    }
    // device and folder come after the state block, not before it.
    lines.addFields(0, data, {{QLatin1String("device")}, {QLatin1String("folder")}});
    return lines.text();
}

QString RemoteIndexUpdatedText(const EventItem& event) {
    return flatText(event, {{QLatin1String("device")},
                            {QLatin1String("folder")},
                            {QLatin1String("items"), Kind::Integer}});
}

QString StartingText(const EventItem& event) {
    return flatText(event, {{QLatin1String("home")}});
}

QString StartupCompleteText(const EventItem& event) {
    // Without data this returns empty before flatText is reached.
    return event.data ? flatText(event, {{QLatin1String("myID")}}) : QString();
}

QString StateChangedText(const EventItem& event) {
    // Same guard as StartupCompleteText: no data gives empty text.
    if (!event.data) {
        return {};
    }
    return flatText(event, {{QLatin1String("folder")},
                            {QLatin1String("from")},
                            {QLatin1String("duration")},
                            {QLatin1String("to")}});
}

// Both overloads differ only in the list they take; they use the same rendering.
QString GetText(const Events& events) {
    return listText(events.events());
}

QString GetText(const RejectedEvents& events) {
    return listText(events.events());
}

}  // namespace Corvel::EventItemText

/*
 * Exercises the configuration store by feeding reply bodies to ParseGetRequest and checking the
 * resulting records, ID lookups, drives, observer notifications, log history and the JSON that
 * GetJson and GetDict write back. initTestCase wires the store into the app, captures debug output
 * and registers one Recorder observer for the whole run. Qt calls init before each test slot; it
 * reloads the same baseline document and then clears the captured lines and notifications, so
 * every test starts from the baseline with empty counters. The helpers serialize documents,
 * collect warnings logged after a given history position, and turn '~' into raw U+FEFF bytes.
 * Data-driven tests pair a _data slot whose rows the test slot reads with QFETCH.
 */
#include <QtTest>

#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/logger.h"
#include "core/secrets.h"
#include "core/texts.h"
#include "platform/debugoutput.h"
#include "tests/config/recordtestsupport.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace ServiceTestSupport;
using RecordTestSupport::firstDifference;

namespace {

// QJsonDocument::toJson without an argument writes the indented format, so these bodies differ
// byte-wise from the compact post that GetJson produces.
QByteArray bytes(const QJsonObject& doc) {
    return QJsonDocument(doc).toJson();
}

// Callers take History().size() before the call under test and pass it here, so only warnings that
// call logged are counted; notices and other severities are skipped.
QList<LogEntry> warningsSince(qsizetype start) {
    const QList<LogEntry>& history = corvelApp->logging->History();
    QList<LogEntry> warnings;
    for (qsizetype i = start; i < history.size(); ++i) {
        if (history.at(i).mSeverity == LogLevels::Warning) {
            warnings << history.at(i);
        }
    }
    return warnings;
}

// The text with each '~' written as a raw U+FEFF.
QByteArray withMarks(const char* text) {
    // Every '~' is replaced, so a text built here cannot hold a literal tilde.
    return QByteArray(text).replace('~', QByteArrayLiteral("\xEF\xBB\xBF"));
}

// Built once on first use and parsed by init before each test: folders f1 and f2, the second
// shared with kDeviceA, devices A and B, and kDeviceC as the only ignored device. The tests rely
// on it giving one drive and a first folder labelled "f1 label".
const QJsonObject& baseline() {
    static const QJsonObject doc =
        document({folder(QStringLiteral("f1"), QStringLiteral("/data/One")),
                  folder(QStringLiteral("f2"), QStringLiteral("/data/Two"), {kDeviceA})},
                 {device(kDeviceA), device(kDeviceB)}, {kDeviceC});
    return doc;
}

}  // namespace

// Each slot drives the single store returned by config() and inspects its public lists and lookups
// directly.
class StoreTest : public QObject {
    Q_OBJECT

private:
    // Filled by the DebugOutput recorder set in initTestCase; emptied by init after the baseline
    // parse.
    QStringList mDebugLines;
    // Stays registered for the whole run; its received list holds each dictionary the store
    // notifies, in order.
    Recorder mRecorder;

private slots:
    // Pointing corvelApp->config at the same store lets app code reach it too; the lambda captures
    // this, which lives for the whole run.
    void initTestCase() {
        corvelApp->config = config();
        Platform::DebugOutput::SetRecorder([this](const QString& line) { mDebugLines << line; });
        config()->RegisterObserver(&mRecorder);
    }

    // The order matters: the baseline parse notifies mRecorder and may write debug lines, so both
    // are cleared after it, and tests count from zero. Resetting initialDevice keeps the partner
    // device from being appended, clearing IsClosing lets notifications go out, and clearing
    // drives lets the baseline create its single drive anew.
    void init() {
        corvelApp->initialDevice.reset();
        corvelApp->IsClosing = false;
        config()->drives.clear();
        config()->ParseGetRequest(200, bytes(baseline()));
        mDebugLines.clear();
        mRecorder.received.clear();
    }

    // The post and the notification carry what the daemon sent, also what this client does
    // not know: a newer daemon's sections and keys must survive the round trip.
    void writesBackWhatItRead() {
        QJsonObject doc = baseline();
        // Mixed types, including a null inside an array, check that values are carried through as
        // they are rather than read into a fixed shape.
        const QJsonObject defaults{{QStringLiteral("folder"), QJsonObject{{"rescanIntervalS", 9}}},
                                   {QStringLiteral("ignores"), QJsonArray{1, "x", QJsonValue()}}};
        doc.insert(QStringLiteral("defaults"), defaults);
        // A null section must come back as null, not be dropped.
        doc.insert(QStringLiteral("pendingDevices"), QJsonValue());
        QJsonArray folders = doc.value(QStringLiteral("folders")).toArray();
        QJsonObject first = folders.at(0).toObject();
        // A key the folder record does not know, to be kept in the folder's written form.
        first.insert(QStringLiteral("newFolderKey"), QJsonArray{QStringLiteral("kept")});
        folders.replace(0, first);
        doc.insert(QStringLiteral("folders"), folders);

        config()->ParseGetRequest(200, bytes(doc));
        const QVariantMap written = config()->GetDict();

        QStringList keys = written.keys();
        keys.sort();
        // Nine keys: the seven sections the store reads plus the two unknown sections added above.
        QCOMPARE(keys, (QStringList{"defaults", "devices", "folders", "gui", "ignoredDevices",
                                    "ignoredFolders", "options", "pendingDevices", "version"}));
        const QJsonObject json = QJsonObject::fromVariantMap(written);
        // The post carries the dictionary exactly as Qt's own conversion would write it.
        QCOMPARE(QJsonDocument::fromJson(config()->GetJson()).object(), json);
        QCOMPARE(json.value(QStringLiteral("defaults")), QJsonValue(defaults));
        QVERIFY(json.value(QStringLiteral("pendingDevices")).isNull());
        // 37 is the version document() puts in the baseline, passed through unchanged.
        QCOMPARE(json.value(QStringLiteral("version")).toInteger(), qint64(37));
        QCOMPARE(json.value(QStringLiteral("ignoredDevices")), QJsonValue(QJsonArray{kDeviceC}));
        QCOMPARE(json.value(QStringLiteral("folders"))[0][QStringLiteral("newFolderKey")],
                 QJsonValue(QJsonArray{QStringLiteral("kept")}));

        // Observers get the model, and reading what was written changes nothing.
        QCOMPARE(mRecorder.received.size(), 1);
        // firstDifference yields an empty string when both maps match.
        QCOMPARE(firstDifference(mRecorder.received.constFirst(), written), QString());
        // Parsing the written JSON again must give the same dictionary, so a read-write-read cycle
        // is stable.
        config()->ParseGetRequest(200, QJsonDocument(json).toJson());
        QCOMPARE(firstDifference(config()->GetDict(), written), QString());
        config()->ForceNotifyObservers();
        QCOMPARE(firstDifference(mRecorder.received.constLast(), written), QString());
    }

    // A text that opens with U+FEFF, written raw as JSON allows, keeps it: a path without it
    // would point the folder elsewhere, a key without it would be another key.
    void textsOpeningWithAByteOrderMarkKeepIt() {
        // The three UTF-8 bytes of U+FEFF.
        const QByteArray mark = QByteArrayLiteral("\xEF\xBB\xBF");
        QJsonObject doc = baseline();
        QJsonArray folders = doc.value(QStringLiteral("folders")).toArray();
        QJsonObject first = folders.at(0).toObject();
        // MARK is a placeholder later swapped for raw bytes, because QJsonDocument would itself
        // write U+FEFF in its own way.
        first.insert(QStringLiteral("path"), QStringLiteral("MARK/srv/data"));
        first.insert(QStringLiteral("MARKkey"), QStringLiteral("MARKvalue"));
        folders.replace(0, first);
        doc.insert(QStringLiteral("folders"), folders);
        // The body also opens with a mark of its own; it belongs to the document, not to any text.
        const QByteArray sent = mark + bytes(doc).replace("MARK", mark);

        config()->ParseGetRequest(200, sent);

        QCOMPARE(config()->folders.constFirst()->path, QStringLiteral("\uFEFF/srv/data"));
        QCOMPARE(config()->folders.constFirst()->unknownKeys.value(QStringLiteral("\uFEFFkey")),
                 QVariant(QStringLiteral("\uFEFFvalue")));
        // Written back as Qt writes it: raw, where it came raw.
        const QByteArray posted = config()->GetJson();
        QVERIFY(posted.contains("\"" + mark + "/srv/data\""));
        QVERIFY(posted.contains("\"" + mark + "key\":\"" + mark + "value\""));
        // Three marks: path, key and value. The document's leading mark is not written back.
        QCOMPARE(posted.count(mark), 3);
    }

    // A raw mark is escaped wherever the escape reads as the same character: not as the
    // first byte, the document's own mark, and not right after an escaping backslash, where
    // "\\uFEFF" would read as a backslash and five letters.
    void escapingRawByteOrderMarks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        // Both columns pass through withMarks, so each row reads with '~' for a raw mark.
        const auto row = [](const char* name, const char* text, const char* expected) {
            QTest::newRow(name) << withMarks(text) << withMarks(expected);
        };
        row("no mark", R"({"a":"b"})", R"({"a":"b"})");
        row("the document's mark only", R"(~{"a":"b"})", R"(~{"a":"b"})");
        row("the document's mark and one opening a string", R"(~["~a"])", R"(~["\uFEFFa"])");
        row("right after the first byte", R"("~")", R"("\uFEFF")");
        row("back to back", R"(["~~~"])", R"(["\uFEFF\uFEFF\uFEFF"])");
        row("at the very end", R"(["a"]~)", R"(["a"]\uFEFF)");
        // An odd run of backslashes ends in an escaping one, so the mark after it stays raw; an
        // even run pairs off into literal backslashes and the mark is escaped, as in the
        // two-backslash row below.
        row("after one backslash", R"(["x\~"])", R"(["x\~"])");
        row("after two backslashes", R"(["x\\~"])", R"(["x\\\uFEFF"])");
        row("after three backslashes", R"(["x\\\~"])", R"(["x\\\~"])");
        row("after four backslashes", R"(["x\\\\~"])", R"(["x\\\\\uFEFF"])");
        // Here the backslash is the first byte, so the mark is not the document's mark and follows
        // an escaping backslash: left raw.
        row("after a backslash that is the first byte", R"(\~)", R"(\~)");
        row("after two backslashes from the first byte", R"(\\~)", R"(\\\uFEFF)");
        // The backslash escapes the quote, so the mark follows a quote and is escaped.
        row("after an escaped quote", "[\"\\\"~\"]", "[\"\\\"\\uFEFF\"]");
        row("after an escaped backslash written as \\u005C", R"(["\u005C~"])",
            R"(["\u005C\uFEFF"])");
        // The first mark follows an escaping backslash and stays raw; the second follows that mark
        // and is escaped.
        row("after one left raw", R"(["\~~"])", R"(["\~\uFEFF"])");
        // U+FEFE shares the first two bytes; a mark cut off at the end is no mark.
        row("a character of the same block", "[\"\xEF\xBB\xBE~\"]", "[\"\xEF\xBB\xBE\\uFEFF\"]");
        row("a mark cut off at the end", "[\"a\"]\xEF\xBB", "[\"a\"]\xEF\xBB");
    }

    void escapingRawByteOrderMarks() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);

        // Works on raw bytes, before any JSON parsing.
        const QByteArray escaped = Json::EscapeRawByteOrderMarks(text);

        QCOMPARE(escaped, expected);
        // When nothing needs escaping, the same buffer must come back: comparing data pointers
        // proves no copy was made.
        if (expected == text) {
            QVERIFY(escaped.constData() == text.constData());  // handed back, not copied
        }
    }

    // A path holding raw marks among backslashes reads as the daemon wrote it; a mark that
    // follows an escaping backslash is no JSON, and the reply is refused as Qt alone refuses
    // it, the model untouched.
    void byteOrderMarksAmongBackslashes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("path");

        // The placeholder "PATH" is replaced in the serialized bytes so backslashes and marks
        // reach the reply exactly as written in the row; documentMark prefixes the document's own
        // mark.
        const auto withPath = [](const char* raw, bool documentMark = false) {
            QJsonObject doc = baseline();
            QJsonArray folders = doc.value(QStringLiteral("folders")).toArray();
            QJsonObject first = folders.at(0).toObject();
            first.insert(QStringLiteral("path"), QStringLiteral("PATH"));
            folders.replace(0, first);
            doc.insert(QStringLiteral("folders"), folders);
            const QByteArray reply = bytes(doc).replace("\"PATH\"", "\"" + withMarks(raw) + "\"");
            return documentMark ? withMarks("~") + reply : reply;
        };
        // A backslash followed by a mark is not a valid JSON escape, so the whole reply is
        // refused.
        QTest::newRow("after one backslash") << withPath(R"(/srv/x\~)") << false << QString();
        QTest::newRow("after three backslashes") << withPath(R"(/srv/x\\\~)") << false << QString();
        QTest::newRow("after one backslash, behind the document's mark")
            << withPath(R"(/srv/x\~)", true) << false << QString();
        // Two backslashes read as one literal backslash in the path, followed by U+FEFF.
        QTest::newRow("after two backslashes")
            << withPath(R"(/srv/x\\~)") << true << QStringLiteral("/srv/x\\\uFEFF");
        // A mark opening the path, right after the document's mark, stays in the path.
        QTest::newRow("after two backslashes, behind the document's mark")
            << withPath(R"(~/srv/x\\~)", true) << true << QStringLiteral("\uFEFF/srv/x\\\uFEFF");
        QTest::newRow("after an escaped quote")
            << withPath("/srv/\\\"~x") << true << QStringLiteral("/srv/\"\uFEFFx");
        QTest::newRow("back to back")
            << withPath("~~~/srv/x") << true << QStringLiteral("\uFEFF\uFEFF\uFEFF/srv/x");
        QTest::newRow("at the end of the path")
            << withPath("/srv/x~") << true << QStringLiteral("/srv/x\uFEFF");
        // A mark after the closing brace is trailing data, refused like any other.
        QTest::newRow("after the document")
            << withPath("/srv/x") + withMarks("~") << false << QString();
    }

    void byteOrderMarksAmongBackslashes() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        QFETCH(QString, path);
        // A copy of the list, to show later that a refused reply left the records in place.
        const auto folders = config()->folders;
        const QString pathBefore = folders.constFirst()->path;
        const qsizetype logStart = corvelApp->logging->History().size();

        // ParseGetRequest returns whether the reply was read.
        QCOMPARE(config()->ParseGetRequest(200, reply), readable);

        if (readable) {
            QCOMPARE(config()->folders.constFirst()->path, path);
            // A read reply notifies mRecorder once, and init had cleared it.
            QCOMPARE(mRecorder.received.size(), 1);
            return;
        }
        // Qt parses the reply on its own so the test can require the store's warning to carry Qt's
        // own error text.
        QJsonParseError qtAlone{};
        QJsonDocument::fromJson(reply, &qtAlone);
        QVERIFY(qtAlone.error != QJsonParseError::NoError);
        const QList<LogEntry> warnings = warningsSince(logStart);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.constFirst().mMessage.startsWith(kConfigurationDataInvalid()));
        QVERIFY2(warnings.constFirst().mMessage.contains(qtAlone.errorString()),
                 qPrintable(warnings.constFirst().mMessage));
        // The folder list compares equal to the one held before, and the first path is unchanged.
        QCOMPARE(config()->folders, folders);
        QCOMPARE(config()->folders.constFirst()->path, pathBefore);
        QCOMPARE(mRecorder.received.size(), 0);
    }

    // The post is written straight from the records, byte for byte as Qt writes the
    // dictionary the observers get.
    void postIsTheDictionaryAsQtWritesIt_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("every section") << "data/full_config.json";
        QTest::newRow("a newer daemon's keys and sections") << "data/newer_config.json";
    }

    void postIsTheDictionaryAsQtWritesIt() {
        QFETCH(QString, file);
        // QFINDTESTDATA finds the fixture next to the test sources.
        QFile fixture(QFINDTESTDATA(file));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        config()->ParseGetRequest(200, fixture.readAll());
        QCOMPARE(mRecorder.received.size(), 1);

        const QVariantMap dict = config()->GetDict();
        // GetJson must equal the compact serialization of the very dictionary GetDict returns.
        QCOMPARE(config()->GetJson(),
                 QJsonDocument(QJsonObject::fromVariantMap(dict)).toJson(QJsonDocument::Compact));
        QCOMPARE(firstDifference(mRecorder.received.constFirst(), dict), QString());
    }

    void missingSection_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("debugLine");

        // A missing version takes the value 22 and writes no debug line; each other section writes
        // exactly its own line.
        QTest::newRow("version") << "version" << QString();
        QTest::newRow("folders") << "folders" << kNoFoldersLS();
        QTest::newRow("devices") << "devices" << kNoDevicesLS();
        QTest::newRow("gui") << "gui" << kNoGuiLS();
        QTest::newRow("options") << "options" << kNoOptionsLS();
        QTest::newRow("ignoredDevices") << "ignoredDevices" << kNoIgnoredDevicesLS();
        QTest::newRow("ignoredFolders") << "ignoredFolders" << kNoIgnoredFoldersLS();
    }

    void missingSection() {
        QFETCH(QString, key);
        QFETCH(QString, debugLine);
        // Copied before the parse so the comparisons below show whether a section was kept or
        // replaced.
        const auto gui = config()->gui;
        const auto options = config()->options;
        QJsonObject doc = baseline();
        doc.remove(key);

        config()->ParseGetRequest(200, bytes(doc));

        QCOMPARE(mRecorder.received.size(), 1);
        // Exactly one debug line for a missing section, none for a missing version.
        QCOMPARE(mDebugLines, debugLine.isEmpty() ? QStringList() : QStringList{debugLine});
        const QVariantMap notified = mRecorder.received.constFirst();
        if (key == QStringLiteral("version")) {
            QCOMPARE(config()->version, qint64(22));
            QCOMPARE(notified.value(key).toLongLong(), qint64(22));
        } else if (key == QStringLiteral("gui") || key == QStringLiteral("options")) {
            // No section is invented (a new gui would carry a new API key): the last one stays.
            QCOMPARE(config()->gui == gui, key == QStringLiteral("gui"));
            QCOMPARE(config()->options == options, key == QStringLiteral("options"));
            QVERIFY(notified.contains(key));
        } else {
            // A missing list section is notified as an empty list.
            QCOMPARE(notified.value(key).toList(), QVariantList());
        }
        // f1 is found unless folders was removed, and kDeviceC is ignored unless ignoredDevices
        // was removed.
        QCOMPARE(config()->HasFolderWithID(QStringLiteral("f1")), key != QStringLiteral("folders"));
        QCOMPARE(config()->DeviceIsIgnored(kDeviceC), key != QStringLiteral("ignoredDevices"));
    }

    // A reply that cannot be read leaves every part of the model as it was.
    void unreadableReplyKeepsModel_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("utf8Line");

        // The new folder lies on a volume the model has no drive for yet.
        const QJsonObject newFolder = folder(QStringLiteral("new"), QStringLiteral("/proc/1"));
        // Each row's document has a new folder and only kDeviceC as device, so applying any part
        // of it would show in the model.
        const auto with = [&newFolder](const QString& key, const QJsonValue& value) {
            QJsonObject doc = document({newFolder}, {device(kDeviceC)});
            doc.insert(key, value);
            return bytes(doc);
        };
        // Bytes that are not UTF-8 are the only row that also writes a debug line.
        QTest::newRow("not UTF-8") << QByteArray("{\"version\": \"\xff\xfe\"}") << true;
        QTest::newRow("not JSON") << QByteArray("{\"version\": 3") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("version a text") << with("version", "37") << false;
        QTest::newRow("folders an object") << with("folders", QJsonObject()) << false;
        QTest::newRow("a folder a number") << with("folders", QJsonArray{1}) << false;
        QTest::newRow("a folder ID a number")
            << with("folders", QJsonArray{QJsonObject{{"id", 5}}}) << false;
        // The first folder is valid and on a new volume; the second fails, and the drives check
        // shows no drive was added for the first.
        QTest::newRow("a folder ID a number, after a folder on a new volume")
            << with("folders", QJsonArray{newFolder, QJsonObject{{"id", 5}}}) << false;
        // gui comes after folders and devices that would read correctly, so it is refused only
        // after those parts have been read.
        QTest::newRow("gui a text, after new folders and devices") << with("gui", "x") << false;
        QTest::newRow("an ignored ID a number") << with("ignoredFolders", QJsonArray{7}) << false;
    }

    void unreadableReplyKeepsModel() {
        QFETCH(QByteArray, body);
        QFETCH(bool, utf8Line);
        // Snapshots of each part, compared after the refused parse.
        const auto folders = config()->folders;
        const auto devices = config()->devices;
        const auto gui = config()->gui;
        const auto options = config()->options;
        const auto drives = config()->drives;
        const qsizetype logStart = corvelApp->logging->History().size();

        config()->ParseGetRequest(200, body);

        QCOMPARE(config()->folders, folders);
        QVERIFY(config()->HasFolderWithID(QStringLiteral("f1")));
        QVERIFY(!config()->HasFolderWithID(QStringLiteral("new")));
        QCOMPARE(config()->devices, devices);
        QVERIFY(config()->HasDeviceWithID(kDeviceA));
        QCOMPARE(config()->gui, gui);
        QCOMPARE(config()->options, options);
        QCOMPARE(config()->drives, drives);
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        // The earlier baseline stays loaded.
        QVERIFY(config()->configLoaded());
        QCOMPARE(mRecorder.received.size(), 0);

        const QList<LogEntry> warnings = warningsSince(logStart);
        // Exactly one warning, opening with the invalid-data text.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.constFirst().mMessage.startsWith(kConfigurationDataInvalid()));
        QCOMPARE(mDebugLines.size(), utf8Line ? 1 : 0);
        if (utf8Line) {
            // The UTF-8 debug line carries " Error: ".
            QVERIFY(mDebugLines.constFirst().contains(QStringLiteral(" Error: ")));
        }
    }

    // Without "apiKey" every reading's gui record makes a key of its own; each must leave
    // the secrets with its record, or every log line pays for all of them.
    void generatedKeysLeaveWithTheirRecord() {
        // No folders and two devices; only the gui record matters here.
        QJsonObject doc = document({}, {device(kDeviceA), device(kDeviceB)});
        QJsonObject gui = doc.value(QStringLiteral("gui")).toObject();
        // Without apiKey each parse generates a new key for the new gui record.
        gui.remove(QStringLiteral("apiKey"));
        doc.insert(QStringLiteral("gui"), gui);
        const QByteArray body = bytes(doc);
        config()->ParseGetRequest(200, body);
        const QString firstKey = config()->gui->apiKey;
        // The secret count after the first reading; any later growth would mean replaced keys
        // stayed registered.
        const qsizetype registered = RegisteredSecretCount();

        // 10000 further readings: 10001 notifications in all, and the count must still equal the
        // one after the first reading.
        for (int reading = 0; reading < 10000; ++reading) {
            config()->ParseGetRequest(200, body);
        }

        QCOMPARE(RegisteredSecretCount(), registered);
        QCOMPARE(mRecorder.received.size(), 10001);
        // The latest reading made a new key.
        QVERIFY(config()->gui->apiKey != firstKey);
        // Only the current key is redacted; the first key's text comes back unchanged, so it is no
        // longer registered.
        QCOMPARE(Redact(config()->gui->apiKey), QStringLiteral("<redacted>"));
        QCOMPARE(Redact(firstKey), firstKey);
    }

    void partnerDevice_data() {
        QTest::addColumn<QStringList>("daemonDevices");
        QTest::addColumn<bool>("partnerKnown");
        QTest::addColumn<QStringList>("expected");

        const QString partner = kDeviceC;
        // The partner is appended only when the daemon sends exactly one device and initialDevice
        // is set; with two or no devices it is not.
        QTest::newRow("one device")
            << QStringList{kDeviceA} << true << QStringList{kDeviceA, partner};
        QTest::newRow("one device, no partner record")
            << QStringList{kDeviceA} << false << QStringList{kDeviceA};
        QTest::newRow("two devices")
            << QStringList{kDeviceA, kDeviceB} << true << QStringList{kDeviceA, kDeviceB};
        QTest::newRow("no device") << QStringList() << true << QStringList();
    }

    void partnerDevice() {
        QFETCH(QStringList, daemonDevices);
        QFETCH(bool, partnerKnown);
        QFETCH(QStringList, expected);
        if (partnerKnown) {
            // kDeviceC as partner, named "Partner"; init resets it for the next row.
            corvelApp->initialDevice = std::make_shared<Device>(kDeviceC, "Partner");
        }
        QList<QJsonObject> devices;
        for (const QString& id : daemonDevices) {
            devices << device(id);
        }
        const qsizetype logStart = corvelApp->logging->History().size();

        config()->ParseGetRequest(200, bytes(document({}, devices)));

        QCOMPARE(deviceIDs(), expected);
        QCOMPARE(mRecorder.lastIDs("devices", "deviceID"), expected);
        // True only where the expected list is longer than what the daemon sent.
        const bool appended = expected.size() > daemonDevices.size();
        // The partner device is posted, but has no lookup entry.
        QVERIFY(!config()->HasDeviceWithID(kDeviceC));
        QCOMPARE(config()->GetDeviceNameForID(kDeviceC), QString());
        if (appended) {
            QCOMPARE(config()->devices.constLast(), corvelApp->initialDevice);
        }
        const QList<LogEntry>& history = corvelApp->logging->History();
        // A notice naming kDeviceC is logged exactly when the partner was appended.
        const bool noticed =
            std::any_of(history.begin() + logStart, history.end(), [](const LogEntry& entry) {
                return entry.mSeverity == LogLevels::Notice && entry.mMessage.contains(kDeviceC);
            });
        QCOMPARE(noticed, appended);
    }

    void readingReplacesListsAndLookups() {
        config()->ParseGetRequest(
            200, bytes(document({folder(QStringLiteral("f2"), QStringLiteral("/data/Two")),
                                 folder(QStringLiteral("dup"), QStringLiteral("/data/A")),
                                 folder(QStringLiteral("dup"), QStringLiteral("/data/B"))},
                                {device(kDeviceB)})));

        // Duplicate IDs are kept in list order.
        QCOMPARE(folderIDs(), (QStringList{"f2", "dup", "dup"}));
        QVERIFY(!config()->HasFolderWithID(QStringLiteral("f1")));
        // The lookup for a duplicated ID gives the later folder, at index 2.
        QCOMPARE(config()->GetFolderByID(QStringLiteral("dup")), config()->folders.at(2));
        QCOMPARE(deviceIDs(), QStringList{kDeviceB});
        QVERIFY(!config()->HasDeviceWithID(kDeviceA));
        // The reply has no ignored devices, so kDeviceC from the baseline is no longer ignored.
        QVERIFY(!config()->DeviceIsIgnored(kDeviceC));
        // folderCount counts list entries, duplicates included: 3.
        QCOMPARE(config()->folderCount(), qint64(3));
    }

    // Drives outlive readings (the disk status keeps its figures); a reading adds the
    // drives of volumes it meets first.
    void readingKeepsDrivesAndAddsNew() {
        const auto drives = config()->drives;
        // The baseline's folders share one drive.
        QCOMPARE(drives.size(), 1);

        config()->ParseGetRequest(
            200, bytes(document({folder(QStringLiteral("p"), QStringLiteral("/proc/1")),
                                 folder(QStringLiteral("f1"), QStringLiteral("/data/One"))},
                                {device(kDeviceA)})));

        QCOMPARE(config()->drives.size(), 2);
        // The first drive is the same record as before, and f1 still points at it.
        QCOMPARE(config()->drives.constFirst(), drives.constFirst());
        QCOMPARE(config()->GetFolderByID(QStringLiteral("f1"))->drive, drives.constFirst());
        QCOMPARE(config()->GetFolderByID(QStringLiteral("p"))->drive, config()->drives.at(1));
        // The folder at /proc/1 gets a new drive whose path is /proc.
        QCOMPARE(config()->drives.at(1)->path, QStringLiteral("/proc"));
    }

    void notifications() {
        Recorder twice;
        config()->RegisterObserver(&twice);
        // Registered twice, so it is notified twice per notification.
        config()->RegisterObserver(&twice);
        Recorder stranger;
        // Removing an observer never registered changes nothing.
        config()->RemoveObserver(&stranger);

        config()->ForceNotifyObservers();
        QCOMPARE(twice.received.size(), 2);
        QCOMPARE(mRecorder.received.size(), 1);

        // While IsClosing is set, ForceNotifyObservers, a parse and NotifyObservers all send
        // nothing, so the counts stay at 2 and 1.
        corvelApp->IsClosing = true;
        config()->ForceNotifyObservers();
        config()->ParseGetRequest(200, bytes(baseline()));
        config()->NotifyObservers({{QStringLiteral("error"), QVariantMap()}});
        corvelApp->IsClosing = false;
        QCOMPARE(twice.received.size(), 2);
        QCOMPARE(mRecorder.received.size(), 1);
    }

    void lookupsByID() {
        auto laptop = device(kDeviceA, QStringLiteral("Laptop"));
        auto unnamed = device(kDeviceB, QString());
        config()->ParseGetRequest(200, bytes(document({}, {laptop, unnamed})));

        QCOMPARE(config()->GetDeviceNameForID(kDeviceA), QStringLiteral("Laptop"));
        // A device with an empty name and an unknown ID both give an empty string.
        QCOMPARE(config()->GetDeviceNameForID(kDeviceB), QString());
        QCOMPARE(config()->GetDeviceNameForID(kDeviceC), QString());
        QCOMPARE(config()->FindDevice(kDeviceA), config()->GetDeviceByID(kDeviceA));
        QCOMPARE(config()->GetDeviceByID(kDeviceA), config()->devices.constFirst());
        // Device IDs are matched case-sensitively.
        QVERIFY(!config()->GetDeviceByID(kDeviceA.toLower()));
        QVERIFY(!config()->HasDeviceWithID(kDeviceA.toLower()));
        QVERIFY(!config()->FindDevice(kDeviceC));

        config()->ParseGetRequest(200, bytes(baseline()));
        QVERIFY(config()->GetFolderByID(QStringLiteral("f1")));
        // Folder IDs are matched case-sensitively as well.
        QVERIFY(!config()->GetFolderByID(QStringLiteral("F1")));
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        QVERIFY(!config()->DeviceIsIgnored(kDeviceC.toLower()));
        // The baseline ignores no folders.
        QVERIFY(!config()->FolderIsIgnored(QStringLiteral("f1")));
    }

    void otherFoldersUseThisPath_data() {
        QTest::addColumn<QStringList>("paths");  // of the folders f0, f1, ...
        QTest::addColumn<QString>("folderID");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");

        QTest::newRow("only the folder itself") << QStringList{"/data/P"} << "f0"
                                                << "/data/P" << false;
        // F0 still counts as the folder itself here, so the ID match in this check ignores case,
        // unlike the ID lookups.
        QTest::newRow("itself, ID in other case") << QStringList{"/data/P"} << "F0"
                                                  << "/data/P" << false;
        QTest::newRow("a second folder") << QStringList{"/data/P", "/data/P"} << "f0"
                                         << "/data/P" << true;
        // With an ID no folder has, any folder on the path counts as another.
        QTest::newRow("an ID no folder has") << QStringList{"/data/P"} << "zz"
                                             << "/data/P" << true;
        // Paths are told apart as the file system tells them apart.
        QTest::newRow("path in other case") << QStringList{"/data/P", "/data/p"} << "f0"
                                            << "/data/P" << false;
        // With no folders, nothing uses the path.
        QTest::newRow("no folder") << QStringList() << "f0"
                                   << "/data/P" << false;
    }

    void otherFoldersUseThisPath() {
        QFETCH(QStringList, paths);
        QFETCH(QString, folderID);
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QList<QJsonObject> folders;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // IDs f0, f1, ... follow the order of the paths column.
            folders << folder(QStringLiteral("f%1").arg(i), paths.at(i));
        }
        config()->ParseGetRequest(200, bytes(document(folders, {})));
        QCOMPARE(config()->OtherFoldersUseThisPath(folderID, path), expected);
    }

    void labelsAndTexts() {
        QJsonObject photos = folder(QStringLiteral("f1"), QStringLiteral("/data/P"));
        photos.insert(QStringLiteral("label"), QStringLiteral("My Photos"));
        config()->ParseGetRequest(
            200,
            bytes(document({photos, folder(QStringLiteral("f2"), QStringLiteral("/data/Q"))}, {})));
        // The label match ignores case: "photo" is found in "My Photos".
        QVERIFY(config()->HasFolderWithLabelContaining(QStringLiteral("photo")));
        QVERIFY(!config()->HasFolderWithLabelContaining(QStringLiteral("video")));
        // Each folder's GetText followed by CR(), in list order.
        QCOMPARE(config()->GetFoldersText(), config()->folders.at(0)->GetText() + CR() +
                                                 config()->folders.at(1)->GetText() + CR());

        // With no folders the text is empty and no label matches.
        config()->ParseGetRequest(200, bytes(document({}, {})));
        QVERIFY(!config()->HasFolderWithLabelContaining(QStringLiteral("photo")));
        QCOMPARE(config()->GetFoldersText(), QString());
    }

    void handedOutDictionariesAreCopies() {
        // Runs on the baseline: two devices, B second.
        QVariantList devices = config()->GetDevicesDict();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(1).toMap().value("deviceID").toString(), kDeviceB);
        devices.removeFirst();
        QVariantMap first = config()->GetFoldersDict().constFirst().toMap();
        first.insert(QStringLiteral("label"), QStringLiteral("changed"));
        QVariantList ignored = config()->GetIgnoredDevicesArray();
        ignored << kDeviceA;

        // Changing the returned lists and maps leaves the store's devices, labels and ignored
        // devices as they were.
        QCOMPARE(config()->GetDevicesDict().size(), 2);
        QCOMPARE(config()->folders.constFirst()->label, QStringLiteral("f1 label"));
        QCOMPARE(config()->ignoredDevices, QStringList{kDeviceC});
    }
};

CORVEL_TEST_MAIN(StoreTest)
#include "tst_store.moc"

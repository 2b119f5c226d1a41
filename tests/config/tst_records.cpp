/*
 * Qt Test suite that checks the configuration records for folders, devices, gui and options:
 * reading them from dictionaries and from parsed JSON, writing them back, and dumping them as
 * text. Each data-driven check pairs a _data table with a body, and readAndWrite picks the record
 * type from a row's section name. initTestCase loads two fixture files once, keeping both variant
 * and JSON-object forms. It also installs a Configuration on corvelApp for the whole run, and
 * cleanupTestCase removes it. Further checks compare the hand-written JSON writer with
 * QJsonDocument, and cover relay merging, gui keys and redaction, disk minimums, drive names and
 * dictionary change merges.
 */
#include <QRegularExpression>
#include <QtTest>
#include <limits>

#include "config/configuration.h"
#include "config/device.h"
#include "config/dictchanges.h"
#include "config/drive.h"
#include "config/folder.h"
#include "config/gui.h"
#include "config/jsonreaders.h"
#include "config/options.h"
#include "config/recordfields.h"
#include "core/exceptions.h"
#include "core/secrets.h"
#include "platform/volumes.h"
#include "tests/config/recordtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using RecordTestSupport::firstDifference;
using RecordTestSupport::parse;

namespace {

// The relay address the tests expect Options to add to listenAddresses when relayServers is
// absent. relayAddresses and the options text dump both compare against this exact text.
constexpr char kDefaultRelay[] =
    "relay://relay.corvel.example:443/"
    "?id=K7QXW2M-4HDNB6R-TZ3PLVA-9CJEU5Y-GSR8MKD-WN2FQH7-XB4TLZP-6VAEYC3";

// The record of a section read from an object and written back: from a dictionary, or from
// the parsed document as a reading of the configuration reads it.
template <typename Object>
QVariantMap readAndWrite(const QString& section, const Object& object) {
    // Any section name other than the three tested here falls through to Options, so a misspelt
    // name reads as options rather than failing.
    if (section == u"folders") {
        return Folder(object).GetDict();
    }
    if (section == u"devices") {
        return Device(object).GetDict();
    }
    if (section == u"gui") {
        return Gui(object).GetDict();
    }
    return Options(object).GetDict();
}

// A record whose fields are named in the given order, each with its place as its value.
struct NamedFields {
    // Field names in the order PutFields emits them; a name may repeat, and each occurrence is put
    // with its own index.
    QStringList names;
    // Keys the record does not know, handed to DictFields by GetDict so they appear among the
    // fields.
    QVariantMap unknownKeys;

    // Templated so the same call order feeds both DictFields, in GetDict, and JsonFields, through
    // JsonFields::Object, which are the two outputs fieldsInAnyOrder compares. For example, names
    // {"c","a","b"} put c=0, a=1, b=2, and {"a","b","a"} puts a with 0 and then again with 2.
    template <class Fields>
    void PutFields(Fields& fields) const {
        for (qsizetype i = 0; i < names.size(); ++i) {
            fields.Integer(names.at(i), i);
        }
    }
    // Builds the dictionary form of the record; the JSON form must match it once Qt writes it.
    QVariantMap GetDict() const {
        DictFields fields(unknownKeys);
        PutFields(fields);
        return fields.Take();
    }
};

// Reference text: the dictionary goes through Json::ToJsonObject and Qt's own compact writer, so
// Json::ToJsonText is judged against Qt's output byte for byte.
QByteArray asQtWritesIt(const QVariantMap& dict) {
    return QJsonDocument(Json::ToJsonObject(dict)).toJson(QJsonDocument::Compact);
}

// Removes apiKey and returns the rest, but only if the key is exactly 32 ASCII letters or digits.
// A missing key reads as an empty string and fails the pattern. On failure it warns and returns an
// empty map, which then fails the caller's comparison.
QVariantMap withoutApiKey(QVariantMap gui) {
    const QString key = gui.take(QStringLiteral("apiKey")).toString();
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(key).hasMatch()) {
        qWarning("Not a generated key: %s", qPrintable(key));
        return {};
    }
    return gui;
}

}  // namespace

class RecordsTest : public QObject {
    Q_OBJECT

private:
    // full_config.json parsed to variants; read by fullConfigurationRoundTrip.
    QVariantMap mFixture;
    // The same fixture text as a QJsonObject, for the path where records read the parsed document
    // directly.
    QJsonObject mFixtureDocument;
    // Expected records for empty sections, keyed by section name, with gui lacking its random
    // apiKey.
    QVariantMap mDefaults;
    // Owned here; corvelApp->config only holds a raw pointer to it for the run.
    std::unique_ptr<Configuration> mConfig;

private slots:
    // A failed QVERIFY here aborts the whole run, since every check depends on the fixtures.
    void initTestCase() {
        QFile fixture(QFINDTESTDATA("data/full_config.json"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray fixtureText = fixture.readAll();
        mFixture = parse(fixtureText);
        mFixtureDocument = QJsonDocument::fromJson(fixtureText).object();
        QFile defaults(QFINDTESTDATA("data/empty_section_defaults.json"));
        QVERIFY(defaults.open(QIODevice::ReadOnly));
        mDefaults = parse(defaults.readAll());
        // The Configuration must be on corvelApp before any record is read, and it stays there
        // until cleanupTestCase.
        mConfig = std::make_unique<Configuration>();
        corvelApp->config = mConfig.get();
    }

    // Clears the global before mConfig is destroyed along with the test object, so corvelApp is
    // not left pointing at freed memory.
    void cleanupTestCase() { corvelApp->config = nullptr; }

    void fullConfigurationRoundTrip_data() {
        QTest::addColumn<QString>("section");
        // An index of 0 or above selects an entry of the section's array in the fixture.
        QTest::addColumn<int>("index");  // -1: the section is one object
        // Keys that are null in the fixture and that the record is expected to write back as an
        // empty list.
        QTest::addColumn<QStringList>("nullLists");
        // Keys present in the fixture that the record is expected to leave out when writing.
        QTest::addColumn<QStringList>("notWritten");

        QTest::newRow("folder with shares") << "folders" << 0 << QStringList() << QStringList();
        QTest::newRow("folder without shares") << "folders" << 1 << QStringList() << QStringList();
        QTest::newRow("device") << "devices" << 0 << QStringList() << QStringList();
        QTest::newRow("device with null list")
            << "devices" << 1 << QStringList{"allowedNetworks"} << QStringList();
        QTest::newRow("gui") << "gui" << -1 << QStringList() << QStringList();
        // For options, a null alwaysLocalNets comes back as [], and relayServers is not written
        // back at all (relayAddresses shows relays being merged into listenAddresses instead).
        QTest::newRow("options") << "options" << -1 << QStringList{"alwaysLocalNets"}
                                 << QStringList{"relayServers"};
    }

    void fullConfigurationRoundTrip() {
        QFETCH(QString, section);
        QFETCH(int, index);
        QFETCH(QStringList, nullLists);
        QFETCH(QStringList, notWritten);

        const QVariant value = mFixture.value(section);
        // The row's index must exist in the fixture array, since QList::at does not check its
        // range in release builds.
        const QVariantMap original = index < 0 ? value.toMap() : value.toList().at(index).toMap();
        QVariantMap expected = original;
        for (const QString& key : std::as_const(nullLists)) {
            // Confirms the fixture really holds null there, so the row keeps testing the
            // null-to-list case.
            QVERIFY(Json::IsNull(expected.value(key)));
            expected.insert(key, QVariantList());
        }
        for (const QString& key : std::as_const(notWritten)) {
            expected.remove(key);
        }

        // Three checks follow: reading the dictionary writes the expected record, rereading that
        // output gives the same again, and reading the JSON object gives the same.
        const QVariantMap written = readAndWrite(section, original);
        QString difference = firstDifference(written, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // What was posted comes back at the next read: it must read to the same thing.
        difference = firstDifference(readAndWrite(section, written), written);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // A reading of the configuration reads the parsed document in place, to the same.
        const QJsonValue document = mFixtureDocument.value(section);
        const QJsonObject object =
            index < 0 ? document.toObject() : document.toArray().at(index).toObject();
        // Compared with written, not expected, so both reading paths must agree with each other
        // exactly.
        difference = firstDifference(readAndWrite(section, object), written);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The gui's new key is checked apart, as it differs every time.
    void emptySectionDefaults_data() {
        QTest::addColumn<QString>("section");
        // Number of keys written for an empty section; the gui count includes the generated
        // apiKey.
        QTest::addColumn<int>("keys");
        QTest::newRow("folder") << "folders" << 24;
        QTest::newRow("device") << "devices" << 10;
        QTest::newRow("gui") << "gui" << 10;
        QTest::newRow("options") << "options" << 46;
    }

    void emptySectionDefaults() {
        QFETCH(QString, section);
        QFETCH(int, keys);

        // Both an empty QVariantMap and an empty QJsonObject must produce the full set of
        // defaults.
        QVariantMap written = readAndWrite(section, QVariantMap());
        QVariantMap fromDocument = readAndWrite(section, QJsonObject());
        QCOMPARE(written.size(), keys);
        QCOMPARE(fromDocument.size(), keys);
        // Done after the size checks, so the counts include apiKey; withoutApiKey also checks the
        // key's shape.
        if (section == u"gui") {
            written = withoutApiKey(written);
            fromDocument = withoutApiKey(fromDocument);
        }
        QString difference = firstDifference(written, mDefaults.value(section).toMap());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        difference = firstDifference(fromDocument, written);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Each row gives a section, a JSON object with one field of the wrong kind, and the class name
    // of the exception expected.
    void wrongKinds_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("failure");

        const QString mismatch = QStringLiteral("TypeMismatchException");
        const QString nil = QStringLiteral("NilObjectException");
        QTest::newRow("folder: object as integer")
            << "folders" << QByteArray(R"({"rescanIntervalS": {}})") << mismatch;
        // Text holding digits is not converted to an integer.
        QTest::newRow("folder: digits as integer")
            << "folders" << QByteArray(R"({"copiers": "2"})") << mismatch;
        // 9223372036854775808 is 2^63, one past the largest qint64.
        QTest::newRow("folder: beyond 64 bits")
            << "folders" << QByteArray(R"({"copiers": 9223372036854775808})") << mismatch;
        QTest::newRow("folder: huge number")
            << "folders" << QByteArray(R"({"pullers": -1e300})") << mismatch;
        QTest::newRow("folder: number as text")
            << "folders" << QByteArray(R"({"id": 5})") << mismatch;
        QTest::newRow("folder: text as flag")
            << "folders" << QByteArray(R"({"paused": "true"})") << mismatch;
        QTest::newRow("folder: shares as object")
            << "folders" << QByteArray(R"({"devices": {}})") << mismatch;
        // A null inside a list raises NilObjectException, while an item of the wrong kind in a
        // list, as in the next row, raises TypeMismatchException.
        QTest::newRow("folder: null share")
            << "folders" << QByteArray(R"({"devices": [null]})") << nil;
        QTest::newRow("folder: text share")
            << "folders" << QByteArray(R"({"devices": ["A"]})") << mismatch;
        // A null for a structured field such as a minimum is reported as nil, not as a mismatch.
        QTest::newRow("folder: null minimum")
            << "folders" << QByteArray(R"({"minDiskFree": null})") << nil;
        QTest::newRow("folder: number as minimum")
            << "folders" << QByteArray(R"({"minDiskFree": 5})") << mismatch;
        QTest::newRow("folder: text as versioning")
            << "folders" << QByteArray(R"({"versioning": "simple"})") << mismatch;
        QTest::newRow("folder: array as params")
            << "folders" << QByteArray(R"({"versioning": {"params": []}})") << mismatch;
        QTest::newRow("folder: null params")
            << "folders" << QByteArray(R"({"versioning": {"params": null}})") << nil;
        QTest::newRow("folder: flag as parameter")
            << "folders" << QByteArray(R"({"versioning": {"params": {"keep": true}}})") << mismatch;
        QTest::newRow("device: object among addresses")
            << "devices" << QByteArray(R"({"addresses": ["a", "b", {}]})") << mismatch;
        QTest::newRow("device: text as flag")
            << "devices" << QByteArray(R"({"introducer": "yes"})") << mismatch;
        QTest::newRow("device: number as name")
            << "devices" << QByteArray(R"({"name": 5})") << mismatch;
        QTest::newRow("gui: text as flag")
            << "gui" << QByteArray(R"({"useTLS": "true"})") << mismatch;
        QTest::newRow("gui: number as key")
            << "gui" << QByteArray(R"({"apiKey": 123})") << mismatch;
        QTest::newRow("options: text as integer")
            << "options" << QByteArray(R"({"maxSendKbps": "100"})") << mismatch;
        QTest::newRow("options: null minimum")
            << "options" << QByteArray(R"({"minHomeDiskFree": null})") << nil;
        QTest::newRow("options: number as minimum")
            << "options" << QByteArray(R"({"minHomeDiskFree": 5})") << mismatch;
        QTest::newRow("options: text as relay list")
            << "options" << QByteArray(R"({"relayServers": "relay-a"})") << mismatch;
        QTest::newRow("options: number in list")
            << "options" << QByteArray(R"({"stunServers": [1]})") << mismatch;
    }

    // Each object is read twice, once as a variant map and once as a QJsonObject. Both reads must
    // throw the same exception class, and the second message must equal the first. QFAIL returns
    // at once, so if the first read does not throw, the second is never tried.
    void wrongKinds() {
        QFETCH(QString, section);
        QFETCH(QByteArray, object);
        QFETCH(QString, failure);

        QString message;
        try {
            readAndWrite(section, parse(object));
            QFAIL("read without failure");
        } catch (const RuntimeException& error) {
            QCOMPARE(error.ClassName(), failure);
            message = error.Message();
        }
        try {
            readAndWrite(section, QJsonDocument::fromJson(object).object());
            QFAIL("read from the document without failure");
        } catch (const RuntimeException& error) {
            QCOMPARE(error.ClassName(), failure);
            QCOMPARE(error.Message(), message);
        }
    }

    // The post is written without Qt's JSON classes, and must come out as they write it.
    void jsonTextAsQtWritesIt_data() {
        QTest::addColumn<QVariantMap>("dict");

        QString everyUnit;  // lone surrogates among them, and one pair (DBFF DC00)
        // The counter is char32_t because a char16_t would never exceed 0xFFFF and the loop would
        // not end; this adds all 65536 units.
        for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
            everyUnit += QChar(char16_t(unit));
        }
        const QChar high(char16_t(0xD83D));
        const QChar low(char16_t(0xDE00));
        QTest::newRow("every UTF-16 unit") << QVariantMap{{"text", everyUnit}};
        // In order: a pair, 'a', a lone high, a pair, a lone low, 'b', and a trailing lone high.
        QTest::newRow("surrogates in pairs and alone") << QVariantMap{
            {"text", QString(high) + low + u'a' + high + high + low + low + u'b' + high}};
        // Keys include the empty string, control characters, escapes and a surrogate pair, so the
        // writer must escape them and order them as Qt does.
        QTest::newRow("keys: escapes and their order")
            << QVariantMap{{"\"", 1},     {"\\", 2},     {"\n", 3}, {QString(high) + low, 4},
                           {"\uffff", 5}, {"Z", 6},      {"a", 7},  {"\u00e9", 8},
                           {"", 9},       {"\u001f", 10}};
        // The qint64 extremes, zero and a plain int, whose text must match what Qt makes of them.
        QTest::newRow("integers") << QVariantMap{{"min", std::numeric_limits<qint64>::min()},
                                                 {"max", std::numeric_limits<qint64>::max()},
                                                 {"zero", qint64(0)},
                                                 {"int", -7}};
        // NaN and the infinities have no JSON form; whatever Qt writes for them, and for minus
        // zero, is the expected text.
        QTest::newRow("doubles") << QVariantMap{{"half", 0.5},
                                                {"third", 1.0 / 3},
                                                {"tenth", 0.1},
                                                {"whole", 3.0},
                                                {"minus zero", -0.0},
                                                {"1e20", 1e20},
                                                {"long", 123456789012345680000.0},
                                                {"tiny", 1e-7},
                                                {"2^53", 9007199254740992.0},
                                                {"2^63", 9223372036854775808.0},
                                                {"NaN", qQNaN()},
                                                {"infinite", qInf()},
                                                {"minus infinite", -qInf()}};
        // A float, an unsigned int and the quint64 maximum, which does not fit in qint64.
        QTest::newRow("other kinds of number")
            << QVariantMap{{"float", 0.1f},
                           {"unsigned", 4000000000u},
                           {"unsigned 64 bits", std::numeric_limits<quint64>::max()}};
        // Kinds that are not plain JSON values, such as bytes, a hash and an invalid QVariant, are
        // included; only agreement with Qt's text is checked.
        QTest::newRow("containers and the rest")
            << QVariantMap{{"object", QVariantMap{{"b", true}, {"a", QVariantMap()}}},
                           {"array", QVariantList{1, "x", QVariant::fromValue(nullptr),
                                                  QVariantList(), QVariantMap{{"k", false}}}},
                           {"texts", QStringList{"a", "\"b\""}},
                           {"null", QVariant::fromValue(nullptr)},
                           {"no value", QVariant()},
                           {"bytes", QByteArray("raw")},
                           {"hash", QVariantHash{{"k", 1}}}};
        QTest::newRow("empty") << QVariantMap();
    }

    void jsonTextAsQtWritesIt() {
        QFETCH(QVariantMap, dict);
        QCOMPARE(Json::ToJsonText(dict), asQtWritesIt(dict));
    }

    // A record may name its fields in any order; its unknown keys go among them, and a field
    // takes the place of an unknown key of its name, as in its dictionary.
    void fieldsInAnyOrder_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariantMap>("unknownKeys");

        // Each row gives the order in which the record puts its fields and its unknown keys.
        QTest::newRow("in order") << QStringList{"a", "b", "c"} << QVariantMap();
        QTest::newRow("in order, unknown keys around them")
            << QStringList{"b", "d"} << QVariantMap{{"a", "x"}, {"c", "y"}, {"e", "z"}};
        QTest::newRow("in order, an unknown key of a field's name")
            << QStringList{"a", "b"} << QVariantMap{{"b", "old"}, {"c", "kept"}};
        QTest::newRow("out of order") << QStringList{"c", "a", "b"} << QVariantMap();
        // "bb" is not a field's name, so only exact matches ("a", "c") give way to fields.
        QTest::newRow("out of order, unknown keys of fields' names")
            << QStringList{"c", "b", "a"}
            << QVariantMap{{"a", "old"}, {"bb", "kept"}, {"c", "old"}, {"d", "kept"}};
        QTest::newRow("out of order once an unknown key of its name went out")
            << QStringList{"b", "d", "a"} << QVariantMap{{"a", "old"}, {"c", "kept"}};
        // A repeated name replaces the earlier value, as a dictionary insert would: a ends with 2.
        QTest::newRow("a name given twice") << QStringList{"a", "b", "a"} << QVariantMap();
        QTest::newRow("unknown keys only") << QStringList() << QVariantMap{{"x", 1}, {"y", 2}};
        QTest::newRow("nothing") << QStringList() << QVariantMap();
    }

    void fieldsInAnyOrder() {
        QFETCH(QStringList, names);
        QFETCH(QVariantMap, unknownKeys);
        const NamedFields record{names, unknownKeys};

        // Inside an object and an array, where the record's text does not start the text.
        JsonText text;
        // The outer object gets no unknown keys of its own, so any unknown keys in the output come
        // from the record.
        const QVariantMap noKeys;
        JsonFields outer(text, noKeys);
        outer.Object(QStringLiteral("first"), record);
        // Two copies in an array check that a record's text is right when it follows a comma, not
        // only when it follows the opening brace.
        outer.Objects(QStringLiteral("list"), QList<NamedFields>{record, record});
        // Finish is called before Take, the order in which the text is completed here.
        outer.Finish();

        // Built through GetDict and Qt's writer, whose objects are written in sorted key order.
        // The JSON text must therefore come out sorted whatever order PutFields uses.
        const QVariantMap dict{{"first", record.GetDict()},
                               {"list", QVariantList{record.GetDict(), record.GetDict()}}};
        QCOMPARE(text.Take(), asQtWritesIt(dict));
    }

    void relayAddresses_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QStringList>("listenAddresses");

        const QString relay = QString::fromLatin1(kDefaultRelay);
        // With no relayServers, the default relay is appended after the listen addresses.
        QTest::newRow("default relay when none given")
            << QByteArray(R"({"listenAddresses": ["tcp-any"]})") << QStringList{"tcp-any", relay};
        // An explicit empty list adds no relay, and with no listenAddresses the result is empty.
        QTest::newRow("an empty relay list adds nothing")
            << QByteArray(R"({"relayServers": []})") << QStringList();
        QTest::newRow("relays follow the listen addresses")
            << QByteArray(R"({"listenAddresses": ["a", "b"], "relayServers": ["c"]})")
            << QStringList{"a", "b", "c"};
        // "a" is already listed and the second "d" repeats the first, so only one "d" is appended:
        // c, a, d.
        QTest::newRow("a relay already listed is not added again")
            << QByteArray(R"({"listenAddresses": ["c", "a"], "relayServers": ["a", "d", "d"]})")
            << QStringList{"c", "a", "d"};
    }

    void relayAddresses() {
        QFETCH(QByteArray, options);
        QFETCH(QStringList, listenAddresses);

        const Options record(parse(options));
        QCOMPARE(record.listenAddresses, listenAddresses);
        // relayServers is never written back; the relays survive only inside listenAddresses.
        const QVariantMap written = record.GetDict();
        QVERIFY(!written.contains(QStringLiteral("relayServers")));

        // The daemon answers a post without "relayServers", so the next read adds the
        // default relay once; later read/post cycles must not add it again.
        const QStringList afterOnePost = Options(written).listenAddresses;
        // The reread output has no relayServers, so the default relay is added; it must appear
        // exactly once.
        QCOMPARE(afterOnePost.count(QString::fromLatin1(kDefaultRelay)), 1);
        // A second read/write/read cycle must leave the list unchanged, with no further default
        // relay.
        QCOMPARE(Options(Options(written).GetDict()).listenAddresses, afterOnePost);
    }

    // Two Gui records read from empty maps each get a generated key that passes the 32-character
    // check, and the two keys differ.
    void guiKeys() {
        const Gui first{QVariantMap()};
        const Gui second{QVariantMap()};
        QVERIFY(!withoutApiKey(first.GetDict()).isEmpty());
        QVERIFY(first.apiKey != second.apiKey);
        // Redact must hide the generated key inside surrounding text.
        QCOMPARE(Redact(QStringLiteral("key ") + first.apiKey), QStringLiteral("key <redacted>"));

        // An explicitly empty apiKey stays empty rather than being regenerated, and Redact must
        // still remove the password hash from the dump.
        const Gui emptyKey(parse(R"({"apiKey": "", "password": "hash-of-a-password"})"));
        QCOMPARE(emptyKey.GetDict().value(QStringLiteral("apiKey")), QVariant(QString()));
        QVERIFY(!Redact(emptyKey.GetText()).contains(QStringLiteral("hash-of-a-password")));
    }

    // The expected dumps use "name: \tvalue" lines, True/False for flags, and tab-indented list
    // items. The device's state is set but has no line in its expected dump.
    void textDumps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        Device device(QStringLiteral("ID"), QStringLiteral("Laptop"));
        device.addresses = QStringList{"dynamic", "tcp://192.0.2.1:22000"};
        device.introducer = true;
        device.state = QStringLiteral("connected");
        QTest::newRow("device") << device.GetText()
                                << QStringLiteral(
                                       "deviceID: \tID\n"
                                       "name: \tLaptop\n"
                                       "addresses: \n"
                                       "\tdynamic\n"
                                       "\ttcp://192.0.2.1:22000\n"
                                       "compression: \t\n"
                                       "certName: \t\n"
                                       "introducer: \tTrue\n"
                                       "skipIntroductionRemovals: \tFalse\n"
                                       "introducedBy: \t\n"
                                       "paused: \tFalse\n"
                                       "allowedNetworks: \n"
                                       "\n");

        // Only some gui fields are given; the others, such as address and theme, must appear with
        // their defaults.
        const Gui gui(parse(R"({"enabled": true, "user": "", "password": "pw-hash",
                                "apiKey": "k3y-for-the-dump", "debugging": true})"));
        QTest::newRow("gui") << gui.GetText()
                             << QStringLiteral(
                                    "enabled: \tTrue\n"
                                    "address: \t127.0.0.1:8384\n"
                                    "user: \t\n"
                                    "password: \tpw-hash\n"
                                    "useTLS: \tFalse\n"
                                    "apiKey: \tk3y-for-the-dump\n"
                                    "insecureAdminAccess: \tFalse\n"
                                    "theme: \tdefault\n"
                                    "debugging: \tTrue\n"
                                    "insecureSkipHostcheck: \tFalse\n");

        // An empty options map has neither listenAddresses nor relayServers, so listenAddresses
        // holds only the default relay.
        QTest::newRow("options")
            << Options(QVariantMap()).GetText()
            << QStringLiteral("listenAddresses:\n\t") + kDefaultRelay +
                   QStringLiteral(
                       "\n"
                       "globalAnnounceServers:\n"
                       "\tdiscovery.corvel.example\n"
                       "globalAnnounceEnabled: \tTrue\n"
                       "localAnnounceEnabled: \tTrue\n"
                       "localAnnouncePort: \t21027\n"
                       "localAnnounceMCAddr: \t\n"
                       "maxSendKbps: \t0\n"
                       "maxRecvKbps: \t0\n"
                       "reconnectionIntervalS: \t60\n"
                       "relaysEnabled: \tTrue\n"
                       "relayReconnectIntervalM: \t10\n"
                       "startBrowser: \tFalse\n"
                       "natEnabled: \tTrue\n"
                       "natLeaseMinutes: \t60\n"
                       "natRenewalMinutes: \t30\n"
                       "natTimeoutSeconds: \t10\n"
                       "urAccepted: \t-1\n"
                       "urUniqueId: \t\n"
                       "urURL: \thttps://data.corvel.example/fernbridge/newdata\n"
                       "urPostInsecurely: \tFalse\n"
                       "urInitialDelayS: \t1800\n"
                       "restartOnWakeup: \tTrue\n"
                       "autoUpgradeIntervalH: \t12\n"
                       "upgradeToPreReleases: \tFalse\n"
                       "keepTemporariesH: \t24\n"
                       "cacheIgnoredFiles: \tFalse\n"
                       "progressUpdateIntervalS: \t5\n"
                       "limitBandwidthInLan: \tFalse\n"
                       "minHomeDiskFree: \n"
                       "\tunit: %\n"
                       "\tvalue: 1\n"
                       "releasesURL: \thttps://upgrades.corvel.example/fernbridge/meta.json\n"
                       "alwaysLocalNets:\n"
                       "overwriteRemoteDeviceNamesOnConnect: \tFalse\n"
                       "tempIndexMinBlocks: \t10\n"
                       "unackedNotificationIDs:\n"
                       "trafficClass: \t0\n"
                       "weakHashSelectionMethod: \tauto\n"
                       "stunServers:\n"
                       "\tdefault\n"
                       "stunKeepaliveSeconds: \t24\n"
                       "defaultKCPEnabled: \tFalse\n"
                       "kcpNoDelay: \tFalse\n"
                       "kcpUpdateIntervalMs: \t25\n"
                       "kcpFastResend: \tFalse\n"
                       "kcpCongestionControl: \tTrue\n"
                       "kcpSendWindowSize: \t128\n"
                       "kcpReceiveWindowSize: \t128\n"
                       "defaultFolderPath: \t~\n");
    }

    void textDumps() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The limit is a percentage of totalSize or a decimal unit, and the disk counts as exceeded
    // when bytesFree is at or below it. For example, 1% of 1000 is 10, so 10 bytes free is
    // exceeded and 11 is not.
    void minDiskExceeded_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("totalSize");
        QTest::addColumn<qint64>("bytesFree");
        QTest::addColumn<bool>("exceeded");

        // 4 TB in decimal units, so 1 TB is disk / 4.
        const qint64 disk = 4'000'000'000'000;
        QTest::newRow("1% reached") << "%" << 1.0 << qint64(1000) << qint64(10) << true;
        QTest::newRow("1% not reached") << "%" << 1.0 << qint64(1000) << qint64(11) << false;
        // 0% of 1000 is 0, so only 0 bytes free counts as exceeded.
        QTest::newRow("0% only when full") << "%" << 0.0 << qint64(1000) << qint64(0) << true;
        QTest::newRow("0% with a byte left") << "%" << 0.0 << qint64(1000) << qint64(1) << false;
        QTest::newRow("2.5% reached") << "%" << 2.5 << qint64(1000) << qint64(25) << true;
        QTest::newRow("2.5% not reached") << "%" << 2.5 << qint64(1000) << qint64(26) << false;
        QTest::newRow("kB at the limit") << "kB" << 500.0 << disk << qint64(500'000) << true;
        QTest::newRow("kB a byte above") << "kB" << 500.0 << disk << qint64(500'001) << false;
        QTest::newRow("KB") << "KB" << 500.0 << disk << qint64(500'000) << true;
        QTest::newRow("MB") << "MB" << 3.0 << disk << qint64(3'000'000) << true;
        QTest::newRow("GB a byte above") << "GB" << 2.0 << disk << qint64(2'000'000'001) << false;
        QTest::newRow("1.5 GB reached") << "GB" << 1.5 << disk << qint64(1'500'000'000) << true;
        QTest::newRow("1.5 GB a byte above")
            << "GB" << 1.5 << disk << qint64(1'500'000'001) << false;
        // 0.5005 kB is 500.5 bytes, so 500 free is at or below the limit.
        QTest::newRow("0.5005 kB at 500 bytes") << "kB" << 0.5005 << disk << qint64(500) << true;
        QTest::newRow("tb in small letters") << "tb" << 1.0 << disk << disk / 4 << true;
        // An unknown unit, no unit or a negative value never reports the disk as exceeded.
        QTest::newRow("unknown unit") << "PB" << 1.0 << disk << qint64(0) << false;
        QTest::newRow("no unit") << "" << 1.0 << disk << qint64(0) << false;
        QTest::newRow("negative minimum") << "GB" << -1.0 << disk << qint64(0) << false;
        // 9223372036854774 × 1000 is just under the qint64 maximum, so the limit is still usable
        // and 4 TB free is below it.
        QTest::newRow("KB near the 64-bit limit")
            << "KB" << 9'223'372'036'854'774.0 << disk << disk << true;
        // 9223372036854776 × 1000 and, in the next row, 9223373 TB both exceed the qint64 maximum,
        // and the expected result is false rather than an overflowed limit.
        QTest::newRow("KB beyond 64 bits")
            << "KB" << 9'223'372'036'854'776.0 << disk << qint64(0) << false;
        QTest::newRow("TB beyond 64 bits") << "TB" << 9'223'373.0 << disk << qint64(0) << false;
        QTest::newRow("far below 64 bits") << "TB" << -1e300 << disk << qint64(0) << false;
        // With a totalSize of 0, a 0 minimum is not exceeded even though 0 bytes free equals it,
        // for every unit.
        for (const char* unit : {"%", "KB", "MB", "GB", "TB"}) {
            QTest::addRow("size not known yet, %s", unit)
                << unit << 0.0 << qint64(0) << qint64(0) << false;
        }
    }

    void minDiskExceeded() {
        QFETCH(QString, unit);
        QFETCH(double, value);
        QFETCH(qint64, totalSize);
        QFETCH(qint64, bytesFree);
        QFETCH(bool, exceeded);

        Drive drive;
        drive.totalSize = totalSize;
        drive.bytesFree = bytesFree;
        QCOMPARE(drive.MinDiskExceeded(MinDiskFree(unit, value)), exceeded);
    }

    void driveNames() {
        // Drive takes its name from the volume's name, adds the label in parentheses when one is
        // set, and takes its path from rootPath.
        Platform::Volume volume;
        volume.rootPath = QStringLiteral("/media/data");
        volume.name = QStringLiteral("data");
        volume.totalSize = 10;
        QCOMPARE(Drive(volume).name, QStringLiteral("data"));
        // The volume's totalSize of 10 is not carried over; the drive reports 0.
        QCOMPARE(Drive(volume).totalSize, 0);
        volume.label = QStringLiteral("Data");
        QCOMPARE(Drive(volume).name, QStringLiteral("data (Data)"));
        QCOMPARE(Drive(volume).path, QStringLiteral("/media/data"));
    }

    // The changes from one dictionary to another, made on a third that changed elsewhere,
    // give the second with the third's own changes kept.
    void dictChangesKeepWhatElseChanged_data() {
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<QVariantMap>("elsewhere");  // `before` as someone else changed it
        QTest::addColumn<QVariantMap>("expected");
        using M = QVariantMap;
        using L = QVariantList;
        const M nested{{"type", "simple"}, {"params", M{{"keep", "5"}, {"extra", "x"}}}};
        // Nothing changed between before and after, so elsewhere's own change to "a" survives.
        QTest::newRow("nothing changed")
            << M{{"a", 1}, {"v", nested}} << M{{"a", 1}, {"v", nested}}
            << M{{"a", 2}, {"v", nested}} << M{{"a", 2}, {"v", nested}};
        QTest::newRow("a value set, another changed elsewhere")
            << M{{"a", 1}, {"b", 1}} << M{{"a", 3}, {"b", 1}} << M{{"a", 1}, {"b", 2}}
            << M{{"a", 3}, {"b", 2}};
        // Changes are taken key by key inside nested dictionaries: keep comes from after and extra
        // from elsewhere.
        QTest::newRow("a key set, another key of its dictionary changed elsewhere")
            << M{{"v", nested}}
            << M{{"v", M{{"type", "simple"}, {"params", M{{"keep", "9"}, {"extra", "x"}}}}}}
            << M{{"v", M{{"type", "simple"}, {"params", M{{"keep", "5"}, {"extra", "y"}}}}}}
            << M{{"v", M{{"type", "simple"}, {"params", M{{"keep", "9"}, {"extra", "y"}}}}}};
        // Keys absent from after's v are removed from the result, while elsewhere's added "new" is
        // kept.
        QTest::newRow("keys removed and added")
            << M{{"v", nested}} << M{{"v", M{{"type", "trash"}, {"params", M{{"days", "3"}}}}}}
            << M{{"v", nested}, {"new", true}}
            << M{{"v", M{{"type", "trash"}, {"params", M{{"days", "3"}}}}}, {"new", true}};
        // Lists are not merged: after's list replaces elsewhere's whole, dropping its 3.
        QTest::newRow("a list is set whole")
            << M{{"l", L{1, 2}}} << M{{"l", L{2}}} << M{{"l", L{1, 2, 3}}} << M{{"l", L{2}}};
        // qint64 60 and double 60.0 count as equal, so there is no change and elsewhere's 120
        // stays.
        QTest::newRow("a number of another type is the same number")
            << M{{"n", qint64(60)}} << M{{"n", 60.0}} << M{{"n", 120}} << M{{"n", 120}};
    }

    void dictChangesKeepWhatElseChanged() {
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, after);
        QFETCH(QVariantMap, elsewhere);
        QFETCH(QVariantMap, expected);
        const QVariantMap changes = DictChanges(before, after);
        QVariantMap made = elsewhere;
        // Applying the changes from before to after on elsewhere must give expected.
        ApplyDictChanges(made, changes);
        QCOMPARE(made, expected);
        // Made again, on what already shows them, they change nothing.
        ApplyDictChanges(made, changes);
        QCOMPARE(made, expected);
    }
};

CORVEL_TEST_MAIN(RecordsTest)
#include "tst_records.moc"

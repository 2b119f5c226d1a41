/*
 * Checks the partner edits of a daemon's config.xml: AddPartnerDevice, NameDevicesAndFindFolder
 * and AddPartnerFolder each return an Outcome, and WaitForFile, ReadPartnerDeviceID and
 * KeepFolderID handle the files around them. Every test writes its input into the fresh daemon
 * folder made by init, runs one edit and checks the file twice: as bytes, to show that everything
 * the edit does not touch survives exactly, and as a tree through rootChildren, to check what was
 * put in. TraceTexts gives the trace lines an edit left, which are compared too. kConfig holds a
 * comment, a single-quoted attribute, an entity, non-ASCII bytes and unrelated elements for the
 * edits to carry through.
 */
#include <QXmlStreamReader>
#include <QtTest>

#include "app/partnerconfig.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/testmain.h"

using namespace TestSupport;
using Partner::Outcome;

namespace {

// A daemon's file with what the edits must keep as it is: a comment, single quotes, an
// entity, text outside ASCII, elements of no interest.
const QByteArray kConfig =
    "<configuration version=\"37\">\n"
    "    <folder id=\"docs-7k2pq\" label='Docs &amp; Notes' path=\"/home/u/Dokumente \xc3\xa9\" "
    "type=\"sendreceive\">\n"
    "        <device id=\"" +
    kMyID.toUtf8() +
    "\" introducedBy=\"\"></device>\n"
    "    </folder>\n"
    "    <!-- the user's own device -->\n"
    "    <device id=\"" +
    kMyID.toUtf8() +
    "\" name=\"desk\" compression=\"metadata\">\n"
    "        <address>dynamic</address>\n"
    "    </device>\n"
    "    <device id=\"" +
    kLaptopID.toUtf8() +
    "\" name=\"Laptop \xf0\x9f\x92\xbb\"/>\n"
    "    <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:8384</address></gui>\n"
    "</configuration>\n";

// The root start tag exactly as in kConfig; tests splice entries right after it and measure the
// insertion point from its end.
const QByteArray kRootTag = "<configuration version=\"37\">";

// The three edits of the file.
enum class Call { Device, Names, Folder };

// The daemon folder's config.xml, the file all three edits work on.
QString configPath() {
    return DaemonFile(QStringLiteral("config.xml"));
}

// The root's direct child elements: name and attributes in document order.
struct Element {
    // Tag name of the child.
    QString name;
    // An ordered list of pairs, so comparisons check attribute order and not just the set.
    QList<std::pair<QString, QString>> attributes;
    QList<std::pair<QString, QString>> children;  // name, text
};

// Skips the root start tag, then for each direct child records its name, its attributes and one
// line per child element: a device child as its id, any other as "name=value " per attribute
// followed by its text with deeper elements skipped, so <minDiskFree unit="%">5</minDiskFree>
// becomes "unit=% 5". readNextStartElement passes over comments and text between elements. Any
// parse error gives an empty list, so broken output fails every size check.
QList<Element> rootChildren(const QByteArray& xml) {
    QList<Element> elements;
    QXmlStreamReader reader(xml);
    // Consumes the root start tag; the loop below sees only its children.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        Element element{reader.name().toString(), {}, {}};
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            element.attributes.append({attribute.name().toString(), attribute.value().toString()});
        }
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            QString text;
            if (name == u"device") {
                text = reader.attributes().value(QStringLiteral("id")).toString();
                // A device child is summed up by its id alone; its contents are skipped.
                reader.skipCurrentElement();
            } else {
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    text +=
                        attribute.name().toString() + u'=' + attribute.value().toString() + u' ';
                }
                text += reader.readElementText(QXmlStreamReader::SkipChildElements);
            }
            element.children.append({name, text});
        }
        elements.append(element);
    }
    return reader.hasError() ? QList<Element>() : elements;
}

}  // namespace

// The partner edition's edits of config.xml, on files in a temporary daemon folder.
class PartnerConfigTest : public QObject {
    Q_OBJECT

private slots:
    // Every test starts from a fresh daemon folder, so no file from an earlier test is read.
    void init() { QVERIFY(FreshDaemonFolder()); }

    void addsThePartnerDeviceAsTheRootsFirstChild() {
        QVERIFY(WriteFile(configPath(), kConfig));
        QCOMPARE(Partner::AddPartnerDevice(configPath(), kPartnerID), Outcome::Written);

        const QByteArray written = ReadFile(configPath());
        const QList<Element> children = rootChildren(written);
        // The new device plus the four elements already in kConfig: a folder, two devices and gui;
        // the comment is not an element.
        QCOMPARE(children.size(), 5);
        const Element& partner = children.first();
        QCOMPARE(partner.name, QStringLiteral("device"));
        // Expected attributes in this exact order; introducedBy must be present with an empty
        // value.
        const QList<std::pair<QString, QString>> attributes = {
            {QStringLiteral("id"), kPartnerID},
            {QStringLiteral("name"), QStringLiteral("Tidewell")},
            {QStringLiteral("compression"), QStringLiteral("metadata")},
            {QStringLiteral("introducer"), QStringLiteral("false")},
            {QStringLiteral("skipIntroductionRemovals"), QStringLiteral("false")},
            {QStringLiteral("introducedBy"), QString()}};
        QCOMPARE(partner.attributes, attributes);
        const QList<std::pair<QString, QString>> elements = {
            {QStringLiteral("address"), QStringLiteral("dynamic")},
            {QStringLiteral("paused"), QStringLiteral("false")}};
        QCOMPARE(partner.children, elements);
        // Everything else is the file as it was, byte for byte.
        const qsizetype insertAt = kConfig.indexOf(kRootTag) + kRootTag.size();
        const qsizetype partnerEnd = written.indexOf("</device>") + 9;
        QCOMPARE(written.left(insertAt) + written.mid(partnerEnd), kConfig);
        QCOMPARE(TraceTexts(), QStringList({QStringLiteral("Adding Tidewell device."),
                                            QStringLiteral("Saving new config.xml to add "
                                                           "Tidewell device")}));

        // The next start finds it and writes nothing.
        QCOMPARE(Partner::AddPartnerDevice(configPath(), kPartnerID), Outcome::Unchanged);
        // A second run leaves the file byte for byte as the first wrote it.
        QCOMPARE(ReadFile(configPath()), written);
    }

    void aFileWithThePartnerStaysAsItIs_data() {
        QTest::addColumn<QByteArray>("xml");
        // A short partner device element, spliced into kConfig first, in the middle before the
        // comment, last, and with the whole element lower-cased.
        const QByteArray partner = "<device id=\"" + kPartnerID.toUtf8() + "\" name=\"x\"/>";
        QTest::newRow("first") << QByteArray(kConfig).replace(kRootTag, kRootTag + partner);
        QTest::newRow("middle") << QByteArray(kConfig).replace("<!--", partner + "<!--");
        QTest::newRow("last") << QByteArray(kConfig).replace("</configuration>",
                                                             partner + "</configuration>");
        // Lower-casing the element lower-cases the ID too; it is still recognised, so the ID match
        // ignores letter case.
        QTest::newRow("lower case")
            << QByteArray(kConfig).replace("<!--", partner.toLower() + "<!--");
    }
    void aFileWithThePartnerStaysAsItIs() {
        QFETCH(QByteArray, xml);
        QVERIFY(WriteFile(configPath(), xml));
        // Unchanged, and as checked below the same bytes with no trace line.
        QCOMPARE(Partner::AddPartnerDevice(configPath(), kPartnerID), Outcome::Unchanged);
        QCOMPARE(ReadFile(configPath()), xml);
        QVERIFY(TraceTexts().isEmpty());
    }

    void anUnusableFileIsNeverWritten_data() {
        QTest::addColumn<QByteArray>("xml");
        // The first half of kConfig, ending mid-element.
        QTest::newRow("cut short") << kConfig.left(kConfig.size() / 2);
        // Swaps a two-byte sequence for a single byte, so the file is no longer valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray(kConfig).replace("\xc3\xa9", "\xe9");
        QTest::newRow("empty") << QByteArray();
        // A second root element after the first.
        QTest::newRow("two roots") << kConfig + "<configuration/>";
        // Valid UTF-8 all the same: read under its own declaration, "\xc3\xa9" is two letters.
        QTest::newRow("declared ISO-8859-1")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + kConfig;
        // Blanks, a tab and single quotes around the attributes still let the declaration be read
        // and its non-UTF-8 encoding refused.
        QTest::newRow("declared in lower case, single quotes and blanks")
            << "<?xml  version = '1.0'\tencoding = 'windows-1252' ?>\n" + kConfig;
        // A declared UTF-16 encoding is refused as well, although the bytes are UTF-8.
        QTest::newRow("declared UTF-16") << "<?xml version=\"1.0\" encoding=\"utf-16\"?>" + kConfig;
    }
    void anUnusableFileIsNeverWritten() {
        QFETCH(QByteArray, xml);
        QVERIFY(WriteFile(configPath(), xml));
        // All three edits refuse such a file, and the bytes stay as they were.
        QCOMPARE(Partner::AddPartnerDevice(configPath(), kPartnerID), Outcome::Unusable);
        QCOMPARE(
            Partner::NameDevicesAndFindFolder(configPath(), QStringLiteral("a@b.c"), kPartnerID),
            Outcome::Unusable);
        QCOMPARE(
            Partner::AddPartnerFolder(configPath(), QStringLiteral("f"), QStringLiteral("a@b.c"),
                                      QStringLiteral("/p"), kPartnerID, kMyID),
            Outcome::Unusable);
        QCOMPARE(ReadFile(configPath()), xml);
        // A missing file is reported as NoFile rather than Unusable.
        QCOMPARE(Partner::AddPartnerDevice(DaemonFile(QStringLiteral("none.xml")), kPartnerID),
                 Outcome::NoFile);
    }

    void aWrittenFileHasNoDeclaration_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("start");
        // A declaration naming UTF-8 in any of the spellings below, or naming no encoding, is
        // accepted; the written file then begins at the root start tag, followed by the new device
        // on its own line.
        QTest::newRow("declaration") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kConfig
                                     << kRootTag + "\n    <device";
        // A declaration without an encoding, ended by CRLF.
        QTest::newRow("other declaration")
            << "<?xml version='1.0'?>\r\n" + kConfig << kRootTag + "\n    <device";
        QTest::newRow("UTF8, single quotes and blanks")
            << "<?xml version = '1.0'  encoding = 'UTF8' ?>\n" + kConfig
            << kRootTag + "\n    <device";
        QTest::newRow("utf-8") << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>" +
                                      kConfig
                               << kRootTag + "\n    <device";
        // A self-closing root is opened into start and end tags so the entry can go between them.
        QTest::newRow("empty root")
            << QByteArray("<configuration/>") << QByteArray("<configuration>\n    <device");
    }
    void aWrittenFileHasNoDeclaration() {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, start);
        QVERIFY(WriteFile(configPath(), xml));
        QCOMPARE(Partner::AddPartnerDevice(configPath(), kPartnerID), Outcome::Written);
        const QByteArray written = ReadFile(configPath());
        QVERIFY2(written.startsWith(start), written.constData());
        QCOMPARE(rootChildren(written).first().name, QStringLiteral("device"));
    }

    void waitsForTheFile_data() {
        // 0 writes the file before the wait, -1 never writes it, and any other n writes it during
        // the n-th pause.
        QTest::addColumn<int>("appearsAfterPause");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("pauses");
        QTest::newRow("there") << 0 << true << 0;
        // With 30 looks the wait pauses at most 29 times: a file made in the 29th pause is found
        // by the last look, and a file never made gives false after 29 pauses, so no pause follows
        // the last look and none happens when the file is there at the first.
        QTest::newRow("made before the last look") << 29 << true << 29;
        QTest::newRow("never") << -1 << false << 29;
    }
    void waitsForTheFile() {
        QFETCH(int, appearsAfterPause);
        QFETCH(bool, found);
        QFETCH(int, pauses);
        if (appearsAfterPause == 0) {
            QVERIFY(WriteFile(configPath(), kConfig));
        }
        int paused = 0;
        // The callback is called for each pause; it counts them and writes the file at the chosen
        // one.
        const bool result = Partner::WaitForFile(configPath(), 30, [&] {
            if (++paused == appearsAfterPause) {
                WriteFile(configPath(), kConfig);
            }
        });
        QCOMPARE(result, found);
        QCOMPARE(paused, pauses);
    }

    void readsThePartnerDeviceID_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("id");
        QTest::newRow("alone") << kPartnerID.toUtf8() << kPartnerID;
        // Leading blanks and the line end are trimmed.
        QTest::newRow("line end and blanks") << " " + kPartnerID.toUtf8() + "\r\n" << kPartnerID;
        // Content that is not a device ID, a lower-cased ID and an empty file all read as an empty
        // string.
        QTest::newRow("no device ID") << QByteArray("tidewell") << QString();
        QTest::newRow("lower case") << kPartnerID.toLower().toUtf8() << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readsThePartnerDeviceID() {
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        const QString path = DaemonFile(QStringLiteral("twdevid"));
        QVERIFY(WriteFile(path, content));
        QCOMPARE(Partner::ReadPartnerDeviceID(path), id);
        // A missing file reads as empty too.
        QVERIFY(Partner::ReadPartnerDeviceID(DaemonFile(QStringLiteral("missing"))).isEmpty());
    }

    // The naming rule walks the root's children until it meets the partner folder.
    void namesDevicesUntilThePartnerFolder_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("names");  // of the device entries afterwards
        QTest::addColumn<QStringList>("trace");
        const QString email = QStringLiteral("user@example.com");
        // The partner device element with its own name, used in the row without a folder.
        const QByteArray partner = "<device id=\"" + kPartnerID.toUtf8() + "\" name=\"Tidewell\"/>";
        // A folder whose label differs from the address only in letter case, so it counts as the
        // partner folder.
        const QByteArray folder = "<folder id=\"f\" label=\"User@Example.COM\" path=\"/p\"/>";
        const QString exists =
            QStringLiteral("Tidewell folder exists. Initial setup already done.");
        // With the partner folder first, nothing is renamed and the file stays as it was.
        QTest::newRow("folder first")
            << QByteArray(kConfig).replace(kRootTag, kRootTag + folder)
            << int(Outcome::FolderExists) << QStringList{"desk", "Laptop 💻"} << QStringList{exists};
        // Devices listed before the folder are not renamed either: once the folder is found
        // nothing is written.
        QTest::newRow("folder after the devices")
            << QByteArray(kConfig).replace("<gui", folder + "<gui") << int(Outcome::FolderExists)
            << QStringList{"desk", "Laptop 💻"} << QStringList{exists};
        // Without a folder, both user devices take the address as their name while the partner
        // device keeps its own; the trace has one line.
        QTest::newRow("no folder")
            << QByteArray(kConfig).replace(kRootTag, kRootTag + partner) << int(Outcome::Written)
            << QStringList{"Tidewell", email, email} << QStringList{"Saving new config.xml"};
        // Names already equal to the address, ignoring letter case, count as done: Unchanged, and
        // the names stay as written.
        QTest::newRow("named already, in any letter case")
            << QByteArray(kConfig)
                   .replace("name=\"desk\"", "name=\"USER@example.com\"")
                   .replace("name=\"Laptop \xf0\x9f\x92\xbb\"", "name=\"user@example.com\"")
            << int(Outcome::Unchanged) << QStringList{"USER@example.com", email} << QStringList{};
    }
    void namesDevicesUntilThePartnerFolder() {
        QFETCH(QByteArray, xml);
        QFETCH(int, outcome);
        QFETCH(QStringList, names);
        QFETCH(QStringList, trace);
        QVERIFY(WriteFile(configPath(), xml));
        QCOMPARE(int(Partner::NameDevicesAndFindFolder(
                     configPath(), QStringLiteral("user@example.com"), kPartnerID)),
                 outcome);
        const QByteArray written = ReadFile(configPath());
        // Only Written may change the bytes.
        if (outcome != int(Outcome::Written)) {
            QCOMPARE(written, xml);
        }
        QStringList found;
        // Collects the name attribute of each root-level device in document order.
        for (const Element& element : rootChildren(written)) {
            if (element.name == u"device") {
                for (const auto& [name, value] : element.attributes) {
                    if (name == u"name") {
                        found << value;
                    }
                }
            }
        }
        QCOMPARE(found, names);
        QCOMPARE(TraceTexts(), trace);
    }

    // A name renamed keeps its element's other attributes and their order, and its children.
    void aRenamedDeviceKeepsTheRestOfItsElement() {
        // The ampersand in the address must be written as "&amp;" inside the attribute; every
        // other byte of kConfig stays.
        QVERIFY(WriteFile(configPath(), kConfig));
        QCOMPARE(
            Partner::NameDevicesAndFindFolder(configPath(), QStringLiteral("a&b@c.d"), kPartnerID),
            Outcome::Written);
        QByteArray expected = kConfig;
        expected.replace("name=\"desk\"", "name=\"a&amp;b@c.d\"")
            .replace("name=\"Laptop \xf0\x9f\x92\xbb\"", "name=\"a&amp;b@c.d\"");
        QCOMPARE(ReadFile(configPath()), expected);
    }

    // A tag an edit touches keeps every byte but the value it changes: namespace declarations,
    // prefixed attributes, quotes and blanks. ENTRY stands for the entry put in.
    void anEditChangesOnlyWhatItEdits_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray laptop = kLaptopID.toUtf8();
        // Checks that from occurs in xml, so a mistyped row fails instead of silently expecting no
        // change; the expected text replaces every occurrence of from with to.
        const auto row = [](const char* name, Call call, const QByteArray& xml,
                            const QByteArray& from, const QByteArray& to) {
            QVERIFY(xml.contains(from));
            QTest::newRow(name) << int(call) << xml << QByteArray(xml).replace(from, to);
        };
        // In a double-quoted value the ampersand is escaped and the apostrophe kept.
        const QByteArray renamed = "name=\"o'hara&amp;co@example.com\"";
        row("namespace declared on a device", Call::Names,
            "<configuration>\n    <device xmlns:y=\"urn:y\" id=\"" + laptop +
                "\" name=\"old\" y:seen=\"1\"><y:note/></device>\n</configuration>\n",
            "name=\"old\"", renamed);
        // In a single-quoted value the apostrophe is escaped as "&apos;" as well.
        row("default namespace on a device, single quotes", Call::Names,
            "<configuration>\n    <device xmlns=\"urn:z\" id='" + laptop +
                "' name='old'>\n        <address>dynamic</address>\n    </device>\n"
                "</configuration>",
            "name='old'", "name='o&apos;hara&amp;co@example.com'");
        // x:name is a different attribute from name, and the ">" inside note must not end the tag.
        row("prefixed attributes and a \">\" in a value", Call::Names,
            "<configuration xmlns:x=\"urn:x\">\n    <device id=\"" + laptop +
                "\" x:flag=\"1\" x:name=\"keep\" note=\"1 > 0\" name=\"old\"/>\n</configuration>",
            "name=\"old\"", renamed);
        // With no name attribute yet, one is added after the last attribute, keeping the blanks
        // before "/>".
        row("no name yet, blanks of every kind", Call::Names,
            "<configuration xmlns:x=\"urn:x\">\n    <device\n\tid = \"" + laptop +
                "\"\r\n\tx:flag='1'  />\n</configuration>",
            "x:flag='1'", "x:flag='1' " + renamed);
        // A prefixed root with namespace declarations and a prefixed version attribute.
        const QByteArray root =
            "<c:configuration xmlns:c=\"urn:c\" xmlns:x='urn:x' x:version=\"37\" ";
        // The self-closing root is opened and closed with its prefix, "c:configuration", around
        // the new entry.
        row("self-closing root with namespaces, device", Call::Device, root + "/>\n", "/>",
            ">\n    ENTRY\n</c:configuration>");
        row("self-closing root with namespaces, folder", Call::Folder, root + "/>", "/>",
            ">\n    ENTRY\n</c:configuration>");
        // With a default namespace on the root, the folder goes in as the first child, ahead of
        // gui.
        row("default namespace on the root", Call::Folder,
            "<configuration xmlns=\"urn:d\" version=\"37\">\n    <gui/>\n</configuration>",
            "\n    <gui/>", "\n    ENTRY\n    <gui/>");
    }
    void anEditChangesOnlyWhatItEdits() {
        QFETCH(int, call);
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, expected);
        QVERIFY(WriteFile(configPath(), xml));
        const QString address = QStringLiteral("o'hara&co@example.com");
        // Runs the edit named by the row, with an address holding an apostrophe and an ampersand.
        const Outcome outcome =
            call == int(Call::Device) ? Partner::AddPartnerDevice(configPath(), kPartnerID)
            : call == int(Call::Names)
                ? Partner::NameDevicesAndFindFolder(configPath(), address, kPartnerID)
                : Partner::AddPartnerFolder(configPath(), QStringLiteral("f"), address,
                                            QStringLiteral("/p"), kPartnerID, kMyID);
        QCOMPARE(outcome, Outcome::Written);
        const QByteArray written = ReadFile(configPath());
        const qsizetype at = expected.indexOf("ENTRY");
        // Rows without ENTRY must match byte for byte.
        if (at < 0) {
            QCOMPARE(written, expected);
            return;
        }
        const QByteArray head = expected.left(at);
        // 5 is the length of "ENTRY"; head and tail are the bytes that must surround the new
        // entry.
        const QByteArray tail = expected.mid(at + 5);
        QVERIFY2(written.startsWith(head) && written.endsWith(tail) &&
                     written.size() > head.size() + tail.size(),
                 written.constData());
        // The bytes between head and tail, which the check above proves nonempty.
        const QByteArray entry =
            written.sliced(head.size(), written.size() - head.size() - tail.size());
        // Wrapped in a throwaway root so rootChildren parses it; it must be exactly one element of
        // the expected kind.
        const QList<Element> entries = rootChildren("<r>" + entry + "</r>");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name,
                 call == int(Call::Device) ? QStringLiteral("device") : QStringLiteral("folder"));
    }

    // An address that XML cannot carry would be written cut: nothing is written.
    void aFailedWriteLeavesTheOldFile() {
        QVERIFY(WriteFile(configPath(), kConfig));
        // U+0001 is a control character that XML 1.0 does not allow in a document.
        const QString address = QStringLiteral("user\x01@example.com");
        QCOMPARE(Partner::NameDevicesAndFindFolder(configPath(), address, kPartnerID),
                 Outcome::WriteFailed);
        QCOMPARE(Partner::AddPartnerFolder(configPath(), QStringLiteral("f"), address,
                                           QStringLiteral("/p"), kPartnerID, kMyID),
                 Outcome::WriteFailed);
        // Neither edit changed the file, and neither left a trace line.
        QCOMPARE(ReadFile(configPath()), kConfig);
        QVERIFY(TraceTexts().isEmpty());
    }

    void addsThePartnerFolderFirst_data() {
        QTest::addColumn<QString>("myID");
        QTest::addColumn<QStringList>("shares");
        // With this device's ID known, the folder is shared with the partner first, then with this
        // device.
        QTest::newRow("this device known") << kMyID << QStringList{kPartnerID, kMyID};
        // Never an empty ID: until the daemon has told us ours, the partner alone.
        QTest::newRow("this device not known yet") << QString() << QStringList{kPartnerID};
    }
    void addsThePartnerFolderFirst() {
        QFETCH(QString, myID);
        QFETCH(QStringList, shares);
        QVERIFY(WriteFile(configPath(), kConfig));
        // A path with blanks and double quotes, which must come back unchanged from the attribute.
        const QString path = QStringLiteral("/home/u/Desktop/Tidewell-delivery \"1\"");
        QCOMPARE(
            Partner::AddPartnerFolder(configPath(), QStringLiteral("abc1234-def5678-MYDEV12"),
                                      QStringLiteral("user@example.com"), path, kPartnerID, myID),
            Outcome::Written);

        const QByteArray written = ReadFile(configPath());
        const QList<Element> children = rootChildren(written);
        // The new folder plus the four elements of kConfig.
        QCOMPARE(children.size(), 5);
        const Element& folder = children.first();
        QCOMPARE(folder.name, QStringLiteral("folder"));
        const QList<std::pair<QString, QString>> attributes = {
            {QStringLiteral("id"), QStringLiteral("abc1234-def5678-MYDEV12")},
            {QStringLiteral("label"), QStringLiteral("user@example.com")},
            {QStringLiteral("path"), path},
            {QStringLiteral("type"), QStringLiteral("readwrite")},
            {QStringLiteral("rescanIntervalS"), QStringLiteral("60")},
            {QStringLiteral("ignorePerms"), QStringLiteral("false")},
            {QStringLiteral("autoNormalize"), QStringLiteral("true")}};
        QCOMPARE(folder.attributes, attributes);
        // Share entries come first, one device child per ID in order, then fixed settings;
        // minDiskFree shows as "unit=% 5" because rootChildren lists its attribute before its
        // text.
        QList<std::pair<QString, QString>> elements;
        for (const QString& id : shares) {
            elements.append({QStringLiteral("device"), id});
        }
        elements += QList<std::pair<QString, QString>>{{"filesystemType", "basic"},
                                                       {"minDiskFree", "unit=% 5"},
                                                       {"versioning", ""},
                                                       {"copiers", "0"},
                                                       {"pullers", "0"},
                                                       {"hashers", "0"},
                                                       {"order", "random"},
                                                       {"ignoreDelete", "false"},
                                                       {"scanProgressIntervalS", "0"},
                                                       {"pullerSleepS", "0"},
                                                       {"pullerPauseS", "0"},
                                                       {"maxConflicts", "-1"},
                                                       {"disableSparseFiles", "false"},
                                                       {"disableTempIndexes", "false"},
                                                       {"paused", "false"},
                                                       {"weakHashThresholdPct", "25"}};
        QCOMPARE(folder.children, elements);
        QCOMPARE(TraceTexts(),
                 QStringList{QStringLiteral("Saving new Tidewell folder to config.xml")});
    }

    void findsThePartnerFolderInAnyLetterCase() {
        // Adds a folder whose label differs from the address only in letter case.
        const QByteArray xml = QByteArray(kConfig).replace(
            "<gui", "<folder id=\"t\" label=\"USER@example.com\" path=\"/t\"></folder><gui");
        QVERIFY(WriteFile(configPath(), xml));
        // The edit finds it, writes nothing and leaves one trace line.
        QCOMPARE(Partner::AddPartnerFolder(configPath(), QStringLiteral("f"),
                                           QStringLiteral("user@example.com"), QStringLiteral("/p"),
                                           kPartnerID, kMyID),
                 Outcome::FolderExists);
        QCOMPARE(ReadFile(configPath()), xml);
        QCOMPARE(
            TraceTexts(),
            QStringList{QStringLiteral("Tidewell folder exists. Initial setup already done.")});
    }

    void keepsThePartnerFolderID_data() {
        QTest::addColumn<QByteArray>("content");  // "-" for no file
        QTest::addColumn<bool>("reused");
        QTest::newRow("kept") << QByteArray("abc1234-def5678-MYDEV12") << true;
        QTest::newRow("with a line end") << QByteArray("abc1234-def5678-MYDEV12\r\n") << true;
        QTest::newRow("no file") << QByteArray("-") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Text shaped like a path is not accepted as an ID.
        QTest::newRow("not an ID") << QByteArray("../../etc") << false;
        // Nor is text with a blank inside.
        QTest::newRow("blank inside") << QByteArray("abc 1234") << false;
    }
    void keepsThePartnerFolderID() {
        QFETCH(QByteArray, content);
        QFETCH(bool, reused);
        const QString path = DaemonFile(QStringLiteral("regfolderid"));
        // "-" leaves the file absent.
        if (content != "-") {
            QVERIFY(WriteFile(path, content));
        }
        const QString id = Partner::KeepFolderID(path);
        if (reused) {
            // A kept ID comes back trimmed, and the file is left as it was, line end included.
            QCOMPARE(id, QString::fromUtf8(content).trimmed());
            QCOMPARE(ReadFile(path), content);
        } else {
            // A new ID starts with two groups of seven lower-case hex digits, each followed by a
            // dash; only that start is checked.
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{7}-[0-9a-f]{7}-"))
                        .match(id)
                        .hasMatch());
            QCOMPARE(ReadFile(path), id.toUtf8());  // no line end
            // A second call reads the written ID back instead of making another.
            QCOMPARE(Partner::KeepFolderID(path), id);
        }
    }
};

CORVEL_TEST_MAIN(PartnerConfigTest)
#include "tst_partnerconfig.moc"

/*
 * Tests the updater's record types and helpers. It covers version text to number and back,
 * exception and locale texts, validation of update and binary entries parsed from JSON, and file
 * names taken from download URLs. It also covers JSON round trips and copies, per-platform binary
 * lookup, and fields read and set by name. Release notes and images are fetched asynchronously
 * from a local UpdateServer whose routes each test registers by path, and QSignalSpy waits for the
 * entry's signals. Most tests pair a _data function that fills a table with a test function that
 * fetches each row.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/testmain.h"
#include "tests/support/updateserver/updateserver.h"
#include "updater/binaryinformation.h"
#include "updater/updateinformation.h"
#include "updater/versions.h"
#include "updater/zaziexception.h"
#include "updater/zazilocale.h"

using Zazi::BinaryInformation;
using Zazi::UpdateInformation;

namespace {

// JSON written with ' for ", which keeps the tables readable.
QByteArray J(const char* text) {
    // Every single quote becomes a double quote, so J("{'a':1}") gives {"a":1}. A literal ' cannot
    // be written this way, and rows that need a plain " append it outside J.
    return QByteArray(text).replace('\'', '"');
}

QJsonObject Json(const QByteArray& json) {
    // Text that does not parse gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(json).object();
}

QPixmap ReadImage(UpdateInformation& entry) {
    // Asking for the image starts a request when none is cached; callers may ignore the result and
    // use it only to trigger a fetch.
    return entry.Image();
}

}  // namespace

// Version numbers, the update and binary entries, and the updater's texts.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void versionNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("empty") << "" << 0.0;
        // The number is major×1000000 + minor×1000 + bug, plus a stage digit in tenths (d 0, a 1,
        // b 2, final 4) and the stage or build number in ten-thousandths. "2" gives 2000000 + 0.4.
        QTest::newRow("major") << "2" << 2000000.4;
        QTest::newRow("two") << "1.2" << 1002000.4;
        QTest::newRow("two with zero") << "1.2.0" << 1002000.4;
        QTest::newRow("three") << "1.2.3" << 1002003.4;
        QTest::newRow("four drop the last") << "1.2.3.4" << 1002003.4;
        // The build adds to the final stage: 1002003 + 0.4 + 45×0.0001 = 1002003.4045.
        QTest::newRow("build") << "1.2.3 (45)" << 1002003.4045;
        // Beta is 0.2 plus 4×0.0001, giving 1002003.2004; the letter's case does not matter.
        QTest::newRow("beta") << "1.2.3b4" << 1002003.2004;
        QTest::newRow("beta capital") << "1.2.3B4" << 1002003.2004;
        QTest::newRow("alpha") << "1.2.3a4" << 1002003.1004;
        QTest::newRow("development") << "1.2.3d4" << 1002003.0004;
        // Components are not bounded: minor 1000 adds 1000×1000 and lands on 2000000. Likewise
        // d1000 adds 1000×0.0001 = 0.1 and reads like an alpha stage.
        QTest::newRow("component overflow") << "1.1000.0" << 2000000.4;
        QTest::newRow("stage overflow") << "1.0d1000" << 1000000.1;
    }
    void versionNumbers() {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(Zazi::VersionToDouble(text), number);
    }

    void versionsThatAreNone_data() {
        QTest::addColumn<QString>("text");
        // Surrounding blanks, a prefix, an unknown stage, a stage without a number, and letters
        // alone are each rejected.
        for (const char* text : {" 1.2", "1.2 ", "v1.2", "1.2rc1", "1.2b", "abc"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }
    void versionsThatAreNone() {
        QFETCH(QString, text);
        try {
            Zazi::VersionToDouble(text);
            // Reached only if no exception was thrown.
            QFAIL("no exception");
        } catch (const Zazi::ZaziException& error) {
            QCOMPARE(error.Message(), QStringLiteral("Version is not properly formatted: ") + text);
            QCOMPARE(error.Location(), QStringLiteral("Zazi.VersionToDouble"));
        }
    }

    void versionTexts_data() {
        QTest::addColumn<QList<qint64>>("parts");
        QTest::addColumn<QString>("text");
        // Parts are major, minor, bug, stage, build. A zero bug number is left out, a build
        // appears only when nonzero in parentheses, and a non-final stage is written as its letter
        // and number.
        QTest::newRow("final") << QList<qint64>{1, 2, 0, 3, 0} << "1.2";
        QTest::newRow("bug") << QList<qint64>{1, 2, 3, 3, 0} << "1.2.3";
        QTest::newRow("build") << QList<qint64>{1, 2, 3, 3, 45} << "1.2.3 (45)";
        QTest::newRow("beta") << QList<qint64>{1, 2, 0, 2, 4} << "1.2b4";
        // A development stage keeps its number even when zero.
        QTest::newRow("development zero") << QList<qint64>{1, 0, 0, 0, 0} << "1.0d0";
        QTest::newRow("alpha") << QList<qint64>{3, 1, 7, 1, 2} << "3.1.7a2";
    }
    void versionTexts() {
        QFETCH(QList<qint64>, parts);
        QFETCH(QString, text);
        const QString written =
            Zazi::VersionStringFor(parts[0], parts[1], parts[2], parts[3], parts[4]);
        QCOMPARE(written, text);
        // What is written is read back.
        QVERIFY(Zazi::VersionToDouble(written) > 0);
    }

    void runningVersion() { QCOMPARE(Zazi::AppVersionString(), QStringLiteral("2.0 (598)")); }

    void exceptionNamesWhereItWasRaised() {
        const Zazi::ZaziException error(QStringLiteral("boom"), QStringLiteral("Zazi.Where"));
        QCOMPARE(error.Message(), QStringLiteral("boom"));
        // The location given to the constructor is the last entry of the stack.
        QCOMPARE(error.Stack().constLast(), QStringLiteral("Zazi.Where"));
        QCOMPARE(Zazi::ZaziException::kErrorCantFindLibsFolder(),
                 QStringLiteral("Can’t locate this applications Libs folder."));
    }

    void texts() {
        // Every language gets the English text, placeholders and mnemonics included.
        for (const QString& language : {QString(), QStringLiteral("de"), QStringLiteral("fr")}) {
            QCOMPARE(ZaziLocale::kMainNotice(language),
                     QStringLiteral("A new version of <<AppName>> is available!"));
            // In Qt button text "&&" shows one ampersand, and "&Cancel" makes C the mnemonic.
            QCOMPARE(ZaziLocale::kQuitButton(language), QStringLiteral("Quit && Install"));
            QCOMPARE(ZaziLocale::kCancelButton(language), QStringLiteral("&Cancel"));
        }
        QCOMPARE(ZaziLocale::kErrorIncorrectPacketSignature(),
                 QStringLiteral("The RSA signature of the update packet cannot be verified."));
        QCOMPARE(ZaziLocale::kVersionMustBeInFormReason(),
                 QStringLiteral("Version must be in one of these forms"));
    }

    void updateValidation_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        const QString form = QStringLiteral(
            "Version must be in one of these forms: 1, 1.2, 1.2.3, 1.2d4, 1.2a4, 1.2b4, 1.2.4b4, "
            "1.3.4 (232), etc.");
        const QByteArray good = J("'Hash':'ab','URL':'http://x/a.zip','ExecutableName':'corvel'");
        // Each good version yields a valid entry with no reason.
        for (const char* version : {"1", "1.2.3", "1.2.4b4", "1.3.4 (232)", "1.2B4"}) {
            QTest::newRow(version)
                << (J("{'AppName':'Corvel','Version':'") + QByteArray(version) + "\"}")
                << QString();
        }
        for (const char* version : {"1.2.3.4", "1.2 b4", "1.2b", " 1.2", "v1.2", ""}) {
            QTest::addRow("bad version '%s'", version)
                << (J("{'AppName':'Corvel','Version':'") + QByteArray(version) + "\"}") << form;
        }
        // The name is blank and the version empty, yet the version reason is given, so the version
        // is checked before the name.
        QTest::newRow("version before name")
            << QByteArray(J("{'AppName':' ','Version':''}")) << form;
        QTest::newRow("blank name")
            << QByteArray(J("{'AppName':'  ','Version':'1.2'}")) << "Missing app name";
        // A Windows binary needs an executable name; the Mac row below shows a Mac binary does
        // not.
        QTest::newRow("no executable")
            << QByteArray(
                   J("{'AppName':'C','Version':'1','WindowsBinary':{'Hash':'ab','URL':'u'}}"))
            << "Windows Binary information is not valid: Missing Executable Name";
        QTest::newRow("mac needs none")
            << QByteArray(J("{'AppName':'C','Version':'1','MacBinary':{'Hash':'ab','URL':'u'}}"))
            << QString();
        // Both binaries are empty and both are invalid. Only one reason is reported, Mac's, though
        // WindowsBinary64bit is written first.
        QTest::newRow("first key first")
            << QByteArray(J("{'AppName':'C','Version':'1','WindowsBinary64bit':{},'MacBinary':{}}"))
            << "Mac Binary information is not valid: Missing Hash";
        // The reason names the platform by its family, Linux, even for the 64-bit key.
        QTest::newRow("linux url")
            << (J("{'AppName':'C','Version':'1','LinuxBinary64bit':{'Hash':'ab'},'MacBinary':{") +
                good + "}}")
            << "Linux Binary information is not valid: Missing URL";
    }
    void updateValidation() {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        UpdateInformation entry(QJsonDocument::fromJson(json).object());
        QCOMPARE(entry.IsValid(), reason.isEmpty());
        QCOMPARE(entry.InvalidReason(), reason);
    }

    void binaryValidation_data() {
        QTest::addColumn<bool>("needsName");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // Checks run hash, then URL, then executable name, so the first missing one is the reason.
        // A hash of only blanks counts as missing.
        QTest::newRow("all empty") << true << QByteArray("{}") << "Missing Hash";
        QTest::newRow("blank hash")
            << true << QByteArray(J("{'Hash':'  ','URL':'u'}")) << "Missing Hash";
        QTest::newRow("no url") << true << QByteArray(J("{'Hash':'ab'}")) << "Missing URL";
        QTest::newRow("no name") << true << QByteArray(J("{'Hash':'ab','URL':'u'}"))
                                 << "Missing Executable Name";
        QTest::newRow("no name needed")
            << false << QByteArray(J("{'Hash':'ab','URL':'u'}")) << QString();
    }
    void binaryValidation() {
        QFETCH(bool, needsName);
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        BinaryInformation binary(needsName, QJsonDocument::fromJson(json).object());
        QCOMPARE(binary.IsValid(), reason.isEmpty());
        QCOMPARE(binary.InvalidReason(), reason);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        // The file name is the URL's last path segment, percent-decoded, with any query kept.
        QTest::newRow("plain") << "https://h/dl/corvel-2.1.zip"
                               << "corvel-2.1.zip";
        QTest::newRow("escaped blank") << "https://h/dl/corvel%202.1.zip"
                                       << "corvel 2.1.zip";
        QTest::newRow("query stays") << "https://h/dl/c.zip?x=1"
                                     << "c.zip?x=1";
        // A URL ending in a slash gives an empty name.
        QTest::newRow("ends in slash") << "https://h/dl/"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no slash") << "c%20d.zip"
                                  << "c d.zip";
        // Once decoded, names holding a slash or being ".." come out empty, so
        // "..%2F..%2Fetc%2Fpasswd" and "%2E%2E" give nothing.
        QTest::newRow("escaped slash") << "https://h/..%2F..%2Fetc%2Fpasswd"
                                       << "";
        QTest::newRow("escaped dots") << "https://h/%2E%2E"
                                      << "";
    }
    void fileNames() {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        BinaryInformation binary(true);
        binary.URL = url;
        QCOMPARE(binary.FileName(), fileName);
    }

    void writtenBack() {
        const QByteArray binaries =
            "'LinuxBinary64bit':{'Hash':'AB','URL':'https://h/c.zip','ExecutableName':'corvel'},"
            "'MacBinary':{'Hash':'CD','URL':'https://h/m.zip'}}";
        UpdateInformation entry(Json(J("{'AppName':'Corvel','Version':'2.1','Security Token':'t',"
                                       "'ReleaseNotes':'<p>new</p>','ImageScale':2,"
                                       "'UseTransparency':false,") +
                                     J(binaries)));
        // The output drops "Security Token" and writes MinimumRequiredVersion and ImageURL as
        // empty strings where the input had none.
        const QJsonObject json = entry.ToJSON();
        QCOMPARE(json, Json(J("{'AppName':'Corvel','Version':'2.1','MinimumRequiredVersion':'',"
                              "'ReleaseNotes':'<p>new</p>','ImageURL':'','ImageScale':2,"
                              "'UseTransparency':false,") +
                            J(binaries)));
        // The copy writes the same.
        const UpdateInformation copy(static_cast<const Zazi::Information&>(entry));
        QCOMPARE(copy.ToJSON(), json);
        // The copy's same-bitness binary is not the original's.
        QVERIFY(copy.PlatformBinarySameBitness() != entry.PlatformBinarySameBitness());
        try {
            // Copying from a binary entry through the shared base class throws.
            const UpdateInformation wrong(
                static_cast<const Zazi::Information&>(*entry.PlatformBinary64bit()));
            QFAIL("no exception");
        } catch (const Zazi::ZaziException& error) {
            QCOMPARE(error.Message(), QStringLiteral("Must clone from like types"));
        }
    }

    void platformBinaries() {
        UpdateInformation only32(Json(J("{'LinuxBinary':{'Hash':'a'}}")));
        // With only the 32-bit Linux binary, PlatformBinaryAny falls back to it and
        // PlatformBinarySameBitness gives nothing.
        QVERIFY(only32.PlatformBinary32bit());
        QCOMPARE(only32.PlatformBinaryAny(), only32.PlatformBinary32bit());
        QVERIFY(!only32.PlatformBinarySameBitness());
        UpdateInformation both(Json(J("{'LinuxBinary':{},'LinuxBinary64bit':{}}")));
        // With both Linux binaries, PlatformBinaryAny and PlatformBinarySameBitness both give the
        // 64-bit one.
        QCOMPARE(both.PlatformBinaryAny(), both.PlatformBinary64bit());
        QCOMPARE(both.PlatformBinarySameBitness(), both.PlatformBinary64bit());
        UpdateInformation windowsOnly(Json(J("{'WindowsBinary64bit':{}}")));
        // A Windows binary alone gives no PlatformBinaryAny here.
        QVERIFY(!windowsOnly.PlatformBinaryAny());

        UpdateInformation empty;
        // FetchBinary creates the binary on first request and returns that same one on later
        // requests.
        const auto made = empty.FetchBinary(QStringLiteral("WindowsBinary"));
        QVERIFY(made->IsExecutableNameRequired());
        QCOMPARE(empty.FetchBinary(QStringLiteral("WindowsBinary")), made);
        QVERIFY(!empty.FetchBinary(QStringLiteral("MacBinary"))->IsExecutableNameRequired());
        // Removing a key that was never fetched leaves the Windows and Mac binaries, two in all.
        empty.RemoveBinary(QStringLiteral("LinuxBinary"));
        QCOMPARE(empty.Binaries().size(), 2);

        try {
            // A binary key holding text instead of an object throws while the entry is built.
            UpdateInformation notObject(Json(J("{'LinuxBinary64bit':'text'}")));
            QFAIL("no exception");
        } catch (const Corvel::TypeMismatchException&) {
        }
    }

    void stageCodes_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("stage");
        // Stage codes run d 0, a 1, b 2 and final 3, with B read as b and a build number keeping
        // the final stage.
        QTest::newRow("d") << "1.2d4" << qint64(0);
        QTest::newRow("a") << "1.2a4" << qint64(1);
        QTest::newRow("b") << "1.2b4" << qint64(2);
        QTest::newRow("B") << "1.2.4B4" << qint64(2);
        QTest::newRow("final") << "1.2.3" << qint64(3);
        QTest::newRow("build") << "1.3.4 (232)" << qint64(3);
    }
    void stageCodes() {
        QFETCH(QString, version);
        QFETCH(qint64, stage);
        UpdateInformation entry;
        entry.Version = version;
        QCOMPARE(entry.StageCode(), stage);
    }

    void fieldsByName() {
        UpdateInformation entry;
        entry.SetByName(QStringLiteral("UseTransparency"), false);
        // The text "YES" sets the flag to true, overriding the false set just before.
        entry.SetByName(QStringLiteral("UseTransparency"), QStringLiteral("YES"));
        QVERIFY(entry.UseTransparency);
        entry.SetByName(QStringLiteral("AppName"), QStringLiteral("yes"));
        QCOMPARE(entry.AppName, QStringLiteral("yes"));
        entry.SetByName(QStringLiteral("ImageScale"), 3);
        QCOMPARE(entry.GetByName(QStringLiteral("ImageScale")).toLongLong(), 3);
        // StageCode can be read by name; with no version set it gives 3.
        QCOMPARE(entry.GetByName(QStringLiteral("StageCode")).toLongLong(), 3);
        // An unknown name throws instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(Corvel::KeyNotFoundException,
                                 entry.GetByName(QStringLiteral("Nothing")));
        // Nested objects are the record's own to read; read-only fields are never set.
        UpdateInformation fromJson(Json(J("{'AppName':{'x':1},'StageCode':0,'Version':'1.2'}")));
        QCOMPARE(fromJson.AppName, QString());
        QCOMPARE(fromJson.StageCode(), 3);
    }

    void releaseNotes_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("fetched");  // the path asked for, or none
        QTest::addColumn<QString>("stored");
        // Empty or blank notes are stored as this text.
        const QString noInformation = QStringLiteral("<b>NO UPDATE INFORMATION</b>");
        QTest::newRow("plain") << "<p>Fixes</p>"
                               << ""
                               << "<p>Fixes</p>";
        QTest::newRow("empty") << ""
                               << "" << noInformation;
        QTest::newRow("blank") << "   "
                               << "" << noInformation;
        // A URL alone on the first line, blanks and a line end around it, or a URL alone inside an
        // HTML comment, starts a fetch of that path. The stored notes stay as given.
        QTest::newRow("address line") << "  @/notes.html  \r\nrest"
                                      << "/notes.html"
                                      << "  @/notes.html  \r\nrest";
        QTest::newRow("comment") << "<!-- @/notes.html -->"
                                 << "/notes.html"
                                 << "<!-- @/notes.html -->";
        // A URL followed by other text, with no line end after it, or not at the start is kept as
        // plain notes and fetches nothing.
        QTest::newRow("text after address") << "@/notes.html and more\nx"
                                            << ""
                                            << "";
        QTest::newRow("address alone") << "@/notes.html"
                                       << ""
                                       << "";
        QTest::newRow("not at start") << "see @/notes.html\n"
                                      << ""
                                      << "";
    }
    void releaseNotes() {
        QFETCH(QString, notes);
        QFETCH(QString, fetched);
        QFETCH(QString, stored);
        UpdateServer::Server server;
        QVERIFY(server.listen());
        // @ stands for the server's base URL in every row.
        notes.replace(u'@', server.url({}));
        // An empty stored column means the notes are stored exactly as given after the
        // substitution.
        stored = stored.isEmpty() ? notes : stored.replace(u'@', server.url({}));
        UpdateServer::Route page;
        // The page's meta charset is latin-1, so byte e9 must come out as é.
        page.body = "<html><meta charset='iso-8859-1'>caf\xe9</html>";
        server.setRoute(QStringLiteral("/notes.html"), page);

        UpdateInformation entry;
        QSignalSpy received(&entry, &UpdateInformation::ReleaseNotesReceived);
        entry.SetReleaseNotes(notes);
        QCOMPARE(entry.ReleaseNotes(), stored);
        if (fetched.isEmpty()) {
            // Without a fetch, what is displayed is the stored text.
            QCOMPARE(entry.DisplayReleaseNotes(), stored);
            return;
        }
        // After the fetch the displayed notes are the decoded page, while ReleaseNotes() still
        // returns the stored text.
        QVERIFY(received.wait());
        QCOMPARE(server.requests.constLast().path, fetched);
        QCOMPARE(entry.DisplayReleaseNotes(),
                 QStringLiteral("<html><meta charset='iso-8859-1'>café</html>"));
        QCOMPARE(entry.ReleaseNotes(), stored);
    }

    void releaseNotesPages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");  // empty: the stored notes stay
        // A page without a charset is read as UTF-8, and an unknown charset also falls back to
        // UTF-8.
        QTest::newRow("utf-8") << 200 << QByteArray("caf\xc3\xa9") << "café";
        QTest::newRow("unknown charset") << 200 << QByteArray("<meta charset=\"no-such\">\xc3\xa9")
                                         << "<meta charset=\"no-such\">é";
        // A 404 or a body of only blanks leaves the stored notes in place and emits no signal; a
        // 500 with a body still shows that body.
        QTest::newRow("404") << 404 << QByteArray("gone") << "";
        QTest::newRow("blank") << 200 << QByteArray(" \n ") << "";
        QTest::newRow("error page") << 500 << QByteArray("oops") << "oops";
    }
    void releaseNotesPages() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        UpdateServer::Server server;
        QVERIFY(server.listen());
        UpdateServer::Route page;
        page.status = status;
        page.body = body;
        server.setRoute(QStringLiteral("/n"), page);
        UpdateServer::Route marker;
        marker.body = "no picture";
        server.setRoute(QStringLiteral("/after"), marker);

        UpdateInformation entry;
        QSignalSpy received(&entry, &UpdateInformation::ReleaseNotesReceived);
        // The URL is followed by a line end and more text, so the first line is fetched.
        const QString notes = server.url(QStringLiteral("/n")) + QStringLiteral("\nold");
        entry.SetReleaseNotes(notes);
        if (!shown.isEmpty()) {
            QVERIFY(received.wait());
            QCOMPARE(entry.DisplayReleaseNotes(), shown);
            return;
        }
        // The single request for /n must have arrived before the later image request is made.
        QTRY_COMPARE(server.requests.size(), 1);
        // Once a later request has been answered, the first one's reply has been handled too.
        QSignalSpy later(&entry, &UpdateInformation::ImageReceived);
        entry.ImageURL = server.url(QStringLiteral("/after"));
        ReadImage(entry);
        // ImageReceived is awaited even though the body is not a picture.
        QVERIFY(later.wait());
        QCOMPARE(received.count(), 0);
        QCOMPARE(entry.DisplayReleaseNotes(), notes);
    }

    void picture_data() {
        QTest::addColumn<qint64>("scale");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("points");
        const QSize wide(401, 200);
        QTest::newRow("pixels") << qint64(1) << 1.0 << wide << wide;
        // A scale below one is used as one.
        QTest::newRow("below one") << qint64(0) << 1.0 << wide << wide;
        // Size in points is pixels divided by the scale: 401×200 at 2 gives 200×100, and the
        // pixmap carries a device pixel ratio of 2.
        QTest::newRow("double") << qint64(2) << 2.0 << wide << QSize(200, 100);
        // Both sides truncate.
        QTest::newRow("double, odd sides")
            << qint64(2) << 2.0 << QSize(401, 201) << QSize(200, 100);
    }
    void picture() {
        QFETCH(qint64, scale);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(QSize, points);
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        UpdateServer::Server server;
        QVERIFY(server.listen());
        UpdateServer::Route route;
        route.body = png;
        server.setRoute(QStringLiteral("/p.png"), route);

        UpdateInformation entry;
        entry.ImageScale = scale;
        // Leading blanks in the URL are dropped before the request is made.
        entry.ImageURL = QStringLiteral("  ") + server.url(QStringLiteral("/p.png"));
        QSignalSpy received(&entry, &UpdateInformation::ImageReceived);
        // The first call returns no picture and starts the fetch.
        QVERIFY(entry.Image().isNull());
        QVERIFY(entry.Image().isNull());  // asks again, dropping the first request
        // Only one ImageReceived arrives, since the first request was dropped.
        QVERIFY(received.wait());
        QCOMPARE(received.count(), 1);
        const qsizetype asked = server.requests.size();
        // Once received, the picture is returned from the entry without a new request.
        const QPixmap picture = entry.Image();
        QCOMPARE(picture.size(), pixels);
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(entry.ImageSize(), points);
        // A copy keeps it.
        QCOMPARE(UpdateInformation(static_cast<const Zazi::Information&>(entry)).ImageSize(),
                 points);
        QCOMPARE(server.requests.size(), asked);  // once there, never fetched again

        UpdateInformation none;
        // An entry with no image URL gives a null picture and an invalid size.
        QVERIFY(none.Image().isNull());
        QCOMPARE(none.ImageSize(), QSize());
    }
};

CORVEL_TEST_MAIN(TestRecords)
#include "tst_records.moc"

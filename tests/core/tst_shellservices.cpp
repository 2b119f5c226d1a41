/*
 * Checks two shell services of the application object. SendDeviceIdByEmail builds a mailto address
 * from the device ID in the global mMyID and the texts of the current translation.
 * RevealFolderOnDisk opens a path only when it names an existing folder. A FixedTranslation
 * supplies set texts, a RecordingUrlOpener collects each address that would be opened, and cleanup
 * clears mMyID after each test so one row's ID does not carry into the next.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "core/identifiers.h"
#include "tests/support/fixedtranslation.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

namespace {

const QString kDeviceId =
    QStringLiteral("ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF-GHIJKLM-NOPQRST");

QString decodedQueryValue(const QUrl& url, const QString& key) {
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace

class ShellServicesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Corvel::mMyID.clear(); }

    void deviceIdMail_data() {
        QTest::addColumn<QString>("myId");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("bodyText");

        QTest::newRow("default texts") << kDeviceId << QString() << QString();
        QTest::newRow("no ID yet") << QString() << QString() << QString();
        QTest::newRow("translation with & and #")
            << kDeviceId << QStringLiteral("Geräte-ID & mehr") << QStringLiteral("Meine ID #1");
    }

    // No recipient; subject and body percent-encoded, so that blanks, line ends and a
    // translated "&" or "#" survive; decoded, they are the texts, two line ends and the ID.
    void deviceIdMail() {
        QFETCH(QString, myId);
        QFETCH(QString, subject);
        QFETCH(QString, bodyText);
        QHash<QString, QString> texts;
        // Both texts are translated only when the row gives a subject; otherwise the map stays
        // empty, the translation has nothing, and the English defaults apply.
        if (!subject.isEmpty()) {
            texts.insert(QStringLiteral("Corvel.kEmailDeviceSubject"), subject);
            texts.insert(QStringLiteral("Corvel.kEmailDeviceBody"), bodyText);
        }
        const TestSupport::FixedTranslation translation(texts);
        const TestSupport::RecordingUrlOpener opener;
        Corvel::mMyID = myId;

        corvelApp->SendDeviceIdByEmail();

        QCOMPARE(opener.opened.size(), 1);
        const QUrl address = opener.opened.first();
        // Nothing stands between the scheme and the query, so the mail has no recipient.
        QVERIFY(address.toEncoded().startsWith("mailto:?subject="));
        QCOMPARE(decodedQueryValue(address, QStringLiteral("subject")),
                 subject.isEmpty() ? QStringLiteral("Corvel Device ID") : subject);
        // Expected body: the text, a colon and a blank, two CR LF line ends, then the ID. With no
        // ID, the body ends after the line ends.
        const QString body =
            (bodyText.isEmpty() ? QStringLiteral("Please find my Device ID") : bodyText) +
            QStringLiteral(": \r\n\r\n") + myId;
        QCOMPARE(decodedQueryValue(address, QStringLiteral("body")), body);
        // Counted with the default decoding: a translated & left raw would add a third item.
        QCOMPARE(QUrlQuery(address).queryItems().size(), 2);
    }

    void revealFolderOnDisk_data() {
        QTest::addColumn<QString>("name");  // below the temporary folder; "" for the folder
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("opened");

        QTest::newRow("existing folder") << "Photos" << false << true;
        QTest::newRow("folder name with blanks and #") << "My #1 folder" << false << true;
        QTest::newRow("a file") << "notes.txt" << false << false;
        QTest::newRow("a program") << "run.sh" << false << false;
        QTest::newRow("nothing there") << "Missing" << false << false;
        QTest::newRow("relative path") << "Photos" << true << false;
        QTest::newRow("empty path") << "" << true << false;
    }

    // Only an existing folder reaches the file manager: a configured path never launches a
    // program or opens a file.
    void revealFolderOnDisk() {
        QFETCH(QString, name);
        QFETCH(bool, relative);
        QFETCH(bool, opened);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Photos")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("My #1 folder")));
        // Two empty files, one of them then made executable by its owner, so both a plain file and
        // a program are refused.
        for (const char* file : {"notes.txt", "run.sh"}) {
            QFile made(root.filePath(QLatin1String(file)));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("run.sh")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const TestSupport::RecordingUrlOpener opener;
        const QString previous = QDir::currentPath();
        // The current folder becomes the temporary root, so the relative name Photos would resolve
        // to a real folder; it must still open nothing, which shows relative paths are refused
        // rather than resolved.
        QVERIFY(QDir::setCurrent(root.path()));

        corvelApp->RevealFolderOnDisk(relative ? name : root.filePath(name));
        // Restored before the check, because a failing QCOMPARE returns at once.
        QVERIFY(QDir::setCurrent(previous));

        // An opened folder comes as the local-file URL of its absolute path, so a # in the name
        // stays part of the path and is not read as a fragment.
        QCOMPARE(opener.opened,
                 opened ? QList<QUrl>{QUrl::fromLocalFile(root.filePath(name))} : QList<QUrl>{});
    }
};

CORVEL_TEST_MAIN(ShellServicesTest)
#include "tst_shellservices.moc"

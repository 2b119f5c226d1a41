/*
 * Tests the application object through its global instance. It covers the version text per release
 * stage, finding the daemon's support folder, the dark-mode flag driven by the palette, showing a
 * URL open request, the order of steps on closing, and the JSON-backed application data store.
 * Tests that change shared state, such as the stage code, the palette, the locale of the trace or
 * the cached data store, put it back before they end so later slots start alike. The data-store
 * tests drop the cached store with SetData(nullptr), so the next Data() reads appdata.json afresh
 * from the daemon folder.
 */
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "core/appdata.h"
#include "core/exceptions.h"
#include "platform/paths.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// The file that the application data store reads and writes, kept inside the daemon folder.
QString appDataPath() {
    return QDir(Platform::DaemonFolder()).filePath(QStringLiteral("appdata.json"));
}

// Copies the current palette and changes only its window colour, so the dark-mode test varies
// nothing else.
QPalette paletteWithWindow(const QColor& window) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

}  // namespace

// The application object's own members: version, daemon folder, appearance, the open-URL
// request, closing, and the application data store.
class AppTest : public QObject {
    Q_OBJECT

private slots:
    void versionText_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("text");
        // Only a development build appends the build number to the version. Final and beta show
        // the same three-part text.
        QTest::newRow("final") << int(App::Final) << QStringLiteral("2.0.0");
        QTest::newRow("beta") << int(App::Beta) << QStringLiteral("2.0.0");
        QTest::newRow("development") << int(App::Development) << QStringLiteral("2.0.0.598");
    }
    void versionText() {
        QFETCH(int, stage);
        QFETCH(QString, text);
        corvelApp->StageCode = App::Stage(stage);
        QCOMPARE(corvelApp->fullVersionString(), text);
        // Restores the default stage so the global object leaves this test as it found it.
        corvelApp->StageCode = App::Final;
    }

    // Nothing until the daemon folder exists; then that folder, kept even if it goes.
    void theSupportFolderIsFoundOnceItExists() {
        const QString folder = Platform::DaemonFolder();
        QDir(folder).removeRecursively();
        QVERIFY(corvelApp->supportFolder().isEmpty());
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(corvelApp->supportFolder(), folder);
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(corvelApp->supportFolder(), folder);
        // Recreated because later tests write their files into the daemon folder.
        QVERIFY(QDir().mkpath(folder));

        // The folder name cannot be changed: the setter leaves corveld in place.
        corvelApp->setSupportFolderName(QStringLiteral("elsewhere"));
        QCOMPARE(corvelApp->supportFolderName(), QStringLiteral("corveld"));
    }

    void theAppearanceFollowsThePalette() {
        const QPalette original = QApplication::palette();
        // A light window colour is set first, so the spy starts from a known light state and
        // counts only the switches that follow.
        QApplication::setPalette(paletteWithWindow(QColor(0xf0, 0xf0, 0xf0)));
        QVERIFY(!corvelApp->InDarkMode);
        QSignalSpy changed(corvelApp, &App::AppearanceChanged);

        QApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x24)));
        QVERIFY(corvelApp->InDarkMode);
        QVERIFY(App::SystemInDarkMode());
        // Each change of mode emits AppearanceChanged once. That gives one signal for the switch
        // to dark here and a second when the original, light palette returns.
        QCOMPARE(changed.size(), 1);

        QApplication::setPalette(original);
        QVERIFY(!corvelApp->InDarkMode);
        QCOMPARE(changed.size(), 2);
    }

    void anOpenUrlRequestIsShown_data() {
        QTest::addColumn<QString>("eventClass");
        QTest::addColumn<bool>("handled");
        QTest::newRow("GURL") << QStringLiteral("GURL") << true;
        // Only the exact class GURL is handled. The comparison is case-sensitive, so gurl is
        // refused and no window is shown.
        QTest::newRow("other class") << QStringLiteral("aevt") << false;
        QTest::newRow("lower case") << QStringLiteral("gurl") << false;
    }
    void anOpenUrlRequestIsShown() {
        QFETCH(QString, eventClass);
        QFETCH(bool, handled);
        TestSupport::RecordingPresenter presenter;
        // The direct parameter holds the URL, and it is shown percent-decoded: %20 becomes a
        // blank, %26 an ampersand, and %3C and %3E angle brackets.
        const QVariantMap event{
            {QStringLiteral("----"), QStringLiteral("corvel://open?folder=a%20b%26c%3Cd%3E")}};
        QCOMPARE(corvelApp->Event_HandleAppleEvent(event, eventClass, QStringLiteral("GURL")),
                 handled);
        QCOMPARE(presenter.shown.size(), handled ? 1 : 0);
        if (handled) {
            QCOMPARE(presenter.shown.first().message,
                     QStringLiteral("corvel://open?folder=a b&c<d>"));
        }
    }

    // Closing releases a pending update before the trace log closes: the update's script
    // may still want to trace.
    void closingReleasesThePendingUpdateFirst() {
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        corvelApp->initTraceLog();
        corvelApp->tracingOn = true;
        bool released = false;
        // A shared_ptr to null with a custom deleter. The deleter still runs when the last owner
        // lets go, so it can record the release and write a trace line without any real update
        // object.
        corvelApp->UpdateInitiater = std::shared_ptr<Zazi::UpdateInitiater>(
            static_cast<Zazi::UpdateInitiater*>(nullptr), [&](Zazi::UpdateInitiater*) {
                released = true;
                corvelApp->tracelog(QStringLiteral("update released"));
            });
        corvelApp->Event_Close();
        QVERIFY(released);
        QVERIFY(!corvelApp->UpdateInitiater);
        // The traced line must be the last in the file, which holds only if the log was still open
        // when the update was released. Each trace line ends its prefix with a tab.
        QVERIFY(ReadFile(App::TraceLogPath()).endsWith("\tupdate released\n"));
        corvelApp->Event_Close();  // nothing pending, nothing open: nothing happens
    }

    void theDataStoreKeepsDictionaries() {
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        QFile::remove(appDataPath());
        // Drops any cached store so that Data() builds a new one from the file that was just
        // removed.
        corvelApp->SetData(nullptr);
        AppData& store = corvelApp->Data();
        QCOMPARE(&corvelApp->Data(), &store);  // made once, kept

        // A missing key yields an empty dictionary without adding the key and without creating the
        // file.
        QVERIFY(store.Get(QStringLiteral("absent")).isEmpty());
        QVERIFY(!store.data.contains(QStringLiteral("absent")));
        QVERIFY(!QFile::exists(appDataPath()));  // reading never writes

        store.Set(QStringLiteral("window"),
                  {{QStringLiteral("x"), 10}, {QStringLiteral("inner"), QVariantMap{{"a", "b"}}}});
        store.Set(QStringLiteral("other"), {{QStringLiteral("y"), true}});
        // Set replaces the key's whole dictionary, so the y from the first Set of other is gone.
        // Each Set writes the file as compact JSON without line breaks.
        store.Set(QStringLiteral("other"), {{QStringLiteral("z"), QStringLiteral("new")}});
        const QByteArray written = ReadFile(appDataPath());
        QVERIFY(!written.contains('\n'));
        QVERIFY(!written.contains("\"y\""));

        // A copy: only Set reaches the store.
        QVariantMap copy = store.Get(QStringLiteral("window"));
        copy.insert(QStringLiteral("x"), 99);
        QCOMPARE(store.Get(QStringLiteral("window")).value(QStringLiteral("x")).toInt(), 10);

        // A second, independent store reads the file back, nested dictionaries included, which
        // shows that Set wrote everything.
        AppData again;
        QCOMPARE(again.Get(QStringLiteral("window"))
                     .value(QStringLiteral("inner"))
                     .toMap()
                     .value(QStringLiteral("a"))
                     .toString(),
                 QStringLiteral("b"));
        QCOMPARE(again.Get(QStringLiteral("other")),
                 QVariantMap({{QStringLiteral("z"), QStringLiteral("new")}}));
        // Drops the store again so that later tests start without it.
        corvelApp->SetData(nullptr);
    }

    void aDataFileThatCannotBeReadMakesNoStore_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("failure");
        // Empty content, broken JSON and a top level that is not an object all raise
        // JSONException. A folder in the file's place raises IOException, because it cannot be
        // read as a file.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("JSONException");
        QTest::newRow("not JSON") << QByteArray("{\"a\":") << QStringLiteral("JSONException");
        QTest::newRow("an array") << QByteArray("[1,2]") << QStringLiteral("JSONException");
        QTest::newRow("a folder") << QByteArray("-") << QStringLiteral("IOException");
    }
    void aDataFileThatCannotBeReadMakesNoStore() {
        QFETCH(QByteArray, content);
        QFETCH(QString, failure);
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        QFile::remove(appDataPath());
        // Clears both a file and a folder that an earlier row may have left at the path.
        QDir(appDataPath()).removeRecursively();
        if (content == "-") {
            QVERIFY(QDir().mkpath(appDataPath()));
        } else {
            QVERIFY(WriteFile(appDataPath(), content));
        }
        corvelApp->SetData(nullptr);
        try {
            corvelApp->Data();
            QFAIL("a store was made");
        } catch (const Corvel::RuntimeException& error) {
            QCOMPARE(error.ClassName(), failure);
        }
        QDir(appDataPath()).removeRecursively();
        QFile::remove(appDataPath());
    }

    void aValueThatIsNoDictionaryIsRefused() {
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        // The value under n is a number, not a dictionary, so Get refuses it with
        // TypeMismatchException instead of returning an empty map.
        QVERIFY(WriteFile(appDataPath(), "{\"n\":5}"));
        AppData store;
        QVERIFY_THROWS_EXCEPTION(Corvel::TypeMismatchException, store.Get(QStringLiteral("n")));
        QFile::remove(appDataPath());
    }
};

CORVEL_TEST_MAIN(AppTest)
#include "tst_app.moc"

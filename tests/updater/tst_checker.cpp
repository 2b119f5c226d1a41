/*
 * Tests the update check end to end against a local UpdateServer that serves packets signed with a
 * SigningKey, while a RecordingPresenter records each dialog the checker asks for and supplies its
 * answers. makeChecker builds a checker that trusts mKey's public key and fetches kPacketPath from
 * that server, and serve decides what that path returns. Each test starts with no preference file
 * and no recorded requests (init). Each ends with the update window deleted, the app's updater and
 * config dropped, and no asynchronous checker still in flight (cleanup), so no test sees another's
 * state. initTestCase creates the daemon folder first, because supportFolder returns an empty path
 * until it exists.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "core/logger.h"
#include "platform/systemlog.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"
#include "tests/support/updateserver/testcrypto.h"
#include "tests/support/updateserver/updateserver.h"
#include "updater/checkentry.h"
#include "updater/updatechecker.h"
#include "updater/updateinformation.h"
#include "updater/updateinitiater.h"
#include "updater/zaziexception.h"
#include "updater/zaziupdatewindow.h"

using Zazi::UpdateChecker;

namespace {

// The one path makeChecker points checkers at and serve replaces the route for.
const QString kPacketPath = QStringLiteral("/update.json");

// An update entry this 64-bit program may be offered.
QByteArray Entry(const QByteArray& version, const QByteArray& extra = {}) {
    // The closing brace is added after extra, so extra must begin with a comma, as in
    // R"(,"MinimumRequiredVersion":"2.1")". The token is non-empty and the only binary is
    // LinuxBinary64bit, which is what makes this entry offerable here.
    return R"({"AppName":"Corvel","Security Token":"t","Version":")" + version +
           R"(","LinuxBinary64bit":{"Hash":"ab","URL":"https://h/c.zip","ExecutableName":"corvel"})" +
           extra + "}";
}

// Keeps the list order, so comparisons also check the order in which updates are offered.
QStringList Versions(const QList<std::shared_ptr<Zazi::UpdateInformation>>& updates) {
    QStringList versions;
    for (const auto& update : updates) {
        versions << update->Version;
    }
    return versions;
}

}  // namespace

// The update check: its entry from updateconfig.txt, fetching and the retry dialog, the
// packet's signature and evaluation, the checks in flight, and the preference file.
class TestChecker : public QObject {
    Q_OBJECT

private:
    // One key for the whole run; its public hex is what every checker from makeChecker trusts.
    UpdateServer::SigningKey mKey;
    // Listens from initTestCase on; its requests list records every request and is cleared before
    // each test.
    UpdateServer::Server mServer;
    QString mFolder;

    std::shared_ptr<UpdateChecker> makeChecker() {
        // The preference file name must match the one init removes and the preferences test reads
        // back.
        auto checker = std::make_shared<UpdateChecker>(mFolder, QStringLiteral("Zazi_Preferences"));
        checker->ServerPublicRSAKey = mKey.publicKeyHex();
        checker->UpdateURL = mServer.url(kPacketPath);
        return checker;
    }

    // Replaces whatever route kPacketPath had, so each call fully decides the next reply; status
    // defaults to 200.
    void serve(const QByteArray& packet, int status = 200) {
        UpdateServer::Route route;
        route.status = status;
        route.body = packet;
        mServer.setRoute(kPacketPath, route);
    }

    // Runs one asynchronous check to its end.
    bool runAsync(UpdateChecker& checker) {
        // The spy exists before ExecuteAsync starts, so it can record the completion; the run
        // counts only if exactly one completion arrives within 10 seconds.
        QSignalSpy done(&checker, &UpdateChecker::ExecuteAsyncComplete);
        checker.ExecuteAsync();
        return done.wait(10000) && done.count() == 1;
    }

    // Existing returns null when no window is open, and deleting null does nothing, so this can
    // run after every test.
    static void closeWindow() { delete ZaziUpdateWindow::Existing(); }

private slots:
    void initTestCase() {
        // Every later route and request relies on the server listening.
        QVERIFY(mServer.listen());
        mFolder = corvelApp->supportFolder();
        // Before the corveld folder exists under XDG_DATA_HOME, supportFolder gives an empty path.
        QVERIFY(mFolder.isEmpty());  // no daemon folder yet
        QVERIFY(QDir().mkpath(QString::fromUtf8(qgetenv("XDG_DATA_HOME")) +
                              QStringLiteral("/corveld")));
        // Read again now that the folder exists; this is where config and preference files go.
        mFolder = corvelApp->supportFolder();
        QVERIFY(!mFolder.isEmpty());
    }

    void init() {
        mServer.requests.clear();
        // Ignored versions written by an earlier checker would otherwise change which updates
        // later tests are offered.
        QFile::remove(QDir(mFolder).filePath(QStringLiteral("Zazi_Preferences")));
    }

    void cleanup() {
        closeWindow();
        corvelApp->updater.reset();
        corvelApp->updateConfig.reset();
        // Checkers whose replies are still pending stay in AsyncCheckers; waiting here keeps a
        // late reply from landing in the next test.
        QTRY_VERIFY(UpdateChecker::AsyncCheckers().isEmpty());
    }

    // The configs hold @port and @key, which entryAddress replaces with the server's port and
    // mKey's public hex before writing updateconfig.txt.
    void entryAddress_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("path");  // asked for; empty: no request
        QTest::addColumn<QByteArray>("authorization");
        // path and json are joined to form the request path, /up/ plus update.json giving
        // /up/update.json.
        const QByteArray rest = "host=127.0.0.1:@port\npath=/up/\njson=update.json\n";
        QTest::newRow("plain") << "protocol=http\n" + rest + "pubkey=@key"
                               << "/up/update.json" << QByteArray();
        // The protocol value is matched without regard to case.
        QTest::newRow("capitals") << "protocol=HTTP\n" + rest + "pubkey=@key"
                                  << "/up/update.json" << QByteArray();
        // The auth value is percent-decoded before use: me:p%40ss becomes me:p@ss, sent as Basic
        // followed by its Base64.
        QTest::newRow("auth") << "protocol=http\nauth=me:p%40ss\n" + rest + "pubkey=@key"
                              << "/up/update.json"
                              << "Basic " + QByteArray("me:p@ss").toBase64();
        // Shows both rules at once: path /up joined with json date.json gives /update.json, with
        // no separator inserted, and pubkey=@key=cut keeps only the text between the first and
        // second '='.
        QTest::newRow("run together")
            << QByteArray(
                   "protocol=http\nhost=127.0.0.1:@port\npath=/up\njson=date.json\n\n"
                   "pubkey=@key=cut")
            << "/update.json" << QByteArray();
        // The parser splits on LF only and keeps a trailing CR on each entry (see "b\r" in
        // entryConfigIsCopiedOnce); with these entries no request is made.
        QTest::newRow("CR LF")
            << QByteArray("protocol=http\n" + rest + "pubkey=@key\n").replace("\n", "\r\n") << ""
            << QByteArray();
        // An empty pubkey, an unknown protocol or a missing json entry each leaves the updater
        // created but the check not started.
        QTest::newRow("no pubkey") << "protocol=http\n" + rest + "pubkey="
                                   << "" << QByteArray();
        QTest::newRow("other protocol") << "protocol=ftp\n" + rest + "pubkey=@key"
                                        << "" << QByteArray();
        QTest::newRow("no json") << QByteArray("protocol=http\nhost=h\npath=/\npubkey=@key") << ""
                                 << QByteArray();
    }
    void entryAddress() {
        QFETCH(QByteArray, config);
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        config.replace("@port", QByteArray::number(mServer.port()));
        config.replace("@key", mKey.publicKeyHex().toLatin1());
        QVERIFY(TestSupport::WriteFile(QDir(mFolder).filePath(QStringLiteral("updateconfig.txt")),
                                       config));
        // Both paths a config can lead to answer 404, so any started check ends at PacketNotFound
        // without evaluating a packet.
        UpdateServer::Route missing;
        missing.status = 404;
        mServer.setRoute(QStringLiteral("/up/update.json"), missing);
        mServer.setRoute(QStringLiteral("/update.json"), missing);
        TestSupport::RecordingPresenter presenter;

        // Loads updateconfig.txt into updateConfig and creates updater even when no request
        // follows, as the empty-path rows check.
        Zazi::CheckForUpdates(*corvelApp);
        QVERIFY(corvelApp->updateConfig);
        QVERIFY(corvelApp->updater);
        if (path.isEmpty()) {
            QCOMPARE(corvelApp->updater->Result(), UpdateChecker::NotChecked);
            return;
        }
        // Still Fetching right after the call returns: the request is answered later, in the event
        // loop that QTRY_COMPARE runs.
        QCOMPARE(corvelApp->updater->Result(), UpdateChecker::Fetching);
        QTRY_COMPARE(corvelApp->updater->Result(), UpdateChecker::PacketNotFound);
        // A 404 ends in PacketNotFound with no retry dialog.
        QCOMPARE(presenter.shown.size(), 0);
        QCOMPARE(mServer.requests.size(), 1);
        const StandIn::Request& request = mServer.requests.constFirst();
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Cache-Control"), QByteArray("private, no-cache, max-age=0"));
        QCOMPARE(request.header("Pragma"), QByteArray("no-cache"));
        // Rows without auth expect an empty QByteArray, so no Authorization header value is sent
        // for them.
        QCOMPARE(request.header("Authorization"), authorization);
    }

    void entryConfigIsCopiedOnce() {
        const QString config = QDir(mFolder).filePath(QStringLiteral("updateconfig.txt"));
        QFile::remove(config);
        // With updateconfig.txt removed, loading puts the shipped file back in mFolder, as the
        // exists check after it shows.
        QVERIFY(Zazi::LoadUpdateConfig(*corvelApp));
        // The shipped file names no key: no check runs until a publisher fills it in.
        QCOMPARE(corvelApp->updateConfig->value(QStringLiteral("pubkey")), QString());
        QVERIFY(QFile::exists(config));
        Zazi::CheckForUpdates(*corvelApp);
        QCOMPARE(corvelApp->updater->Result(), UpdateChecker::NotChecked);
        // Loaded once per run: an edit counts from the next start.
        QVERIFY(TestSupport::WriteFile(config, "pubkey=x\nprotocol=http\n"));
        // The map loaded above is kept: the edited pubkey=x is not read again in this run.
        Zazi::CheckForUpdates(*corvelApp);
        QCOMPARE(corvelApp->updateConfig->value(QStringLiteral("pubkey")), QString());

        // Each LF-separated line gives key=text before the first '=' and value=text between the
        // first and second '=': a=1=2 yields a:1, the empty line an empty key, b\r (no '=') an
        // empty value with its CR kept, and c= an empty value.
        QCOMPARE(Zazi::ParseUpdateConfig(QStringLiteral("a=1=2\n\nb\r\nc=\n")),
                 (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")},
                                         {QString(), QString()},
                                         {QStringLiteral("b\r"), QString()},
                                         {QStringLiteral("c"), QString()}}));
    }

    // An empty explanation means the check must end without any retry dialog.
    void packets_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("explanation");  // of the retry dialog; empty: none shown
        QTest::addColumn<qint64>("result");
        // The single-line body and the LF-separated one are signed separately, so each line-ending
        // row signs exactly the text it sends.
        const QByteArray body = "[" + Entry("9.0") + "]";
        const QByteArray lines = "[\n" + Entry("9.0") + "\n]";
        const QString signature =
            QStringLiteral("The RSA signature of the update packet cannot be verified.");
        const QString marker = QStringLiteral("The update packet signature marker was incorrect.");
        const QString bad = QStringLiteral("The update data cannot be read. - ");
        const qint64 found = UpdateChecker::UpdateFound;
        const qint64 failed = UpdateChecker::Failed;
        QTest::newRow("LF") << mKey.packet(lines) << "" << found;
        QTest::newRow("CR LF") << mKey.packet(QByteArray(lines).replace("\n", "\r\n"), "\r\n") << ""
                               << found;
        QTest::newRow("CR") << mKey.packet(QByteArray(lines).replace("\n", "\r"), "\r") << ""
                            << found;
        // The row's name takes the second argument as the signed text; the packet still verifies
        // although it differs from the body sent in its line ends.
        QTest::newRow("signed LF, sent CR LF")
            << mKey.packet(QByteArray(lines).replace("\n", "\r\n"), lines, "\r\n") << "" << found;
        // Extra spaces after the marker and before each line break are tolerated.
        QTest::newRow("blanks round the signature")
            << mKey.packet(body).replace("ZAZI ", "ZAZI   ").replace("\n", "  \n") << "" << found;
        // Changing one character of the body after signing is enough to fail verification.
        QTest::newRow("tampered") << mKey.packet(body).replace("9.0", "9.1") << signature << failed;
        const UpdateServer::SigningKey other;
        // A key other than mKey, and a 1024-bit key, are both refused with the same signature
        // message.
        QTest::newRow("other key") << other.packet(body) << signature << failed;
        const UpdateServer::SigningKey weak(1024);
        QTest::newRow("1024-bit key") << weak.packet(body) << signature << failed;
        // The marker ZAZI plus its space fills bytes 0 to 4, so inserting at 6 lands inside the
        // hex signature and makes its length odd.
        QByteArray odd = mKey.packet(body);
        odd.insert(6, 'a');
        QTest::newRow("odd hex") << odd << signature << failed;
        QByteArray notHex = mKey.packet(body);
        // Index 7 is also inside the hex, and g is not a hex digit.
        notHex[7] = 'g';
        QTest::newRow("not hex") << notHex << signature << failed;
        // Marker and signature with no line break after them: the explanation is the read error,
        // not the signature one.
        QTest::newRow("no line break")
            << QByteArray("ZAZI " + mKey.sign({}).toHex()) << bad + "illegal value" << failed;
        // The marker must be upper-case and followed by a space; a tab does not count, though
        // extra spaces (row above) do.
        QTest::newRow("lower-case marker")
            << mKey.packet(body).replace("ZAZI ", "zazi ") << marker << failed;
        QTest::newRow("tab marker")
            << mKey.packet(body).replace("ZAZI ", "ZAZI\t") << marker << failed;
        QTest::newRow("empty") << QByteArray() << "No update data was available." << failed;
        // The first entry is valid, yet one entry with an empty token refuses the whole packet.
        QTest::newRow("no token") << mKey.packet("[" + Entry("9.0") + "," +
                                                 QByteArray(Entry("9.1")).replace("\"t\"", "\"\"") +
                                                 "]")
                                  << bad + "Missing security token" << failed;
        QTest::newRow("bad version") << mKey.packet("[" + Entry("9.x") + "]")
                                     << bad + "Version is not properly formatted: 9.x" << failed;
        // A JSON object with members is refused as not a list, while the empty object in the next
        // row passes as no update.
        QTest::newRow("not a list") << mKey.packet(R"({"a":1})")
                                    << bad + "The update data is not a list of updates" << failed;
        QTest::newRow("empty object") << mKey.packet("{}") << "" << qint64(UpdateChecker::NoUpdate);
    }
    void packets() {
        QFETCH(QByteArray, packet);
        QFETCH(QString, explanation);
        QFETCH(qint64, result);
        serve(packet);
        TestSupport::RecordingPresenter presenter;
        auto checker = makeChecker();
        // The reply comes through the event loop, so runAsync is needed before the result settles.
        QVERIFY(runAsync(*checker));
        QCOMPARE(qint64(checker->Result()), result);
        if (explanation.isEmpty()) {
            QCOMPARE(presenter.shown.size(), 0);
        } else {
            QCOMPARE(presenter.shown.size(), 1);
            const auto& dialog = presenter.shown.constFirst();
            QCOMPARE(
                dialog.message,
                QStringLiteral("An error has occurred. Would you like to try again now or later?"));
            QCOMPARE(dialog.explanation, explanation);
            QCOMPARE(dialog.actionText, QStringLiteral("Try Again"));
            QCOMPARE(dialog.cancelText, QStringLiteral("Later"));
        }
        // Only a packet that offers something opens the window.
        ZaziUpdateWindow* window = ZaziUpdateWindow::Existing();
        // The window exists exactly when the result is UpdateFound; failures and NoUpdate leave it
        // closed.
        QCOMPARE(window != nullptr, result == UpdateChecker::UpdateFound);
        if (window) {
            // The window keeps the checker that opened it, by the same shared pointer.
            QCOMPARE(window->Checker, checker);
            QCOMPARE(Versions(window->OfferedUpdates()), QStringList{QStringLiteral("9.0")});
        }
    }

    void tryAgainFetchesAgain() {
        serve("not a packet");
        TestSupport::RecordingPresenter presenter;
        // Answers are used in order: the first dialog gets Try Again, which fetches once more; the
        // second gets Later, which ends the check as Failed.
        presenter.answers = {true, false};
        auto checker = makeChecker();
        QVERIFY(runAsync(*checker));
        QCOMPARE(mServer.requests.size(), 2);
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(checker->Result(), UpdateChecker::Failed);
    }

    void noDialogWithoutPermission() {
        serve("not a packet");
        TestSupport::RecordingPresenter presenter;
        auto checker = makeChecker();
        checker->AllowedInteraction = 0;
        // With no interaction bits set, IsAllowed(0) still holds while the error-dialog bit does
        // not.
        QVERIFY(checker->IsAllowed(0));
        QVERIFY(!checker->IsAllowed(UpdateChecker::InteractionErrorDialog));
        QVERIFY(runAsync(*checker));
        QCOMPARE(checker->Result(), UpdateChecker::Failed);
        // A packet that offers an update opens no window either.
        serve(mKey.packet("[" + Entry("9.0") + "]"));
        QVERIFY(runAsync(*checker));
        QCOMPARE(checker->Result(), UpdateChecker::UpdateFound);
        QVERIFY(!ZaziUpdateWindow::Existing());
        QCOMPARE(presenter.shown.size(), 0);
    }

    void socketErrors() {
        UpdateServer::Route drop;
        // The server closes the connection without a reply, so the failure comes from the socket,
        // not from a status code.
        drop.drop = true;
        mServer.setRoute(kPacketPath, drop);
        TestSupport::RecordingPresenter presenter;
        auto checker = makeChecker();
        QVERIFY(runAsync(*checker));
        QCOMPARE(checker->Result(), UpdateChecker::Failed);
        QVERIFY(checker->LastError);
        QCOMPARE(presenter.shown.size(), 1);
        // The retry dialog explains the failure with LastError's own message.
        QCOMPARE(presenter.shown.constFirst().explanation, checker->LastError->Message());
        QVERIFY(!UpdateChecker::AsyncCheckers().contains(checker));
    }

    void windowAlreadyOpen() {
        serve(mKey.packet("[]"));
        // A window already on screen makes ExecuteAsync return at once with WindowAlreadyOpen: no
        // request, no completion signal.
        ZaziUpdateWindow::Instance()->show();
        auto checker = makeChecker();
        QSignalSpy done(checker.get(), &UpdateChecker::ExecuteAsyncComplete);
        checker->ExecuteAsync();
        QCOMPARE(checker->Result(), UpdateChecker::WindowAlreadyOpen);
        // TestUpdate is stopped by the open window too, and does not mark the checker as a dry
        // run.
        checker->TestUpdate(QStringLiteral("[]"));
        QCOMPARE(checker->Result(), UpdateChecker::WindowAlreadyOpen);
        QVERIFY(!checker->DryRun());
        QCOMPARE(done.count(), 0);
        QCOMPARE(mServer.requests.size(), 0);
    }

    void toolsMissing() {
        const QByteArray path = qgetenv("PATH");
        // With PATH pointing at a missing folder, OSIsSupported cannot find the tools it runs, so
        // the check stops at OSNotSupported before any request.
        qputenv("PATH", QByteArray("/nonexistent"));
        QStringList lines;
        Platform::SystemLog::SetRecorder([&](int level, const QString& text) {
            QCOMPARE(level, 1002);
            lines << text;
        });
        auto checker = makeChecker();
        checker->ExecuteAsync();
        // PATH is restored before the asserts, so even a failed one leaves it set, and the final
        // OSIsSupported call finds the tools again.
        qputenv("PATH", path);
        Platform::SystemLog::SetRecorder([](int, const QString&) {});
        QCOMPARE(checker->Result(), UpdateChecker::OSNotSupported);
        // The same line is logged twice for this one ExecuteAsync.
        QCOMPARE(
            lines,
            QStringList(
                2, QStringLiteral("Zazi.UpdateChecker.OSIsSupported: Tool not available, code 1")));
        QCOMPARE(mServer.requests.size(), 0);
        QVERIFY(UpdateChecker::OSIsSupported());
    }

    void fetchingAndNotFound() {
        UpdateServer::Route slow;
        // The 300 ms delay keeps the request in flight while the second ExecuteAsync is made.
        slow.delayMs = 300;
        slow.status = 404;
        slow.body = "not a packet";
        mServer.setRoute(kPacketPath, slow);
        TestSupport::RecordingPresenter presenter;
        auto checker = makeChecker();
        QSignalSpy done(checker.get(), &UpdateChecker::ExecuteAsyncComplete);
        checker->ExecuteAsync();
        QCOMPARE(checker->Result(), UpdateChecker::Fetching);
        checker->ExecuteAsync();  // one socket, one place in the list
        QCOMPARE(UpdateChecker::AsyncCheckers().count(checker), 1);
        QVERIFY(done.wait());
        // A 404 ends as PacketNotFound whatever its body, with no dialog shown.
        QCOMPARE(checker->Result(), UpdateChecker::PacketNotFound);
        QCOMPARE(done.count(), 1);
        QCOMPARE(presenter.shown.size(), 0);
        QVERIFY(!UpdateChecker::AsyncCheckers().contains(checker));
    }

    void droppedCheckerStillHandlesItsReply() {
        UpdateServer::Route slow;
        slow.delayMs = 200;
        slow.body = mKey.packet("[]");
        mServer.setRoute(kPacketPath, slow);
        auto first = makeChecker();
        auto second = makeChecker();
        // An ignored version gives the checker a preference to write when it is destroyed.
        first->IgnoreVersion(QStringLiteral("7.0"));
        first->ExecuteAsync();
        second->ExecuteAsync();
        // Both checkers wait for their replies in AsyncCheckers at once.
        QCOMPARE(UpdateChecker::AsyncCheckers().size(), 2);
        bool handled = false;
        connect(first.get(), &UpdateChecker::ExecuteAsyncComplete, this, [&] { handled = true; });
        const std::weak_ptr<UpdateChecker> watched = first;
        first.reset();
        // Resetting the test's pointer does not destroy the checker while its reply is pending.
        QVERIFY(!watched.expired());
        // The completion signal still arrives for a checker the test no longer holds; only after
        // it is handled does the weak pointer expire.
        QTRY_VERIFY(handled);
        QTRY_VERIFY(watched.expired());
        // Released, it wrote its preference file.
        QVERIFY(TestSupport::ReadFile(QDir(mFolder).filePath(QStringLiteral("Zazi_Preferences")))
                    .contains("7.0"));
        // The other checker's run is unaffected and ends as NoUpdate for the empty list.
        QTRY_COMPARE(second->Result(), UpdateChecker::NoUpdate);
    }

    void asyncNeedsRedirection() {
        serve(mKey.packet("[]"));
        auto checker = makeChecker();
        // Asynchronous checks refuse to run with redirection off, throwing before the result
        // changes or a request is sent.
        checker->AllowRedirection = false;
        try {
            checker->ExecuteAsync();
            QFAIL("no exception");
        } catch (const Zazi::ZaziException& error) {
            QCOMPARE(error.Message(), QStringLiteral("AllowRedirection must be set to True when "
                                                     "using asynchrous operations"));
            QCOMPARE(error.Location(), QStringLiteral("Zazi.UpdateChecker.FetchAsync"));
        }
        QCOMPARE(checker->Result(), UpdateChecker::NotChecked);
        QCOMPARE(mServer.requests.size(), 0);
        // The blocking check fetches the address as it is.
        checker->Execute();
        // The blocking check on the same checker then fetches once and evaluates the empty list as
        // NoUpdate.
        QCOMPARE(checker->Result(), UpdateChecker::NoUpdate);
        QCOMPARE(mServer.requests.size(), 1);
    }

    void blockingCheckFollowsRedirects() {
        // /old redirects to the packet's path, and the blocking Execute follows it to UpdateFound.
        mServer.setRedirect(QStringLiteral("/old"), "/update.json");
        serve(mKey.packet("[" + Entry("9.0") + "]"));
        auto checker = makeChecker();
        checker->AllowedInteraction = 0;
        checker->UpdateURL = mServer.url(QStringLiteral("/old"));
        checker->Execute();
        QCOMPARE(checker->Result(), UpdateChecker::UpdateFound);
        // Same checker, same /old address: a 404 after the redirect gives PacketNotFound.
        serve({}, 404);
        checker->Execute();
        QCOMPARE(checker->Result(), UpdateChecker::PacketNotFound);
    }

    // entries is joined into a JSON list in offers; allowedStage 0 is used as any stage; offered
    // is the window's list, empty when no window opens.
    void offers_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<bool>("honorIgnored");
        QTest::addColumn<qint64>("allowedStage");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<QStringList>("offered");
        const QStringList none;
        const qint64 any = 0;
        QTest::newRow("nothing") << QByteArray() << none << true << any
                                 << qint64(UpdateChecker::NoUpdate) << none;
        QTest::newRow("newer") << Entry("2.1") << none << true << any
                               << qint64(UpdateChecker::UpdateFound) << QStringList{"2.1"};
        // 2.0 (598) and 1.9 are not offered, while 2.1 is.
        QTest::newRow("same") << Entry("2.0 (598)") << none << true << any
                              << qint64(UpdateChecker::NoUpdate) << none;
        QTest::newRow("older") << Entry("1.9") << none << true << any
                               << qint64(UpdateChecker::NoUpdate) << none;
        // An entry with only LinuxBinary and no LinuxBinary64bit is never offered here.
        QTest::newRow("32-bit only")
            << QByteArray(R"({"Security Token":"t","Version":"3","LinuxBinary":{"Hash":"a"}})")
            << none << true << any << qint64(UpdateChecker::NoUpdate) << none;
        QTest::newRow("ignored") << Entry("2.1") << QStringList{"2.1"} << true << any
                                 << qint64(UpdateChecker::OnlyIgnoredUpdates) << none;
        QTest::newRow("ignored, not honoured")
            << Entry("2.1") << QStringList{"2.1"} << false << any
            << qint64(UpdateChecker::UpdateFound) << QStringList{"2.1"};
        // A MinimumRequiredVersion at the offered version overrides the ignore list: the update is
        // offered and reported as required.
        QTest::newRow("ignored but required")
            << Entry("2.1", R"(,"MinimumRequiredVersion":"2.1")") << QStringList{"2.1"} << true
            << any << qint64(UpdateChecker::RequiredUpdateFound) << QStringList{"2.1"};
        // A minimum of 1.0 is at or below versions these rows leave out, so the update counts as a
        // plain one.
        QTest::newRow("required below")
            << Entry("2.1", R"(,"MinimumRequiredVersion":"1.0")") << none << true << any
            << qint64(UpdateChecker::UpdateFound) << QStringList{"2.1"};
        // With AllowedStage 3, a b1 version is left out; with 2 (next row), 2.2b1 is offered.
        QTest::newRow("stage too low") << Entry("2.1b1") << none << true << qint64(3)
                                       << qint64(UpdateChecker::NoUpdate) << none;
        // 2.3 is ignored and the rest come newest first, 2.2b1 before 2.1; the result stays
        // UpdateFound since something not ignored is offered.
        QTest::newRow("newest first")
            << Entry("2.1") + "," + Entry("2.3") + "," + Entry("2.2b1") << QStringList{"2.3"}
            << true << qint64(2) << qint64(UpdateChecker::UpdateFound)
            << QStringList{"2.2b1", "2.1"};
    }
    void offers() {
        QFETCH(QByteArray, entries);
        QFETCH(QStringList, ignored);
        QFETCH(bool, honorIgnored);
        QFETCH(qint64, allowedStage);
        QFETCH(qint64, result);
        QFETCH(QStringList, offered);
        auto checker = makeChecker();
        for (const QString& version : std::as_const(ignored)) {
            checker->IgnoreVersion(version);
        }
        checker->HonorIgnored = honorIgnored;
        checker->AllowedStage = allowedStage;
        // An empty entries column gives the list [] here.
        QVERIFY(checker->ProcessUpdateData("[" + entries + "]"));
        QCOMPARE(qint64(checker->Result()), result);
        ZaziUpdateWindow* window = ZaziUpdateWindow::Existing();
        QCOMPARE(window ? Versions(window->OfferedUpdates()) : QStringList(), offered);
    }

    void dryRun() {
        auto checker = makeChecker();
        // Unlike ProcessUpdateData in offers, where 1.9 is not offered, the dry run offers 0.1 and
        // reports it as required.
        checker->TestUpdate(QStringLiteral("[") +
                            QString::fromUtf8(Entry("0.1", R"(,"MinimumRequiredVersion":"0.1")")) +
                            QStringLiteral("]"));
        QVERIFY(checker->DryRun());
        QCOMPARE(checker->Result(), UpdateChecker::RequiredUpdateFound);
        QCOMPARE(Versions(ZaziUpdateWindow::Existing()->OfferedUpdates()), QStringList{"0.1"});
    }

    void preferences() {
        const QString file = QDir(mFolder).filePath(QStringLiteral("Zazi_Preferences"));
        {
            auto checker = makeChecker();
            QCOMPARE(checker->IgnoredVersions(), QStringList());
            // The empty version and the second 1.2.3 are not stored.
            for (const char* version : {"1.2.3", "", "1.3b1", "1.2.3"}) {
                checker->IgnoreVersion(QString::fromLatin1(version));
            }
        }
        // The file is written by the time the checker above goes out of scope, holding the two
        // versions in the order given.
        QCOMPARE(QJsonDocument::fromJson(TestSupport::ReadFile(file)).object(),
                 QJsonDocument::fromJson(R"({"IgnoreVersionsPref":["1.2.3","1.3b1"]})").object());
        QCOMPARE(makeChecker()->IgnoredVersions(), (QStringList{"1.2.3", "1.3b1"}));

        // The key is read case-sensitively, a number is read as its text ("2"), and the rewrite
        // keeps only IgnoreVersionsPref, dropping the other two keys.
        QVERIFY(TestSupport::WriteFile(
            file, R"({"IgnoreVersionsPref":[2,"2.1"],"ignoreversionspref":["x"],"Other":1})"));
        {
            auto checker = makeChecker();
            QCOMPARE(checker->IgnoredVersions(), (QStringList{"2", "2.1"}));
            checker->ResetIgnored();
        }
        QCOMPARE(QJsonDocument::fromJson(TestSupport::ReadFile(file)).object(),
                 QJsonDocument::fromJson(R"({"IgnoreVersionsPref":[]})").object());

        // A file that is not what it should be is read as empty, and said so in the log.
        for (const QByteArray& broken :
             {QByteArray("not json"), QByteArray(R"({"IgnoreVersionsPref":"1.2"})")}) {
            QVERIFY(TestSupport::WriteFile(file, broken));
            const qsizetype logged = Corvel::Logger::GetInstance()->History().size();
            QCOMPARE(makeChecker()->IgnoredVersions(), QStringList());
            QCOMPARE(Corvel::Logger::GetInstance()->History().size(), logged + 1);
        }
    }

    // bitness is the expected BitTypes value as a number, or -1 when DidLastUpdateSucceed must
    // return false.
    void updateResults_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("bitness");
        // The suffix after the last underscore sets the bitness: _64-bit gives 2, and _32-BIT
        // gives 1, so its case does not matter.
        QTest::newRow("64-bit") << "corvel --zazi-success 2.0 (598)_64-bit"
                                << "You have successfully updated from version 2.0 (598)."
                                << "2.0 (598)" << qint64(2);
        QTest::newRow("32-bit") << "corvel --zazi-success 2.0_32-BIT"
                                << "You have successfully updated from version 2.0."
                                << "2.0" << qint64(1);
        // Without a suffix, the version is all the rest of the line, --other included.
        QTest::newRow("no suffix") << "corvel --zazi-success 1.9 --other"
                                   << "You have successfully updated from version 1.9 --other."
                                   << "1.9 --other" << qint64(0);
        // The flag with nothing after it still counts as a success, with an empty version.
        QTest::newRow("flag last") << "corvel --zazi-success"
                                   << "You have successfully updated from version ."
                                   << "" << qint64(0);
        // When both flags are given, success wins.
        QTest::newRow("both") << "corvel --zazi-fail --zazi-success 1.0"
                              << "You have successfully updated from version 1.0."
                              << "1.0" << qint64(0);
        QTest::newRow("fail") << "corvel --zazi-fail"
                              << "The last update failed. Please try again."
                              << "" << qint64(-1);
        // The flags themselves are matched case-sensitively: --ZAZI-FAIL shows nothing and counts
        // as no success.
        QTest::newRow("case counts") << "corvel --ZAZI-FAIL"
                                     << ""
                                     << "" << qint64(-1);
    }
    void updateResults() {
        QFETCH(QString, commandLine);
        QFETCH(QString, shown);
        QFETCH(QString, version);
        QFETCH(qint64, bitness);
        TestSupport::RecordingPresenter presenter;
        Zazi::ShowUpdateResults(*corvelApp, commandLine);
        QCOMPARE(presenter.shown.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            QCOMPARE(presenter.shown.constFirst().message, shown);
        }
        // The sentinel shows the version argument is left unwritten when DidLastUpdateSucceed
        // returns false.
        QString read = QStringLiteral("untouched");
        Zazi::BitTypes bits = Zazi::BitTypes::Unspecified;
        QCOMPARE(Zazi::DidLastUpdateSucceed(commandLine, read, bits), bitness >= 0);
        if (bitness >= 0) {
            QCOMPARE(read, version);
            QCOMPARE(qint64(bits), bitness);
        } else {
            QCOMPARE(read, QStringLiteral("untouched"));
        }
    }

    void pendingInstallation() {
        // CancelUpdate with no initiater pending does nothing.
        Zazi::CancelUpdate();  // nothing pending: nothing happens
        auto first = std::make_shared<Zazi::UpdateInitiater>();
        first->ReplacementAppFolder = QStringLiteral("/new");
        Zazi::StartUpdate(first);
        QCOMPARE(corvelApp->UpdateInitiater, first);
        // Cancelling drops the app's initiater and clears its replacement folder.
        Zazi::CancelUpdate();
        QVERIFY(!corvelApp->UpdateInitiater);
        QCOMPARE(first->ReplacementAppFolder, QString());
        Zazi::StartUpdate(std::make_shared<Zazi::UpdateInitiater>());
        // Closing the app also drops a pending initiater.
        corvelApp->Event_Close();
        QVERIFY(!corvelApp->UpdateInitiater);
    }
};

CORVEL_TEST_MAIN(TestChecker)
#include "tst_checker.moc"

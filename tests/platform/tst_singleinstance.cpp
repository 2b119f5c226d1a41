/*
 * Tests Platform::SingleInstance on real Unix domain sockets. Claim succeeds for the first holder
 * of a name and fails for a later starter, whose attempt makes the holder emit
 * ActivationRequested. A socket file nobody listens on is taken over, and a connection sending
 * more than a plain request is dropped with no signal. SocketPath uses XDG_RUNTIME_DIR only when
 * it is a private folder given as an absolute path, and otherwise falls back to a per-user folder
 * under the temporary folder with mode 0700.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>

#include "platform/singleinstance.h"
#include "tests/support/testmain.h"

using Platform::SingleInstance;

namespace {

const QString kName = QStringLiteral("com.corvel.corvel.app.running");

// A socket file that nobody listens on, as a client that crashed leaves it.
bool leaveDeadSocket(const QString& path) {
    // bind creates the socket file; closing without listen leaves a file that no one accepts
    // connections on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The zero-initialized address and the length minus one keep sun_path terminated.
    std::strncpy(address.sun_path, native.constData(), sizeof(address.sun_path) - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Only the permission bits; if stat fails, st stays zeroed and the mode reads as 0.
    return st.st_mode & 0777;
}

}  // namespace

// One client per user: the first start holds the name, a later one wakes it and leaves.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondStartActivatesTheFirst() {
        auto first = std::make_unique<SingleInstance>(kName);
        QVERIFY(first->Claim());
        QSignalSpy activated(first.get(), &SingleInstance::ActivationRequested);

        SingleInstance second(kName);
        QVERIFY(!second.Claim());
        // The second start's failed Claim reaches the first, which emits exactly once.
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.size(), 1);

        // Once the first has ended, a start is a first one again.
        first.reset();
        SingleInstance third(kName);
        QVERIFY(third.Claim());
    }

    void aSocketNobodyAnswersIsTakenOver() {
        const QString path = SingleInstance::SocketPath(kName);
        // Removes any leftover file so bind can create a fresh one.
        QFile::remove(path);
        QVERIFY(leaveDeadSocket(path));
        SingleInstance instance(kName);
        QVERIFY(instance.Claim());
        SingleInstance later(kName);
        QVERIFY(!later.Claim());
    }

    void onlyAnActivateRequestCounts() {
        SingleInstance instance(kName);
        QVERIFY(instance.Claim());
        QSignalSpy activated(&instance, &SingleInstance::ActivationRequested);
        QLocalSocket other;
        other.connectToServer(SingleInstance::SocketPath(kName));
        QVERIFY(other.waitForConnected(5000));
        // A first line of "show" followed by 100 extra bytes still brings no activation; the
        // holder closes the connection, seen here as UnconnectedState.
        other.write("show\n" + QByteArray(100, 'x'));
        QVERIFY(other.waitForBytesWritten(5000));
        // A request too long is cut off.
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(activated.size(), 0);
    }

    // The socket lies in the session's runtime folder when that is private, else in a
    // private folder of the user in the temporary folder (root shells, CI).
    void theSocketLiesInAPrivateFolder_data() {
        QTest::addColumn<QString>("runtime");  // "-" unsets it
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("runtime folder") << QStringLiteral("private") << true;
        QTest::newRow("no runtime folder") << QStringLiteral("-") << false;
        QTest::newRow("runtime folder open to others") << QStringLiteral("open") << false;
        QTest::newRow("relative") << QStringLiteral("relative") << false;
    }
    void theSocketLiesInAPrivateFolder() {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        // The variable is restored right after SocketPath so later tests see the original
        // environment.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir folders;
        const QString folder = folders.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(folder));
        if (runtime == u"-") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == u"relative") {
            qputenv("XDG_RUNTIME_DIR", "runtime");
        } else {
            // 0700 is the private case; 0755 is the one open to others, which must be rejected.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(),
                            runtime == u"private" ? 0700 : 0755) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        }
        const QString path = SingleInstance::SocketPath(kName);
        qputenv("XDG_RUNTIME_DIR", saved);

        if (inRuntime) {
            QCOMPARE(path, QDir(folder).filePath(kName));
        } else {
            // Fallback folder named corvel-<uid> under the temporary folder; it must end up with
            // mode 0700.
            const QString own = QDir::temp().filePath(QStringLiteral("corvel-%1").arg(::getuid()));
            QCOMPARE(path, QDir(own).filePath(kName));
            QCOMPARE(modeOf(own), mode_t(0700));
        }
    }
};

CORVEL_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"

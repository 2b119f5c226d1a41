#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <memory>

#include "config/configuration.h"
#include "core/app.h"
#include "core/logger.h"
#include "core/observer.h"
#include "platform/debugoutput.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace ServiceTestSupport;

namespace {

const QString kConfigPath = QStringLiteral("/rest/system/config");
const QString kGeneration = QStringLiteral("generation");

// Short enough for many runs, long enough for a few attempts after the closing pause.
constexpr int kGraceMs = 800;
// What the event loop may add to the grace on a loaded machine.
constexpr int kGraceSlackMs = 300;
// How long the quit may go on with nothing left to bring to the daemon before that counts as
// waiting for nothing: a few turns of the event loop.
constexpr int kIdleWaitMs = 100;

// Calls back for each entry the application log takes.
class LogWatcher : public ObserverInterface {
public:
    explicit LogWatcher(std::function<void(const QString&)> onEntry)
        : mOnEntry(std::move(onEntry)) {
        corvelApp->logging->RegisterObserver(this);
    }
    void Update(const QVariantMap& data) override {
        mOnEntry(data.value(QStringLiteral("message")).toString());
    }

private:
    std::function<void(const QString&)> mOnEntry;
};

}  // namespace

// The configuration's whole request sequence, with everything at random: the client's first
// reading, the daemon's changes announced at any moment, answers delayed, lost or refused,
// the user's edits (also before the first reading is in), and closing and quitting begun at
// any moment. After every run:
// - no post carries a model read before the last announcement sent before it;
// - the daemon holds every announced change, unless a post of the client's was on its way
//   when the change was announced (it replaces the whole document);
// - every edit made before quitting is held by the daemon once the quit has ended, or it was
//   reported on its own: carried by a post the daemon refused while it did not hold it, or
//   untaken and still shown by the client's model when the change was given up or when the
//   grace's warning was written;
// - the grace's warning is written once when the quit ends on its grace, else never;
// - the quit never outlasts its grace, and never waits with nothing left to bring there;
// - once closing has begun nothing is read but for an edit.
// Each run is seeded and a failure names its seed; CORVEL_SEQUENCE_RUNS runs more of them.
class SequenceTest : public QObject {
    Q_OBJECT

private:
    DaemonFixture mFixture;
    StandIn::Daemon& mDaemon = mFixture.daemon;
    QStringList mDebugLines;
    // Called with each line of the debug output as it is written.
    std::function<void(const QString&)> mOnDebugLine;

private slots:
    void initTestCase() {
        Platform::DebugOutput::SetRecorder([this](const QString& line) {
            mDebugLines << line;
            if (mOnDebugLine) {
                mOnDebugLine(line);
            }
        });
    }

    void init() {
        QVERIFY(mFixture.start());
        corvelApp->IsClosing = false;
        mDaemon.setConfig(document({folder(QStringLiteral("f1"), QStringLiteral("/data/One"))},
                                   {device(kDeviceA), device(kDeviceB)}));
        mDaemon.clearRequests();
        mDaemon.clearScripts();
        mDaemon.setStampGenerations(true);
        mDebugLines.clear();
    }

    void cleanup() {
        mOnDebugLine = nullptr;
        corvelApp->IsClosing = false;
        corvelApp->SetQuitGrace(App::kQuitGraceMs);
        corvelApp->config = config();
        mDaemon.setStampGenerations(false);
        mDaemon.clearScripts();
        // Answers the stand-in still holds back must not reach the next run.
        mDaemon.close();
        QVERIFY(mFixture.start());
        QVERIFY(settle());
    }

    void randomRuns_data() {
        QTest::addColumn<quint32>("seed");
        const int runs = qEnvironmentVariableIsSet("CORVEL_SEQUENCE_RUNS")
                             ? qEnvironmentVariableIntValue("CORVEL_SEQUENCE_RUNS")
                             : 8;
        for (int seed = 1; seed <= runs; ++seed) {
            QTest::addRow("seed %d", seed) << quint32(seed);
        }
    }

    void randomRuns() {
        QFETCH(quint32, seed);
        // One generator for what the test does, one for how the daemon answers: each keeps its
        // own sequence whatever the timing interleaves.
        QRandomGenerator steps(seed);
        QRandomGenerator answers(seed ^ 0x5eedu);
        TestSupport::RecordingPresenter presenter;
        corvelApp->SetQuitGrace(kGraceMs);

        auto client = std::make_unique<Configuration>();
        client->SetInSyncRetryDelays(20, 160);
        corvelApp->config = client.get();
        corvelApp->AddQuitWork(client.get());
        // Disconnects what watches this run when the run ends.
        QObject run;

        struct Announced {
            QString folderID;
            qint64 generation;
            bool postOnItsWay;
        };
        QList<Announced> announced;
        QStringList edits;  // ignored device IDs, in the order the user made them
        // The edits reported as the daemon not holding them, each by what reported it.
        QSet<QString> refused;
        QSet<QString> givenUp;
        QSet<QString> warned;
        QStringList faults;
        QString lastSent;
        qsizetype postsSent = 0;

        // The edits the daemon does not hold now and that nothing has reported yet.
        const auto untakenEdits = [&] {
            const QStringList held = ignoredIn(mDaemon.config());
            QSet<QString> untaken;
            for (const QString& edit : std::as_const(edits)) {
                if (!held.contains(edit) && !refused.contains(edit) && !givenUp.contains(edit)) {
                    untaken.insert(edit);
                }
            }
            return untaken;
        };
        const auto untaken = [&] { return !untakenEdits().isEmpty(); };
        // Of those, the ones the client still holds as changes to bring to the daemon: what
        // a report at this moment is about. One its model no longer shows, it dropped before.
        const auto stillHeldByTheClient = [&] {
            QSet<QString> held = untakenEdits();
            held.removeIf([&](const QString& edit) { return !client->DeviceIsIgnored(edit); });
            return held;
        };

        // Every post is made from a reading of what the daemon held at the last announcement
        // or later; while closing, a reading is sent only for an edit the daemon has not taken.
        connect(client.get(), &DaemonSocket::requestSent, &run,
                [&](const QString& method, const QString&) {
                    lastSent = method;
                    if (method != u"POST") {
                        if (App::isClosing() && !untaken()) {
                            faults << QStringLiteral("a reading no post follows, while closing");
                        }
                        return;
                    }
                    ++postsSent;
                    const qint64 read = client->GetDict().value(kGeneration).toLongLong();
                    if (!announced.isEmpty() && read < announced.constLast().generation) {
                        faults << QStringLiteral(
                                      "post %1 made from generation %2, sent after "
                                      "the announcement of generation %3")
                                      .arg(postsSent)
                                      .arg(read)
                                      .arg(announced.constLast().generation);
                    }
                });

        // How the daemon answers each request of the configuration, decided as it arrives.
        connect(&mDaemon, &StandIn::Daemon::requestReceived, &run,
                [&](const StandIn::Request& request) {
                    if (request.path != kConfigPath) {
                        return;
                    }
                    const bool post = request.method == "POST";
                    // The daemon is often slow with the first reading, as at start-up.
                    const bool first = request.method == "GET" && !client->configLoaded();
                    const quint32 fate = first && answers.bounded(2) ? 50 : answers.bounded(100);
                    StandIn::Script script;
                    if (fate < 50) {
                        return;
                    }
                    if (fate < 68) {
                        // Now and then longer than the whole grace.
                        script.delayMs = answers.bounded(10) == 0 ? answers.bounded(1000, 2000)
                                                                  : answers.bounded(20, 300);
                        // A reading answered with what the daemon holds now, which reaches the
                        // client only after what the daemon announces meanwhile.
                        if (!post) {
                            script.status = 200;
                            script.body = QJsonDocument(mDaemon.config()).toJson();
                        }
                    } else if (fate < 84) {
                        script.closeConnection = true;
                        script.delayMs = answers.bounded(0, 100);
                    } else if (post) {
                        script.status = 500;
                        script.body = "refused";
                        // Now and then while the user goes on editing.
                        script.delayMs = answers.bounded(2) ? 0 : answers.bounded(20, 300);
                        // What the post would have brought: the client drops it now.
                        const QStringList held = ignoredIn(mDaemon.config());
                        for (const QString& id : ignoredIn(request.json().object())) {
                            if (!held.contains(id)) {
                                refused.insert(id);
                            }
                        }
                    } else if (fate < 92) {
                        script.status = 500;
                        script.body = "database locked";
                    } else {
                        script.status = 200;
                        script.body = R"({"folders": [)";
                    }
                    mDaemon.script(request.method, kConfigPath, script);
                });

        LogWatcher giveUps([&](const QString& message) {
            if (message.contains(QStringLiteral("could not be brought to corveld"))) {
                givenUp.unite(stillHeldByTheClient());
            }
        });
        mOnDebugLine = [&](const QString& line) {
            if (line.contains(QStringLiteral("corveld may not hold it"))) {
                warned.unite(stillHeldByTheClient());
            }
        };

        QElapsedTimer quitClock;
        QElapsedTimer idleClock;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &run, [&] {
            if (!quitClock.isValid()) {
                return;
            }
            // A post on its way may carry what the daemon is about to take; a reading is no
            // reason to wait.
            if (untaken() || (client->state() == States::Busy && lastSent == u"POST")) {
                idleClock.invalidate();
            } else if (!idleClock.isValid()) {
                idleClock.start();
            } else if (idleClock.elapsed() > kIdleWaitMs && faults.size() < 10) {
                faults << QStringLiteral("the quit waits with nothing to bring to the daemon");
            }
        });
        watch.start(5);

        int step = 0;
        QTimer stepper;
        stepper.setSingleShot(true);
        connect(&stepper, &QTimer::timeout, &run, [&] {
            const quint32 action = steps.bounded(100);
            const bool quitting = quitClock.isValid();
            if (action < 25 || (step == 0 && action < 50)) {
                const QString id = QStringLiteral("d%1").arg(step);
                const bool postOnItsWay = client->state() == States::Busy && lastSent == u"POST";
                mDaemon.addFolder(folder(id, QStringLiteral("/data/") + id));
                announced.append({id, mDaemon.generation(), postOnItsWay});
                client->HandleConfigSaved();
            } else if (action < 55 && !quitting) {
                edits << QStringLiteral("IGNORED-%1").arg(step);
                client->IgnoreDevice(edits.constLast());
            } else if (action < 59) {
                corvelApp->IsClosing = true;
            }
            if (!quitting && (action >= 96 || step >= 30)) {
                quitClock.start();
                corvelApp->QuitUnasked(0);
            }
            ++step;
            stepper.start(steps.bounded(5, 30));
        });

        client->RequestConfiguration();
        stepper.start(steps.bounded(0, 10));
        const int exitCode = TestSupport::ExecUntilQuit(20000);
        const qint64 quitTook = quitClock.elapsed();
        // The quit ends early only once nothing awaits an answer; else its grace ended it.
        const bool endedByGrace = client->AwaitsAnswer();
        stepper.stop();
        watch.stop();
        mOnDebugLine = nullptr;
        const QJsonObject held = mDaemon.config();
        const qsizetype warnings =
            mDebugLines.filter(QStringLiteral("corveld may not hold it")).size();

        QCOMPARE(exitCode, 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY2(quitTook <= kGraceMs + kGraceSlackMs, qPrintable(QString::number(quitTook)));
        QCOMPARE(warnings, endedByGrace ? 1 : 0);
        if (endedByGrace) {
            // Qt may fire a timer up to 5% early.
            QVERIFY2(quitTook >= kGraceMs * 9 / 10, qPrintable(QString::number(quitTook)));
        }
        for (const Announced& change : std::as_const(announced)) {
            QVERIFY2(folderIn(held, change.folderID) || change.postOnItsWay,
                     qPrintable(change.folderID));
        }
        const QStringList ignored = ignoredIn(held);
        for (const QString& edit : std::as_const(edits)) {
            QVERIFY2(ignored.contains(edit) || refused.contains(edit) || givenUp.contains(edit) ||
                         warned.contains(edit),
                     qPrintable(edit + QStringLiteral(" was dropped without a word")));
        }
    }
};

CORVEL_TEST_MAIN(SequenceTest)
#include "tst_sequence.moc"

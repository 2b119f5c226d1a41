/*
 * Tests the observer base classes. A SubjectInterface holds observers in registration order:
 * RegisterObserver appends, RemoveObserver takes out the first entry for a pointer, and
 * NotifyObservers hands the same map by reference to each Update in turn. Recorder writes its name
 * and the map's address into a shared Journal so order and identity can be checked, and its
 * onUpdate hook lets a test throw, register, remove or delete observers from inside a
 * notification. Subclasses choose how to deliver: NotifyUnlessClosing stays silent while the
 * application's closing flag is set, and NotifyEachObserver passes each observer's exception to a
 * handler and carries on.
 */
#include <QtTest>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/observer.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// Shared by all recorders of a test, so calls from several observers land in one list in the order
// they happened.
struct Journal {
    QStringList calls;
    QList<const QVariantMap*> received;
};

class Recorder : public ObserverInterface {
public:
    Recorder(QString name, Journal* journal) : mName(std::move(name)), mJournal(journal) {}
    // Records before running the hook, so an observer that throws still shows up in the journal.
    void Update(const QVariantMap& data) override {
        mJournal->calls << mName;
        mJournal->received << &data;
        if (onUpdate) {
            onUpdate();
        }
    }
    std::function<void()> onUpdate;

private:
    QString mName;
    Journal* mJournal;
};

class DaemonSubject : public SubjectInterface {
public:
    // Delivers through NotifyUnlessClosing, the path daemonSubjectsFallSilentWhileClosing checks.
    void NotifyObservers(const QVariantMap& data) override { NotifyUnlessClosing(data); }
};

// A subject that lets every observer have its turn, whatever the others do.
class GuardedSubject : public SubjectInterface {
public:
    QStringList failures;
    void NotifyObservers(const QVariantMap& data) override {
        // Each failure's what() text is collected here instead of leaving NotifyObservers.
        NotifyEachObserver(data, [this](const std::exception& error) {
            failures << QString::fromUtf8(error.what());
        });
    }
};

// One map shared by every test; its address is compared to show that observers receive it by
// reference.
const QVariantMap kData{{QStringLiteral("events"), 1}};

}  // namespace

class ObserverTest : public QObject {
    Q_OBJECT

private slots:
    // Restores the closing flag that daemonSubjectsFallSilentWhileClosing sets, so later tests can
    // notify.
    void cleanup() { corvelApp->IsClosing = false; }

    void notifiesInOrderAndRemovesByIdentity() {
        Journal journal;
        SubjectInterface subject;
        subject.NotifyObservers(kData);  // nobody registered: nothing happens
        Recorder a("A", &journal), b("B", &journal), c("C", &journal);
        subject.RegisterObserver(&a);
        subject.RegisterObserver(&b);
        subject.RegisterObserver(&c);
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"A", "B", "C"}));

        subject.RemoveObserver(&b);
        Recorder stranger("X", &journal);
        subject.RemoveObserver(&stranger);  // never registered: no change, no error
        journal.calls.clear();
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"A", "C"}));
    }

    void everyObserverGetsTheSameDictionary() {
        Journal journal;
        SubjectInterface subject;
        Recorder a("A", &journal), b("B", &journal);
        subject.RegisterObserver(&a);
        subject.RegisterObserver(&b);
        subject.NotifyObservers(kData);
        QCOMPARE(journal.received.size(), 2);
        QCOMPARE(journal.received[0], &kData);
        QCOMPARE(journal.received[1], &kData);
    }

    // Registering the same observer twice gives it two places in the list and two calls per
    // notification, in registration order.
    void duplicateRegistrationsCountSeparately() {
        Journal journal;
        SubjectInterface subject;
        Recorder a("A", &journal), b("B", &journal);
        subject.RegisterObserver(&a);
        subject.RegisterObserver(&b);
        subject.RegisterObserver(&a);
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"A", "B", "A"}));

        subject.RemoveObserver(&a);  // the first registration goes, the second stays
        journal.calls.clear();
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"B", "A"}));
    }

    void aThrowingObserverStopsOnlyThatNotification() {
        Journal journal;
        SubjectInterface subject;
        Recorder a("A", &journal), b("B", &journal), c("C", &journal);
        bool fail = true;
        b.onUpdate = [&fail] {
            if (fail) {
                throw std::runtime_error("observer failed");
            }
        };
        subject.RegisterObserver(&a);
        subject.RegisterObserver(&b);
        subject.RegisterObserver(&c);
        // B's throw leaves NotifyObservers at once: A and B are recorded, C is never called, and
        // the exception reaches the caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, subject.NotifyObservers(kData));
        QCOMPARE(journal.calls, QStringList({"A", "B"}));

        fail = false;
        journal.calls.clear();
        subject.NotifyObservers(kData);
        // The throw left the subject's list unchanged, so with the failure switched off all three
        // run again.
        QCOMPARE(journal.calls, QStringList({"A", "B", "C"}));

        // A subject that guards each call hands the failure over and goes on.
        GuardedSubject guarded;
        guarded.RegisterObserver(&a);
        guarded.RegisterObserver(&b);
        guarded.RegisterObserver(&c);
        fail = true;
        journal.calls.clear();
        guarded.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"A", "B", "C"}));
        QCOMPARE(guarded.failures, QStringList{"observer failed"});
    }

    // An observer appended during a pass is still reached in that same pass; the size check makes
    // A register it only on its first call, so it is not added twice.
    void observersRegisteredDuringANotificationAreCalled() {
        Journal journal;
        SubjectInterface subject;
        Recorder a("A", &journal), late("late", &journal);
        a.onUpdate = [&] {
            if (journal.calls.size() == 1) {
                subject.RegisterObserver(&late);
            }
        };
        subject.RegisterObserver(&a);
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"A", "late"}));
    }

    // One observer's Update takes another (or itself) out of the list.
    void observersLeavingDuringANotification_data() {
        // Removing or deleting the next or the last observer means it is not called, while taking
        // out the actor itself or an earlier one does not make the loop skip the observer after
        // it.
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<bool>("destroyed");  // by deletion rather than RemoveObserver
        QTest::addColumn<QStringList>("called");
        QTest::newRow("itself") << "A"
                                << "A" << false << QStringList{"A", "B", "C"};
        QTest::newRow("the next") << "A"
                                  << "B" << false << QStringList{"A", "C"};
        QTest::newRow("the last") << "A"
                                  << "C" << false << QStringList{"A", "B"};
        QTest::newRow("an earlier") << "B"
                                    << "A" << false << QStringList{"A", "B", "C"};
        QTest::newRow("the next, destroyed") << "A"
                                             << "B" << true << QStringList{"A", "C"};
        QTest::newRow("an earlier, destroyed") << "B"
                                               << "A" << true << QStringList{"A", "B", "C"};
    }

    void observersLeavingDuringANotification() {
        QFETCH(QString, actor);
        QFETCH(QString, leaving);
        QFETCH(bool, destroyed);
        QFETCH(QStringList, called);
        Journal journal;
        SubjectInterface subject;
        std::map<QString, std::unique_ptr<Recorder>> observers;
        // The map owns each recorder, so resetting its pointer destroys that recorder in the
        // middle of the notification.
        for (const QString name : {"A", "B", "C"}) {
            observers[name] = std::make_unique<Recorder>(name, &journal);
            subject.RegisterObserver(observers[name].get());
        }
        observers[actor]->onUpdate = [&] {
            if (destroyed) {
                observers[leaving].reset();
            } else {
                subject.RemoveObserver(observers[leaving].get());
            }
        };
        subject.NotifyObservers(kData);
        QCOMPARE(journal.calls, called);
        // Whichever way one observer left, two remain registered.
        QCOMPARE(subject.Observers().size(), 2);
    }

    // One observer is registered twice in one subject and once in another; leaving its scope
    // removes all three entries, so only keeper remains and is called.
    void destroyedObserversLeaveTheirSubjects() {
        Journal journal;
        SubjectInterface first, second;
        Recorder keeper("keeper", &journal);
        {
            Recorder shortLived("gone", &journal);
            first.RegisterObserver(&shortLived);
            first.RegisterObserver(&shortLived);
            second.RegisterObserver(&shortLived);
            first.RegisterObserver(&keeper);
        }
        QCOMPARE(first.Observers().size(), 1);
        QVERIFY(second.Observers().isEmpty());
        first.NotifyObservers(kData);
        second.NotifyObservers(kData);
        QCOMPARE(journal.calls, QStringList({"keeper"}));

        // And the other way round: an observer outliving its subject.
        auto subject = std::make_unique<SubjectInterface>();
        subject->RegisterObserver(&keeper);
        subject.reset();
    }

    // With the closing flag set, a subject that delivers through NotifyUnlessClosing calls no
    // observer.
    void daemonSubjectsFallSilentWhileClosing() {
        Journal journal;
        DaemonSubject subject;
        Recorder a("A", &journal);
        subject.RegisterObserver(&a);
        corvelApp->IsClosing = true;
        subject.NotifyObservers(kData);
        QVERIFY(journal.calls.isEmpty());
    }
};

CORVEL_TEST_MAIN(ObserverTest)
#include "tst_observer.moc"

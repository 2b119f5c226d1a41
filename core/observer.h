#pragma once

#include <QList>
#include <QVariantMap>
#include <exception>
#include <functional>

namespace Corvel {

class SubjectInterface;

// A consumer of notifications. The keys of the dictionary say what it carries; an
// observer acts on the keys it knows and ignores the rest. An observer leaves every
// subject it is registered with when it is destroyed, so no subject ever holds a
// dangling entry.
class ObserverInterface {
public:
    ObserverInterface() = default;
    ObserverInterface(const ObserverInterface&) = delete;
    ObserverInterface& operator=(const ObserverInterface&) = delete;
    virtual ~ObserverInterface();

    virtual void Update(const QVariantMap& data) = 0;

private:
    friend class SubjectInterface;
    QList<SubjectInterface*> mSubjects;  // one entry per registration
};

// A producer of notifications. Observers are called in registration order; the same
// observer may be registered more than once and is then called once per registration.
// Observers are referenced, not owned.
class SubjectInterface {
public:
    SubjectInterface() = default;
    SubjectInterface(const SubjectInterface&) = delete;
    SubjectInterface& operator=(const SubjectInterface&) = delete;
    virtual ~SubjectInterface();

    // Hands the same dictionary to every observer, synchronously. An observer registered
    // by an earlier observer during the notification is called too; one that leaves (or is
    // destroyed) before its turn is not, and the others are called all the same. An
    // exception thrown by an observer ends the notification and reaches the caller.
    virtual void NotifyObservers(const QVariantMap& data);
    virtual void RegisterObserver(ObserverInterface* observer);
    // Removes the first registration of this very object; unknown observers are ignored.
    virtual void RemoveObserver(ObserverInterface* observer);

    const QList<ObserverInterface*>& Observers() const { return mObservers; }

protected:
    // The subjects that talk to the daemon stay silent once the application is closing.
    void NotifyUnlessClosing(const QVariantMap& data);
    // Called once every observer has had the notification (not when one threw). A subject
    // that is a QObject emits a signal here, for listeners that are no observers and for
    // tests (DaemonSubject does so for the daemon's sockets).
    virtual void AfterNotifying(const QVariantMap& data) {}

    // Notifies as NotifyObservers does, except that an observer's exception goes to
    // onFailure and the observers after it are still called: one failing observer costs
    // the others nothing.
    using ObserverFailure = std::function<void(const std::exception& error)>;
    void NotifyEachObserver(const QVariantMap& data, const ObserverFailure& onFailure);

private:
    friend class ObserverInterface;
    void notify(const QVariantMap& data, const ObserverFailure* onFailure);

    QList<ObserverInterface*> mObservers;
    // The index of the observer being called, one per notification in progress (an
    // observer may notify again from its Update); RemoveObserver keeps them on their entry.
    QList<qsizetype*> mNotificationCursors;
};

}  // namespace Corvel

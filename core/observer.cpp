#include "core/observer.h"

#include <QScopeGuard>

#include "core/app.h"

namespace Corvel {

ObserverInterface::~ObserverInterface() {
    // Each entry stands for one registration; RemoveObserver takes ours out of the list.
    while (!mSubjects.isEmpty()) {
        mSubjects.first()->RemoveObserver(this);
    }
}

SubjectInterface::~SubjectInterface() {
    for (ObserverInterface* observer : std::as_const(mObservers)) {
        observer->mSubjects.removeOne(this);
    }
}

void SubjectInterface::NotifyObservers(const QVariantMap& data) {
    notify(data, nullptr);
}

void SubjectInterface::NotifyEachObserver(const QVariantMap& data,
                                          const ObserverFailure& onFailure) {
    notify(data, &onFailure);
}

void SubjectInterface::notify(const QVariantMap& data, const ObserverFailure* onFailure) {
    qsizetype cursor = 0;
    mNotificationCursors.append(&cursor);
    // An observer's exception passes on to the caller; the cursor must not outlive the call.
    const auto forget = qScopeGuard([this] { mNotificationCursors.removeLast(); });
    // The bound is read before every call, so an observer registered on the way is called.
    for (; cursor < mObservers.size(); ++cursor) {
        if (!onFailure) {
            mObservers.at(cursor)->Update(data);
            continue;
        }
        try {
            mObservers.at(cursor)->Update(data);
        } catch (const std::exception& error) {
            (*onFailure)(error);
        }
    }
    AfterNotifying(data);
}

void SubjectInterface::RegisterObserver(ObserverInterface* observer) {
    if (!observer) {
        return;
    }
    mObservers.append(observer);
    observer->mSubjects.append(this);
}

void SubjectInterface::RemoveObserver(ObserverInterface* observer) {
    const qsizetype index = mObservers.indexOf(observer);
    if (index < 0) {
        return;
    }
    mObservers.removeAt(index);
    observer->mSubjects.removeOne(this);
    // The entries behind it moved up one place: a notification at or past it steps back, so
    // that the next observer is not passed over.
    for (qsizetype* cursor : std::as_const(mNotificationCursors)) {
        if (index <= *cursor) {
            --*cursor;
        }
    }
}

void SubjectInterface::NotifyUnlessClosing(const QVariantMap& data) {
    if (App::isClosing()) {
        return;
    }
    SubjectInterface::NotifyObservers(data);
}

}  // namespace Corvel

#include "core/observer.h"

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
    // The bound is read before every call, so observers may register or leave on the way.
    for (qsizetype i = 0; i < mObservers.size(); ++i) {
        mObservers.at(i)->Update(data);
    }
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
}

void SubjectInterface::NotifyUnlessClosing(const QVariantMap& data) {
    if (App::isClosing()) {
        return;
    }
    SubjectInterface::NotifyObservers(data);
}

}  // namespace Corvel

#include "config/configurationrequests.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/app.h"
#include "core/texts.h"

namespace Corvel {

ConfigurationRequests::ConfigurationRequests(int firstPauseMs, int longestPauseMs, QObject* parent)
    : QObject(parent),
      mPause(new QTimer(this)),
      mFirstPauseMs(firstPauseMs),
      mLongestPauseMs(longestPauseMs) {
    mPause->setSingleShot(true);
    connect(mPause, &QTimer::timeout, this, &ConfigurationRequests::PauseOver);
}

// --- The edits ---

void ConfigurationRequests::Keep(Edit edit) {
    mEdits.append(std::move(edit));
}

void ConfigurationRequests::ApplyKept(Configuration& config) {
    mEdits.resize(mEditsWanted);
    for (const Edit& edit : std::as_const(mEdits)) {
        edit(config);
    }
}

void ConfigurationRequests::dropEdits(qsizetype count) {
    count = std::min(count, mEdits.size());
    mEdits.remove(0, count);
    mEditsWanted = std::max<qsizetype>(mEditsWanted - count, 0);
}

// --- What is asked for ---

void ConfigurationRequests::AskReading() {
    mReadPending = true;
}

void ConfigurationRequests::AskPost() {
    // A change made after one was given up has attempts of its own.
    if (mSaveFailures >= kSaveAttempts) {
        mSaveFailures = 0;
    }
    mEditsWanted = mEdits.size();
    mPostPending = true;
}

void ConfigurationRequests::Announced(Request inFlight) {
    mReadPending = true;
    mReadFirst = true;
    // The request on its way may have been answered before the daemon saved: the reading
    // asked for here follows it.
    if (inFlight != Request::None) {
        mReadOutdated = inFlight == Request::Reading;
        return;
    }
    // The daemon has just spoken: this reading is new, not one sent again after a pause.
    mReadFailed = false;
}

ConfigurationRequests::Request ConfigurationRequests::Next(bool forEdit) const {
    // Only the post and the reading it must follow once closing has begun: the windows that
    // would show anything else are gone.
    const bool closing = App::isClosing();
    if (closing && !mPostPending) {
        return Request::None;
    }
    const bool retryDue = !mPause->isActive();
    const bool postFree = mPostPending && (!mPostFailed || retryDue);
    // A new edit does not wait out the pause of the reading its post must follow.
    const bool readFree =
        mReadPending && (!mReadFailed || retryDue || (forEdit && mPostPending && mReadFirst));
    if (mReadPending && (mReadFirst || (!closing && !postFree))) {
        return readFree ? Request::Reading : Request::None;
    }
    return postFree ? Request::Post : Request::None;
}

void ConfigurationRequests::Sent(Request request) {
    if (request == Request::Reading) {
        mReadPending = false;
        mReadFailed = false;
    } else if (request == Request::Post) {
        mPostPending = false;
        mPostFailed = false;
        // The post carries every edit made so far, also those nobody asked to post.
        mEditsInPost = mEditsWanted = mEdits.size();
    }
}

// --- What came back ---

void ConfigurationRequests::Answered() {
    mFailedAttempts = 0;
    mPause->stop();
}

void ConfigurationRequests::ReadingAnswered(bool replaced) {
    mReadOutdated = false;
    if (replaced || !(mChangeUnsaved || mReadFirst)) {
        Answered();
    } else {
        // The window still shows a change the daemon refused, or the model lacks what the
        // daemon holds (all of it before the first reading): it must be read.
        Failed(Request::Reading);
    }
}

void ConfigurationRequests::ModelRead() {
    if (!mReadOutdated) {
        mReadFirst = false;
    }
    // A change refused or given up is gone from the model now; one whose post failed is
    // back on top and still waits to be sent again.
    if (!mPostFailed) {
        mChangeUnsaved = false;
    }
}

void ConfigurationRequests::PostAnswered(bool taken) {
    // Taken or refused, the edits the post carried are not applied again.
    dropEdits(std::exchange(mEditsInPost, 0));
    if (taken) {
        mChangeUnsaved = false;
        return;
    }
    markUnsaved();
    // Shows what the daemon really holds; an edit that waits is posted on top of that, so
    // that the refused change is not sent again.
    mReadPending = true;
    mReadFirst = true;
}

void ConfigurationRequests::markUnsaved() {
    if (!mChangeUnsaved) {
        mChangeUnsaved = true;
        mSaveFailures = 0;
    }
}

void ConfigurationRequests::Failed(Request request) {
    mReadOutdated = false;
    if (request == Request::Post) {
        // The edits of a post that got no answer may not have reached the daemon: they stay,
        // to be posted again.
        mEditsInPost = 0;
        markUnsaved();
        mPostPending = true;
        mPostFailed = true;
    } else {
        if (mReadFirst && mPostPending) {
            // The edit that waits for this reading cannot reach the daemon either.
            markUnsaved();
        }
        mReadPending = true;
        mReadFailed = true;
    }
    ++mFailedAttempts;
    // While quitting, the quit's grace bounds the attempts: giving up before it ends would
    // drop an edit that a daemon back in time could still take.
    if (App::isClosing()) {
        mPause->start(kClosingPauseMs);
        return;
    }
    if (mChangeUnsaved && ++mSaveFailures == kSaveAttempts) {
        giveUp();
    }
    mPause->start(BackOff(mFailedAttempts - 1));
}

void ConfigurationRequests::giveUp() {
    // The window must not go on showing the change as made: it shows the daemon's
    // configuration once the daemon answers, and the user learns why the change is gone.
    // The change stays unsaved until then, so an error answer is read again too, and a new
    // edit is posted on top of that reading.
    dropEdits(mEdits.size());
    mPostPending = false;
    mPostFailed = false;
    mReadPending = true;
    mReadFailed = true;
    mReadFirst = true;
    LogWhenReady(QStringLiteral("The configuration could not be brought to corveld after %1 "
                                "attempts; it is read again once corveld answers")
                     .arg(kSaveAttempts),
                 LogLevels::Warning);
    // Once the socket's handler has returned: the warning waits for the user.
    QTimer::singleShot(0, this, [] {
        if (App* app = corvelApp; app && !app->IsClosing) {
            app->ShowWarning(kChangeNotSavedLS());
        }
    });
}

// --- The pause ---

void ConfigurationRequests::EndPause() {
    mPause->stop();
}

int ConfigurationRequests::PauseLeft() const {
    return mPause->isActive() ? mPause->interval() : 0;
}

// A daemon that is down or restarting would otherwise be asked in a tight loop.
int ConfigurationRequests::BackOff(qint64 earlierFailures) const {
    const int doublings = static_cast<int>(std::min<qint64>(earlierFailures, 5));
    return std::min(mFirstPauseMs << doublings, mLongestPauseMs);
}

void ConfigurationRequests::SetPauses(int firstMs, int longestMs) {
    mFirstPauseMs = firstMs;
    mLongestPauseMs = longestMs;
}

}  // namespace Corvel

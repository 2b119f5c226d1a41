#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QTimer;

namespace Corvel {

class Configuration;

// The order of the configuration's requests to the daemon and the edits the daemon has not
// taken yet. The configuration sends on its one socket what this says comes next and tells
// it what came back; this holds what waits, the pause after a failure, the readings a post
// must follow and how long each edit is kept.
//
// Every edit is kept, as the operation it is, until the daemon has taken a post that
// carries it, and put again on every reading that becomes the model meanwhile. A post
// waits for a reading of what the daemon holds when the model may not show it: before the
// first reading (an edit made then goes on it), after the daemon announced a change (a
// reading on its way then may have been answered before the daemon saved, so another
// follows it), after it refused a change, and after a change was given up.
//
// A request that failed without an answer (a daemon restarting, a dropped connection) is
// sent again after a pause that doubles, in the program from 1 s up to 30 s: a post with
// the model as it is then, a reading as a reading. The pause spaces only what failed: a new
// edit goes at once unless it joins a post that waits out a pause, and any answer of the
// daemon's ends it. A reading that a post waits for, that must take a refused change out of
// the model, or that must bring what the model has not read (the first, an announced change),
// is also read again when it is answered with an error or cannot be read.
// After kSaveAttempts failed attempts the change is given up: the user is told, its edits
// are dropped, and what the daemon holds is read, at the longest pause, until it answers,
// so that the windows show it.
//
// Once quitting has begun only what brings an edit to the daemon is sent: the reading
// the post must follow, then the post. The pause that runs when it begins ends there
// (EndPause); what fails without an answer from then on is sent again after a short pause,
// kClosingPauseMs, for as long as the quit waits; nothing is given up then, the quit's grace
// ends it.
class ConfigurationRequests : public QObject {
    Q_OBJECT

public:
    using Edit = std::function<void(Configuration&)>;
    enum class Request { None, Reading, Post };

    // Failed attempts to bring a change to the daemon (posts, and readings that should undo
    // a refused change) before the user is told: the first and six more, about a minute of
    // pauses, longer than the daemon's watchdog takes to start it again.
    static constexpr int kSaveAttempts = 7;

    // The pause after a failure doubles from the first to the longest.
    ConfigurationRequests(int firstPauseMs, int longestPauseMs, QObject* parent);

    // --- The edits. ---
    // An edit made to the model, kept until a post that carries it has been answered.
    void Keep(Edit edit);
    bool HoldsEdits() const { return !mEdits.isEmpty(); }
    // A reading has become the model: the edits callers asked to post are made on it again,
    // in order; the others go with the model they were made in.
    void ApplyKept(Configuration& config);

    // --- What is asked for. ---
    void AskReading();
    // The edits kept up to now are to reach the daemon.
    void AskPost();
    // The daemon saved its configuration while `inFlight` was on its way.
    void Announced(Request inFlight);

    // What to send now that nothing is on its way. `forEdit`: a new edit asks, whose post
    // waits for no pause but that of a post it joins.
    Request Next(bool forEdit) const;
    void Sent(Request request);

    // --- What came back. ---
    // Any answer of the daemon's ends the pause.
    void Answered();
    // A reading was answered; `replaced`: it became the model.
    void ReadingAnswered(bool replaced);
    // Called as a reading becomes the model, before the observers hear of it.
    void ModelRead();
    void PostAnswered(bool taken);
    // The request got no answer.
    void Failed(Request request);

    // --- Quitting. ---
    // What failed while quitting is sent again after this pause.
    static constexpr int kClosingPauseMs = 250;
    // Closing begins: what waits goes now, whatever pause it waits out.
    void EndPause();
    // An edit waits to be posted: asked for, or back from a post that got no answer. (The
    // post on its way carries the others.)
    bool PostPending() const { return mPostPending; }

    // The pause that holds back what failed, in milliseconds; 0 when nothing is held back.
    int PauseLeft() const;
    // The pause before the next attempt after this many failures in a row; tests shorten it.
    int BackOff(qint64 earlierFailures) const;
    void SetPauses(int firstMs, int longestMs);

signals:
    // What failed may be sent again.
    void PauseOver();

private:
    // The first edits, which the daemon took or refused, are not applied again.
    void dropEdits(qsizetype count);
    // The model shows a change the daemon does not hold.
    void markUnsaved();
    void giveUp();

    // The edits made since the daemon last took a post, in order; the first mEditsWanted of
    // them are to be posted (the rest no caller asked to post yet) and the first
    // mEditsInPost are carried by the post on its way.
    QList<Edit> mEdits;
    qsizetype mEditsWanted = 0;
    qsizetype mEditsInPost = 0;
    bool mPostPending = false;
    // A reading waits to be sent: the first one from the start.
    bool mReadPending = true;
    // The waiting post or reading sends one again that failed without an answer.
    bool mPostFailed = false;
    bool mReadFailed = false;
    // The daemon holds what the model has not read: a change it announced, or the model
    // shows a change the daemon refused or that was given up; also before the first reading.
    // No post before a reading.
    bool mReadFirst = true;
    // The daemon announced a change while a reading was on its way: that reading may not
    // hold it, so it is not the one a post must follow.
    bool mReadOutdated = false;
    // The model shows a change that failed to reach the daemon, or that it refused, until
    // a post is taken or a reading replaces the model; with the failed attempts to bring
    // the change there (kSaveAttempts and more once it has been given up).
    bool mChangeUnsaved = false;
    int mSaveFailures = 0;
    // Requests in a row that failed, which sets the pause before the next.
    qint64 mFailedAttempts = 0;
    QTimer* mPause;
    int mFirstPauseMs;
    int mLongestPauseMs;
};

}  // namespace Corvel

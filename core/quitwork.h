#pragma once

// Requests of a higher layer that carry what the user changed (the configuration's posts),
// which quitting must not cut off. Quitting asks each to send what waits, then lets the event
// loop run until none awaits an answer, for the quit grace at most; each calls
// App::QuitWorkAnswered when a request of its has ended.
class QuitWork {
public:
    virtual ~QuitWork() = default;
    virtual void SendBeforeQuit() = 0;
    // Something the user changed has not reached its end yet: it waits to be sent, or its
    // request is on its way.
    virtual bool AwaitsAnswer() const = 0;
    // The grace ended while this still awaited an answer; the program ends now.
    virtual void QuitGraceEnded() = 0;
};

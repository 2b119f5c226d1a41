#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "polling/pollingsocket.h"

namespace Corvel {

// One error the daemon reported.
class Error {
public:
    // "when" (QDateTime; invalid for an error that came without a time), "message" and
    // "level" (always 0: the daemon's level is not read).
    QVariantMap GetDictionary() const;
    // "when: ", "level: " and "message: " lines, each ended by CR().
    QString GetText() const;

    qint64 level = 0;
    QString message;
    QDateTime when;
};

// Polls the daemon's recent errors (GET /rest/system/error) and tells the observers of
// each error once: an error is new while its "when" text, exactly as received, has not
// been reported in this run. A reply with new errors notifies {"errors": a list of
// Error::GetDictionary, in reply order}; one without ({"errors": null} included) sends
// nothing. All errors without a "when" share the empty text, so one of them is reported.
//
// An element that cannot be read (no object, a "when" or "message" that is no text, a
// "when" that is no date) is passed over and the others are still reported; only an error
// actually reported is remembered, so a bad element never hides the good ones.
class Errors : public Poller {
    Q_OBJECT

public:
    static Errors* GetInstance();
    // The program uses GetInstance; tests make their own.
    Errors();

    // Polls; traces "Corvel.Errors.Check state = " and the state.
    void Check();

    // The notification made from errorItems.
    QVariantMap GetDictionary() const;
    // "Errors:", then the text of each error of errorItems.
    QString GetText() const;

    // The new errors of the latest reply read, in reply order.
    QList<Error> errorItems;
    // The "when" texts of every error reported since the poller was made.
    QSet<QString> pastErrors;

protected:
    void ReadReply(const QJsonObject& reply) override;
};

// Polls the errors every 5843 ms.
class ErrorsTimer : public SingletonPollingTimer<ErrorsTimer, 5843> {
public:
    void Event_Action() override;
};

}  // namespace Corvel

/*
 * Reads the daemon's error list into Error records and tells observers only about errors whose
 * "when" text has not been seen before. Check sends the poll. ReadReply, called with each reply
 * object, rebuilds errorItems, filters it through pastErrors, and notifies with GetDictionary only
 * when something new is left. errorItems is replaced on every reply while pastErrors only grows,
 * so GetText and GetDictionary describe just the latest reply's new errors.
 */
#include "polling/errors.h"

#include <optional>

#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "daemon/daemonaddress.h"
#include "polling/replyvalues.h"

namespace Corvel {

namespace {

// Keeps the received text beside the parsed Error because duplicates are recognised by that exact
// text, not by the parsed date.
struct ReportedError {
    QString key;  // the "when" text as received; empty when the element has none
    Error error;
};

// A RuntimeException from ReplyValue or DateFromString turns the whole element into nullopt, so
// the caller skips it instead of abandoning the reply.
std::optional<ReportedError> readError(const QJsonValue& element) {
    try {
        const QJsonObject object = ReplyValue::Object(element, QStringLiteral("errors"));
        ReportedError read;
        ReplyValue::Take(object, QStringLiteral("when"), read.key);
        // An empty key leaves when as a default, invalid QDateTime rather than parsing empty text.
        if (!read.key.isEmpty()) {
            read.error.when = DateFromString(read.key);
        }
        ReplyValue::Take(object, QStringLiteral("message"), read.error.message);
        return read;
    } catch (const RuntimeException&) {
        return std::nullopt;
    }
}

}  // namespace

QVariantMap Error::GetDictionary() const {
    return {
        {QStringLiteral("when"), when},
        {QStringLiteral("message"), message},
        {QStringLiteral("level"), level},
    };
}

QString Error::GetText() const {
    const QString eol = CR();
    return QStringLiteral("when: ") + DumpDateText(when) + eol + QStringLiteral("level: ") +
           QString::number(level) + eol + QStringLiteral("message: ") + message + eol;
}

Errors* Errors::GetInstance() {
    return AppSingleton<Errors>::Get([] { return new Errors; });
}

Errors::Errors() : Poller(QStringLiteral("Corvel.Errors")) {}

void Errors::Check() {
    Poll(StepTrace(u"Check"), DaemonUrl(QStringLiteral("/rest/system/error")));
}

void Errors::ReadReply(const QJsonObject& reply) {
    // Cleared first, so a reply with nothing new leaves errorItems empty and the check below sends
    // nothing.
    errorItems.clear();
    const QJsonArray elements =
        ReplyValue::Array(reply.value(QStringLiteral("errors")), QStringLiteral("errors"));
    for (const QJsonValue& element : elements) {
        std::optional<ReportedError> read = readError(element);
        // Each key is inserted before the next element is read, so duplicates inside one reply are
        // caught too. For example, two elements with when "A" in one reply yield one Error. A
        // skipped element is never inserted.
        if (!read || pastErrors.contains(read->key)) {
            continue;
        }
        pastErrors.insert(read->key);
        errorItems << read->error;
    }
    if (!errorItems.isEmpty()) {
        NotifyObservers(GetDictionary());
    }
}

QVariantMap Errors::GetDictionary() const {
    QVariantList errors;
    errors.reserve(errorItems.size());
    for (const Error& error : errorItems) {
        errors << error.GetDictionary();
    }
    return {{QStringLiteral("errors"), errors}};
}

QString Errors::GetText() const {
    QString text = QStringLiteral("Errors:") + CR();
    for (const Error& error : errorItems) {
        text += error.GetText();
    }
    return text;
}

void ErrorsTimer::Event_Action() {
    Errors::GetInstance()->Check();
}

}  // namespace Corvel

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrlQuery>
#include <utility>

namespace StandIn {

// One request exactly as the stand-in received it, for tests to assert on.
struct Request {
    QByteArray method;
    // Percent-decoded path without the query, e.g. "/rest/db/status".
    QString path;
    // The query as sent; queryValue() decodes a value.
    QUrlQuery query;
    // Every header in arrival order, names spelt as the client sent them.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared in any letter case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The name as the client spelt it (e.g. "x-api-key" or "X-API-Key"); empty when absent.
    QByteArray headerSpelling(QByteArrayView name) const;
    QString queryValue(const QString& key) const;
    bool hasQueryItem(const QString& key) const { return query.hasQueryItem(key); }
    // The body read as JSON; a null document when it is none.
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

}  // namespace StandIn

Q_DECLARE_METATYPE(StandIn::Request)

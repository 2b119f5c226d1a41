#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "tests/support/standin/daemon.h"

// A blocking HTTP call for the stand-in's tests: what came back, status and body as sent.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 elapsedMs = 0;

    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

class StandInClient {
public:
    explicit StandInClient(QString base) : mBase(std::move(base)) {
        mAccess.setProxy(QNetworkProxy::NoProxy);
    }

    void setKey(const QByteArray& key, const QByteArray& headerName = "X-API-Key") {
        mKey = key;
        mKeyHeader = headerName;
    }

    // A null body sends no Content-Type, while an empty but non-null one is still marked as JSON.
    // Extra headers are set last, so one named like the key header replaces the key.
    Answer call(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {}) {
        QNetworkRequest request(QUrl(mBase + pathAndQuery));
        request.setTransferTimeout(15000);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (!mKey.isNull()) {
            request.setRawHeader(mKeyHeader, mKey);
        }
        if (!body.isNull()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        }
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = mAccess.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.error = reply->error();
        answer.elapsedMs = clock.elapsed();
        reply->deleteLater();
        return answer;
    }

    Answer get(const QString& pathAndQuery) { return call("GET", pathAndQuery); }
    Answer post(const QString& pathAndQuery, const QByteArray& body = {}) {
        return call("POST", pathAndQuery, body);
    }

    // Sends without waiting; the caller collects the reply.
    QNetworkReply* start(const QString& pathAndQuery) {
        QNetworkRequest request(QUrl(mBase + pathAndQuery));
        request.setTransferTimeout(15000);
        if (!mKey.isNull()) {
            request.setRawHeader(mKeyHeader, mKey);
        }
        return mAccess.get(request);
    }

private:
    QString mBase;
    QByteArray mKey;
    QByteArray mKeyHeader;
    QNetworkAccessManager mAccess;
};

// A stand-in listening on a free port and a client that carries its key.
struct RunningStandIn {
    // The comma operator runs listen() before baseUrl() is read. daemon is declared before client,
    // so it is already constructed when this initializer runs.
    RunningStandIn() : client((daemon.listen(), daemon.baseUrl())) {
        client.setKey(daemon.apiKey().toUtf8());
    }
    QJsonObject getObject(const QString& pathAndQuery) {
        return client.get(pathAndQuery).json().object();
    }

    StandIn::Daemon daemon;
    StandInClient client;
};

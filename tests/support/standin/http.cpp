/*
 * Reads HTTP/1.1 requests from one TCP socket and hands each to a handler, one at a time. Bytes
 * gather in a buffer. parseNext() cuts one complete request out of it, rejects oversized or
 * unsupported input with an error answer that closes the connection, and calls the handler with
 * mAwaitingReply set. The handler answers later with reply() or closes with drop(); only then is
 * the next buffered request parsed, through a queued call. Request offers case-insensitive header
 * lookup, and ReasonPhrase supplies the status text.
 */
#include "tests/support/standin/http.h"

#include <QUrl>

namespace StandIn {

namespace {

// Bounds that keep a broken or hostile client from making the stand-in buffer without end.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// The header block may take 65,536 bytes and a body 33,554,432 bytes.
constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

bool SameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The first matching header wins when a name repeats; a missing header gives an empty array.
QByteArray Request::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) {
            return value;
        }
    }
    return {};
}

// Works because a parsed header name is never empty: the line is trimmed and must have at least
// one character before its colon.
bool Request::hasHeader(QByteArrayView name) const {
    return !headerSpelling(name).isEmpty();
}

// Returns the name as the client spelled it, for example "content-length" when asked for
// "Content-Length".
QByteArray Request::headerSpelling(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) {
            return key;
        }
    }
    return {};
}

QString Request::queryValue(const QString& key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 401:
            return "Unauthorized";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

HttpConnection::HttpConnection(QTcpSocket* socket, RequestHandler handler, QObject* parent)
    : QObject(parent), mSocket(socket), mHandler(std::move(handler)) {
    // The connection takes ownership of the socket, so the socket is deleted with it.
    mSocket->setParent(this);
    connect(mSocket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(mSocket, &QTcpSocket::disconnected, this, &HttpConnection::markClosed);
}

void HttpConnection::readAvailable() {
    mBuffer += mSocket->readAll();
    parseNext();
}

void HttpConnection::parseNext() {
    // While a request is unanswered or the connection is closing, new bytes only accumulate and
    // wait.
    if (mAwaitingReply || mClosing) {
        return;
    }
    const qsizetype headerEnd = mBuffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (mBuffer.size() > kMaxHeaderBytes) {
            fail(431, "request header too large");
        }
        return;
    }
    // The header end can lie past the limit when a large chunk arrived at once.
    if (headerEnd > kMaxHeaderBytes) {
        fail(431, "request header too large");
        return;
    }

    // Lines are split on '\n'; the trimming below removes the '\r' of each line.
    const QList<QByteArray> lines = mBuffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(400, "malformed request line");
        return;
    }

    Request request;
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    // For "/a%20b?x=1" the path becomes "/a b" and the query "x=1".
    const qsizetype queryStart = target.indexOf('?');
    request.path =
        QUrl::fromPercentEncoding(target.left(queryStart < 0 ? target.size() : queryStart));
    if (queryStart >= 0) {
        request.query = QUrlQuery(QString::fromLatin1(target.mid(queryStart + 1)));
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400, "malformed header line");
            return;
        }
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    // Chunked bodies are refused with 501; only Content-Length bodies are read.
    if (request.hasHeader("Transfer-Encoding")) {
        fail(501, "only bodies with Content-Length are understood");
        return;
    }
    qint64 bodyLength = 0;
    if (request.hasHeader("Content-Length")) {
        bool ok = false;
        bodyLength = request.header("Content-Length").toLongLong(&ok);
        if (!ok || bodyLength < 0) {
            fail(400, "bad Content-Length");
            return;
        }
        if (bodyLength > kMaxBodyBytes) {
            fail(413, "body too large");
            return;
        }
    }
    const qsizetype bodyStart = headerEnd + 4;
    // An incomplete body leaves the buffer untouched, so the whole request is parsed again when
    // more bytes arrive.
    if (mBuffer.size() - bodyStart < bodyLength) {
        return;
    }
    request.body = mBuffer.mid(bodyStart, bodyLength);
    // Only this request's bytes are removed; a pipelined next request stays in the buffer.
    mBuffer.remove(0, bodyStart + bodyLength);

    const QByteArray connection = request.header("Connection").toLower();
    // Closes after "Connection: close", or for HTTP/1.0 unless keep-alive was asked for.
    mCloseAfterReply =
        connection == "close" || (requestLine[2] == "HTTP/1.0" && connection != "keep-alive");
    // Set before the handler runs, so the handler may reply from inside this call.
    mAwaitingReply = true;
    mHeadRequest = request.method == "HEAD";
    mHandler(this, request);
}

void HttpConnection::reply(int status, const QByteArray& body, const QByteArray& contentType,
                           const QList<std::pair<QByteArray, QByteArray>>& extraHeaders) {
    // A second reply, or one after the connection started closing, is ignored.
    if (!mAwaitingReply || mClosing) {
        return;
    }
    mAwaitingReply = false;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
                      "\r\nContent-Type: " + contentType +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      (mCloseAfterReply ? "\r\nConnection: close" : "\r\nConnection: keep-alive");
    for (const auto& [name, value] : extraHeaders) {
        head += "\r\n" + name + ": " + value;
    }
    head += "\r\n\r\n";
    // A HEAD answer keeps the Content-Length of the body it would carry but omits the body.
    mSocket->write(mHeadRequest ? head : head + body);
    // Hand the bytes to the system now: a process that quits right after an answer (the
    // shutdown) must not take the answer down with it.
    mSocket->flush();
    if (mCloseAfterReply) {
        mClosing = true;
        mSocket->disconnectFromHost();
        return;
    }
    // The next request may already wait in the buffer; read it once this call has returned,
    // so a handler that replies from inside another reply does not recurse without end.
    QMetaObject::invokeMethod(this, &HttpConnection::parseNext, Qt::QueuedConnection);
}

// markClosed is called directly because abort() may not report a disconnect; closed is still
// emitted once.
void HttpConnection::drop() {
    mAwaitingReply = false;
    mSocket->abort();
    markClosed();
}

void HttpConnection::markClosed() {
    mClosing = true;
    if (!mClosedSignalled) {
        mClosedSignalled = true;
        emit closed(this);
    }
}

// Forces the state reply() needs, so an error goes out even when no request was handed on, and the
// connection closes afterwards, leaving the rest of the buffer unread.
void HttpConnection::fail(int status, const QByteArray& text) {
    mAwaitingReply = true;
    mHeadRequest = false;
    mCloseAfterReply = true;
    reply(status, text, "text/plain; charset=utf-8");
}

}  // namespace StandIn

/*
 * Helpers for tests that compare JSON records. parse turns test JSON into a QVariantMap and ends
 * the run on a syntax error. firstDifference walks two JSON values in step and returns the path of
 * the first place they disagree. The QVariantMap overload converts both maps and runs the same
 * walk, so a failing check can name a nested key or array index instead of printing both records.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace RecordTestSupport {

inline QVariantMap parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // qFatal ends the process, so a malformed literal in a test stops the run instead of
        // giving an empty map.
        qFatal("Test JSON does not parse: %s", qPrintable(error.errorString()));
    }
    return document.object().toVariantMap();
}

// Where two JSON values first differ ("folders[0].minDiskFree.unit"); empty when equal.
inline QString firstDifference(const QJsonValue& actual, const QJsonValue& expected,
                               const QString& where = QStringLiteral("$")) {
    // A kind mismatch, such as a number against a string or null against an object, ends the walk
    // here without looking inside either value.
    if (actual.type() != expected.type()) {
        return where + QStringLiteral(": kind differs");
    }
    if (actual.isObject()) {
        const QJsonObject a = actual.toObject();
        const QJsonObject e = expected.toObject();
        // Keys from both sides are merged, so a key present on only one side is still reached and
        // reported.
        QStringList keys = a.keys() + e.keys();
        keys.removeDuplicates();
        for (const QString& key : std::as_const(keys)) {
            if (!a.contains(key) || !e.contains(key)) {
                // For example, actual {a:1,b:2} against expected {a:1} gives "$.b unexpected", and
                // the reverse gives "$.b missing".
                return where + u'.' + key +
                       (a.contains(key) ? QStringLiteral(" unexpected")
                                        : QStringLiteral(" missing"));
            }
            const QString difference =
                firstDifference(a.value(key), e.value(key), where + u'.' + key);
            if (!difference.isEmpty()) {
                return difference;
            }
        }
        return {};
    }
    if (actual.isArray()) {
        const QJsonArray a = actual.toArray();
        const QJsonArray e = expected.toArray();
        // The lengths are compared before any entry, so [1,2] against [1] reports "$: 2 entries,
        // expected 1" rather than an entry-level difference.
        if (a.size() != e.size()) {
            return where + QStringLiteral(": %1 entries, expected %2").arg(a.size()).arg(e.size());
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString difference =
                firstDifference(a.at(i), e.at(i), where + QStringLiteral("[%1]").arg(i));
            if (!difference.isEmpty()) {
                return difference;
            }
        }
        return {};
    }
    return actual == expected ? QString() : where + QStringLiteral(": value differs");
}

inline QString firstDifference(const QVariantMap& actual, const QVariantMap& expected) {
    return firstDifference(QJsonObject::fromVariantMap(actual),
                           QJsonObject::fromVariantMap(expected));
}

}  // namespace RecordTestSupport

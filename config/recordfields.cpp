/*
 * Writes records as compact JSON straight into one growing byte buffer, and builds their
 * dictionaries, so both forms come from a record's single PutFields. JsonText appends past mUsed
 * and keeps the buffer larger than the text until Take trims it; each writer asks room for a worst
 * case, writes through the pointer, then advances mUsed by what it wrote. JsonFields merges a
 * record's fields with its unknown keys as it goes, marking each "key":value as a span; if the
 * keys did not rise strictly, Finish sorts the spans and rewrites the object.
 */
#include "config/recordfields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "config/jsonreaders.h"

namespace Corvel {

// --- JsonText ---

QByteArray JsonText::Take() {
    // Trims the buffer to the written bytes and leaves the writer empty for reuse.
    mText.resize(mUsed);
    mUsed = 0;
    return std::exchange(mText, {});
}

// Grows to twice the size or to the need plus 4096 bytes, whichever is more: from empty, asking 10
// gives 4106. Resizing may move the data, so a pointer from an earlier call is stale after this
// one; mUsed is not advanced here.
char* JsonText::room(qsizetype bytes) {
    if (mUsed + bytes > mText.size()) {
        mText.resize(std::max(2 * mText.size(), mUsed + bytes + 4096));
    }
    return mText.data() + mUsed;
}

void JsonText::Put(const char* text, qsizetype size) {
    std::memcpy(room(size), text, size_t(size));
    mUsed += size;
}

// QVariantMap iterates in key order, so keys come out sorted.
void JsonText::Object(const QVariantMap& dict) {
    Put('{');
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
        if (it != dict.constBegin()) {
            Put(',');
        }
        String(it.key());
        Put(':');
        Value(it.value());
    }
    Put('}');
}

void JsonText::Value(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QVariantMap:
            Object(*static_cast<const QVariantMap*>(value.constData()));
            return;
        case QMetaType::QVariantList:
            Array(*static_cast<const QVariantList*>(value.constData()),
                  [this](const QVariant& element) { Value(element); });
            return;
        case QMetaType::QStringList:
            Array(*static_cast<const QStringList*>(value.constData()),
                  [this](const QString& text) { String(text); });
            return;
        case QMetaType::QString:
            String(*static_cast<const QString*>(value.constData()));
            return;
        case QMetaType::Bool:
            Boolean(value.toBool());
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
            Integer(value.toLongLong());
            return;
        case QMetaType::Nullptr:
            Put("null", 4);
            return;
        // Qt's writer takes only an array or object at the top, hence the one-element array whose
        // brackets are cut off below.
        default: {
            // Numbers with a fraction and what the records do not make themselves are rare:
            // Qt writes them, which keeps its number forms exactly.
            const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)})
                                        .toJson(QJsonDocument::Compact);
            Put(text.constData() + 1, text.size() - 2);  // without the brackets
            return;
        }
    }
}

void JsonText::Integer(qint64 number) {
    constexpr qsizetype kDigits = 20;  // and the sign
    // 21 bytes hold the longest qint64, its minimum, 19 digits with the sign; to_chars gives the
    // end of the digits, so mUsed grows by their count.
    char* at = room(kDigits + 1);
    mUsed += std::to_chars(at, at + kDigits + 1, number).ptr - at;
}

void JsonText::Boolean(bool flag) {
    if (flag) {
        Put("true", 4);
    } else {
        Put("false", 5);
    }
}

namespace {

char* escaped(char* out, char16_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kHex[(unit >> shift) & 0xF];
    }
    return out;
}

}  // namespace

// Other units take less: two or three bytes for one unit, four for a surrogate pair of two, so the
// room is never exceeded.
void JsonText::String(QStringView text) {
    // At most six bytes for a UTF-16 unit (a \uXXXX escape), and the quotes.
    char* const start = room(6 * text.size() + 2);
    char* out = start;
    *out++ = '"';
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    while (in < end) {
        const char16_t unit = *in++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                *out++ = char(unit);
                continue;
            }
            switch (unit) {
                case u'"':
                case u'\\':
                    *out++ = '\\';
                    *out++ = char(unit);
                    break;
                case u'\b':
                    *out++ = '\\';
                    *out++ = 'b';
                    break;
                case u'\f':
                    *out++ = '\\';
                    *out++ = 'f';
                    break;
                case u'\n':
                    *out++ = '\\';
                    *out++ = 'n';
                    break;
                case u'\r':
                    *out++ = '\\';
                    *out++ = 'r';
                    break;
                case u'\t':
                    *out++ = '\\';
                    *out++ = 't';
                    break;
                default:
                    out = escaped(out, unit);
            }
        } else if (unit < 0x800) {
            *out++ = char(0xC0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = char(0xE0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3F));
            *out++ = char(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && in < end && QChar::isLowSurrogate(*in)) {
            // A valid pair becomes one four-byte code point; a high surrogate without a following
            // low one falls to the escape below.
            const char32_t point = QChar::surrogateToUcs4(unit, *in++);
            *out++ = char(0xF0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3F));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form.
            out = escaped(out, unit);
        }
    }
    *out++ = '"';
    mUsed += out - start;
}

// --- DictFields ---

void DictFields::TextList(const QString& key, const QStringList& texts) {
    insert(key, Json::ToArray(texts));
}

// --- JsonFields ---

JsonFields::JsonFields(JsonText& text, const QVariantMap& unknownKeys)
    : mText(text),
      mUnknownKeys(unknownKeys),
      mNextUnknown(unknownKeys.constBegin()),
      mBegin(text.Size() + 1) {
    // mBegin was set to Size()+1 before this brace, so it marks the byte after it.
    mText.Put('{');
}

void JsonFields::TextList(const QString& key, const QStringList& texts) {
    field(key);
    mText.Array(texts, [this](const QString& text) { mText.String(text); });
}

// A key not strictly above the previous span's, a repeat included, ends in-order writing for good;
// until then, unknown keys sorting before the field go first and one of its name is skipped.
// Example: unknown "a" and "c" with fields "b", "c" write a, b, c.
void JsonFields::field(const QString& key) {
    if (mInOrder && !mSpans.isEmpty() && !(mSpans.last().key < key)) {
        mInOrder = false;
    }
    if (mInOrder) {
        while (mNextUnknown != mUnknownKeys.constEnd() && mNextUnknown.key() < key) {
            writeNextUnknown();
        }
        if (mNextUnknown != mUnknownKeys.constEnd() && mNextUnknown.key() == key) {
            ++mNextUnknown;  // the field takes its place
        }
    }
    startSpan(key, true);
}

void JsonFields::writeNextUnknown() {
    startSpan(mNextUnknown.key(), false);
    mText.Value(mNextUnknown.value());
    ++mNextUnknown;
}

// The previous span ends before the comma, so spans hold only "key":value and reorder puts its own
// commas.
void JsonFields::startSpan(const QString& key, bool known) {
    if (!mSpans.isEmpty()) {
        mSpans.last().end = mText.Size();
        mText.Put(',');
    }
    mSpans.append(Span{key, mText.Size(), 0, known});
    mText.String(key);
    mText.Put(':');
}

void JsonFields::Finish() {
    while (mNextUnknown != mUnknownKeys.constEnd()) {
        writeNextUnknown();
    }
    if (!mSpans.isEmpty()) {
        mSpans.last().end = mText.Size();
    }
    if (!mInOrder) {
        reorder();
    }
    mText.Put('}');
}

// The spans' bytes are copied first because the rewrite starts at mBegin and would overwrite them;
// stable_sort keeps spans of one key in writing order.
void JsonFields::reorder() {
    const QByteArray written(mText.Data() + mBegin, mText.Size() - mBegin);
    std::stable_sort(mSpans.begin(), mSpans.end(),
                     [](const Span& first, const Span& second) { return first.key < second.key; });
    mText.Truncate(mBegin);
    bool first = true;
    for (qsizetype i = 0; i < mSpans.size();) {
        // Of the spans of one key, the field named last wins, as it would in a dictionary;
        // an unknown key only when no field has its name.
        qsizetype chosen = i;
        // chosen starts at the first span, which stands when none is known; a map gives at most
        // one unknown span per key, so an unknown "x" and a field "x" keep the field.
        qsizetype next = i;
        for (; next < mSpans.size() && mSpans.at(next).key == mSpans.at(i).key; ++next) {
            if (mSpans.at(next).known) {
                chosen = next;
            }
        }
        if (!std::exchange(first, false)) {
            mText.Put(',');
        }
        const Span& span = mSpans.at(chosen);
        mText.Put(written.constData() + (span.begin - mBegin), span.end - span.begin);
        i = next;
    }
}

namespace Json {

QByteArray ToJsonText(const QVariantMap& dict) {
    JsonText text;
    text.Object(dict);
    return text.Take();
}

}  // namespace Json

}  // namespace Corvel

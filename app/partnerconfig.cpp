/*
 * Edits the daemon's config.xml by splicing new text into the file's own characters rather than
 * writing out a parsed tree again. ConfigXml::Load decodes the file as UTF-8 and records the spans
 * of the declaration, the root's start tag and each direct child's start tag, with each child's
 * name and attributes for lookups. SetAttribute and InsertFirst queue edits against those spans.
 * EditedText applies them from the end backwards, drops the declaration and parses the result
 * again; Save writes it through QSaveFile. Each partner step loads a fresh ConfigXml, checks its
 * children, queues edits, saves, and reports an Outcome.
 */
#include "app/partnerconfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>

#include "core/app.h"
#include "core/identifiers.h"

namespace Partner {

namespace {

// Indentation of the root's children and of theirs, as the daemon writes its file.
const QString kChildIndent = QStringLiteral("\n    ");
// Set before each child that ElementWriter::child writes; kChildIndent goes before the element's
// own closing tag, and InsertFirst puts it before the element.
const QString kGrandchildIndent = QStringLiteral("\n        ");

// Case-blind match for IDs, labels and names, so "abc" and "ABC" count as the same device or
// folder.
bool sameText(const QString& first, const QString& second) {
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

// Only XML's four blank characters; QChar::isSpace would also accept characters that cannot
// separate a name from its attributes.
bool isXmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The file's text is read as UTF-8 and written back without a declaration: a file declared
// in another encoding would change its meaning even when its bytes happen to be valid UTF-8.
bool namesUtf8(QStringView encoding) {
    // A declaration without an encoding gives an empty string here, which XML reads as UTF-8.
    return encoding.isEmpty() || encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
           encoding.compare(u"UTF8", Qt::CaseInsensitive) == 0;
}

// The value as it stands between the given quotes; none when it holds a character XML cannot
// carry. Blanks other than the space are written as references: the reader turns them into
// spaces otherwise.
std::optional<QString> quotedValue(const QString& value, QChar quote) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A valid surrogate pair is copied whole, and i steps past its low half.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            text += c;
            text += value.at(++i);
            continue;
        }
        const char16_t unit = c.unicode();
        // Lone surrogates, U+FFFE, U+FFFF and control characters other than tab, line feed and
        // return are outside XML's character range, so the whole value is refused.
        if (c.isSurrogate() || unit == 0xFFFE || unit == 0xFFFF ||
            (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r')) {
            return std::nullopt;
        }
        // Example: "a&b" followed by a line feed, between double quotes, becomes "a&amp;b&#10;".
        switch (unit) {
            case u'&':
                text += u"&amp;";
                break;
            case u'<':
                text += u"&lt;";
                break;
            case u'>':
                text += u"&gt;";
                break;
            case u'\t':
                text += u"&#9;";
                break;
            case u'\n':
                text += u"&#10;";
                break;
            case u'\r':
                text += u"&#13;";
                break;
            default:
                // Only the quote that delimits this value needs a reference: it's stays as is
                // between double quotes but becomes it&apos;s between single ones.
                if (c != quote) {
                    text += c;
                } else {
                    text += unit == u'"' ? u"&quot;" : u"&apos;";
                }
        }
    }
    return text;
}

// Where an attribute's value stands in the text of a well-formed start tag: between its
// quotes. When the tag has no such attribute, an empty span just after the last attribute
// (or the name), where a new one goes. None when the text is not a start tag after all.
struct ValueSpot {
    qsizetype begin = 0;
    qsizetype end = 0;
    // The delimiter found in the tag; when the attribute is absent, the double quote that a new
    // attribute is written with.
    QChar quote = u'"';
    // False means begin equals end and the span marks where a new attribute is inserted.
    bool found = false;
};

std::optional<ValueSpot> findValue(const QString& tag, QStringView attributeName) {
    const qsizetype size = tag.size();
    // Starts past the "<"; the first loop then skips the element's name up to a blank, "/" or ">".
    qsizetype at = 1;
    const auto skipSpace = [&] {
        while (at < size && isXmlSpace(tag.at(at))) {
            ++at;
        }
    };
    while (at < size && !isXmlSpace(tag.at(at)) && tag.at(at) != u'/' && tag.at(at) != u'>') {
        ++at;
    }
    // Tracks the position just past the last closing quote, so a new attribute goes before any
    // blanks preceding "/>" or ">".
    qsizetype afterLast = at;
    for (;;) {
        skipSpace();
        if (at >= size) {
            return std::nullopt;
        }
        // Example: in <device id="A" /> the search for "name" passes id, sets afterLast to 14,
        // meets "/" and returns the empty span 14..14; inserting there gives <device id="A"
        // name="x" />.
        if (tag.at(at) == u'/' || tag.at(at) == u'>') {
            return ValueSpot{afterLast, afterLast, u'"', false};
        }
        const qsizetype nameBegin = at;
        while (at < size && !isXmlSpace(tag.at(at)) && tag.at(at) != u'=') {
            ++at;
        }
        const QStringView name = QStringView(tag).sliced(nameBegin, at - nameBegin);
        skipSpace();
        if (at >= size || tag.at(at) != u'=') {
            return std::nullopt;
        }
        ++at;
        skipSpace();
        if (at >= size || (tag.at(at) != u'"' && tag.at(at) != u'\'')) {
            return std::nullopt;
        }
        const QChar quote = tag.at(at);
        const qsizetype valueBegin = at + 1;
        // In a well-formed tag the delimiting quote cannot occur inside the value, so its next
        // occurrence closes it.
        const qsizetype valueEnd = tag.indexOf(quote, valueBegin);
        if (valueEnd < 0) {
            return std::nullopt;
        }
        // An exact match, prefix and letter case included.
        if (name == attributeName) {
            return ValueSpot{valueBegin, valueEnd, quote, true};
        }
        at = afterLast = valueEnd + 1;
    }
}

// Reads every token, because the reader only reports an error once it reaches it.
bool wellFormed(const QString& text) {
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return !reader.hasError();
}

// Writes one element with its attributes and children on lines of their own.
class ElementWriter {
public:
    // The writer gets no start-document call, so its output begins with the element and has no
    // declaration.
    ElementWriter() : mWriter(&mText) {}

    void start(const QString& name, const QList<std::pair<QString, QString>>& attributes) {
        mWriter.writeStartElement(name);
        for (const auto& [attribute, value] : attributes) {
            mWriter.writeAttribute(attribute, value);
        }
    }
    void child(const QString& name, const QList<std::pair<QString, QString>>& attributes,
               const QString& text = {}) {
        // Each child goes on its own line, four spaces deeper than the element, which InsertFirst
        // places four spaces in.
        mWriter.writeCharacters(kGrandchildIndent);
        start(name, attributes);
        if (!text.isEmpty()) {
            mWriter.writeCharacters(text);
        }
        mWriter.writeEndElement();
    }
    // Empty when a value held a character XML cannot carry: the writer would drop it.
    QString finish() {
        mWriter.writeCharacters(kChildIndent);
        mWriter.writeEndElement();
        // An empty result makes InsertFirst mark the document as broken, so Save writes nothing.
        return mWriter.hasError() ? QString() : mText;
    }

private:
    // Declared before mWriter so that the string exists when the writer is constructed around it.
    QString mText;
    QXmlStreamWriter mWriter;
};

// Only the partner ID and DeviceName vary; the writer escapes them as attribute values.
QString deviceEntry(const QString& partnerID) {
    ElementWriter element;
    element.start(QStringLiteral("device"),
                  {{QStringLiteral("id"), partnerID},
                   {QStringLiteral("name"), DeviceName()},
                   {QStringLiteral("compression"), QStringLiteral("metadata")},
                   {QStringLiteral("introducer"), QStringLiteral("false")},
                   {QStringLiteral("skipIntroductionRemovals"), QStringLiteral("false")},
                   {QStringLiteral("introducedBy"), QString()}});
    element.child(QStringLiteral("address"), {}, QStringLiteral("dynamic"));
    element.child(QStringLiteral("paused"), {}, QStringLiteral("false"));
    return element.finish();
}

QString folderEntry(const QString& folderID, const QString& label, const QString& path,
                    const QStringList& deviceIDs) {
    ElementWriter element;
    element.start(QStringLiteral("folder"),
                  {{QStringLiteral("id"), folderID},
                   {QStringLiteral("label"), label},
                   {QStringLiteral("path"), path},
                   {QStringLiteral("type"), QStringLiteral("readwrite")},
                   {QStringLiteral("rescanIntervalS"), QStringLiteral("60")},
                   {QStringLiteral("ignorePerms"), QStringLiteral("false")},
                   {QStringLiteral("autoNormalize"), QStringLiteral("true")}});
    // Each ID becomes its own device child; an empty list leaves the folder with no device
    // children.
    for (const QString& deviceID : deviceIDs) {
        element.child(QStringLiteral("device"), {{QStringLiteral("id"), deviceID},
                                                 {QStringLiteral("introducedBy"), QString()}});
    }
    element.child(QStringLiteral("filesystemType"), {}, QStringLiteral("basic"));
    element.child(QStringLiteral("minDiskFree"), {{QStringLiteral("unit"), QStringLiteral("%")}},
                  QStringLiteral("5"));
    element.child(QStringLiteral("versioning"), {});
    // Fixed settings, each written as a child element holding its value, in this order.
    const std::pair<const char*, const char*> settings[] = {
        {"copiers", "0"},
        {"pullers", "0"},
        {"hashers", "0"},
        {"order", "random"},
        {"ignoreDelete", "false"},
        {"scanProgressIntervalS", "0"},
        {"pullerSleepS", "0"},
        {"pullerPauseS", "0"},
        {"maxConflicts", "-1"},
        {"disableSparseFiles", "false"},
        {"disableTempIndexes", "false"},
        {"paused", "false"},
        {"weakHashThresholdPct", "25"},
    };
    for (const auto& [name, value] : settings) {
        element.child(QString::fromLatin1(name), {}, QString::fromLatin1(value));
    }
    return element.finish();
}

// Saves the edited file and reports how that went.
Outcome save(const ConfigXml& config) {
    // Any error text from Save is dropped; only success or failure reaches the Outcome.
    return config.Save() ? Outcome::Written : Outcome::WriteFailed;
}

}  // namespace

// --- ConfigXml ---

QString ConfigXml::Child::attribute(const QString& attributeName) const {
    // An attribute the child does not have reads as an empty string.
    return attributes.value(attributeName).toString();
}

// Resets every member first, so a reused object keeps no edits, children or broken mark from an
// earlier file.
bool ConfigXml::Load(const QString& path) {
    *this = ConfigXml();
    mPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    // The whole file is decoded in one call; hasError reports any byte sequence that is not valid
    // UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    mText = decoder.decode(bytes);
    if (decoder.hasError()) {
        return false;  // written back, the bytes that are not UTF-8 would be lost
    }

    // The reader's offsets after a start tag point just past its ">"; its "<" is the last one
    // before, as no "<" may stand inside a tag.
    QXmlStreamReader reader(mText);
    qsizetype depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Just past the token just read, for a start tag past its ">".
        const qsizetype end = reader.characterOffset();
        // An empty version means the file has no declaration, and mDeclaration stays an empty
        // span.
        if (token == QXmlStreamReader::StartDocument && !reader.documentVersion().isEmpty()) {
            if (!namesUtf8(reader.documentEncoding())) {
                return false;
            }
            // The span also takes the blanks after "?>", so removing the declaration leaves no
            // leading blank line before the root.
            mDeclaration = {mText.indexOf(u"<?xml"), end};
            while (mDeclaration.end < mText.size() && mText.at(mDeclaration.end).isSpace()) {
                ++mDeclaration.end;
            }
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Deeper elements are only counted, so that their end tags bring depth back; their
            // tags are not recorded.
            if (depth > 2) {
                continue;
            }
            const Span tag{mText.lastIndexOf(u'<', end - 1), end};
            // A self-closing tag ends in "/>", so the character before ">" is "/".
            const bool selfClosing = mText.at(end - 2) == u'/';
            if (tag.begin < 0 || mText.at(end - 1) != u'>') {
                return false;
            }
            if (depth == 1) {
                mRootName = reader.qualifiedName().toString();
                mRootTag = tag;
                mRootSelfClosing = selfClosing;
            } else {
                // Children and mChildTags grow together, so index i names the same element in
                // both; SetAttribute relies on this.
                mChildren.append(Child{reader.qualifiedName().toString(), reader.attributes()});
                mChildTags.append(tag);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // An empty root name means the reader found no element at all.
    return !reader.hasError() && !mRootName.isEmpty();
}

// A tag edited before is read from its queued replacement, so a second SetAttribute on the same
// child builds on the first.
QString ConfigXml::currentText(Span span) const {
    for (const Edit& edit : mEdits) {
        if (edit.span.begin == span.begin && edit.span.end == span.end) {
            return edit.text;
        }
    }
    return mText.sliced(span.begin, span.end - span.begin);
}

void ConfigXml::replace(Span span, const QString& text) {
    // Once an edit text is empty the document stays broken for good; EditedText then returns
    // nothing.
    mBroken = mBroken || text.isEmpty();
    // One edit per span: a later edit of the same tag replaces the earlier one, so edits never
    // overlap.
    for (Edit& edit : mEdits) {
        if (edit.span.begin == span.begin && edit.span.end == span.end) {
            edit.text = text;
            return;
        }
    }
    mEdits.append(Edit{span, text});
}

void ConfigXml::InsertFirst(const QString& elementText) {
    // Example: InsertFirst(A) and then InsertFirst(B) give the root, a line with B, then a line
    // with A, before its old children.
    mBroken = mBroken || elementText.isEmpty();
    // Several insertions stand in the order they were made, last first.
    mInserted = kChildIndent + elementText + mInserted;
}

void ConfigXml::SetAttribute(qsizetype child, const QString& attributeName, const QString& value) {
    // Only the value changes: the tag keeps its namespace declarations, prefixes, quotes and
    // blanks, which a tag rebuilt from the parsed attributes would lose or change.
    const Span tag = mChildTags.at(child);
    QString text = currentText(tag);
    // An unparsable tag or an unrepresentable value queues an empty replacement, which marks the
    // document broken instead of leaving the edit out.
    const std::optional<ValueSpot> spot = findValue(text, attributeName);
    const std::optional<QString> quoted =
        spot ? quotedValue(value, spot->quote) : std::optional<QString>();
    if (!quoted) {
        replace(tag, QString());  // nothing is written
        return;
    }
    if (spot->found) {
        text.replace(spot->begin, spot->end - spot->begin, *quoted);
    } else {
        // A new attribute is always double-quoted, matching the quote findValue reports for a
        // missing attribute.
        text.insert(spot->begin, u' ' + attributeName + QStringLiteral("=\"") + *quoted + u'"');
    }
    replace(tag, text);

    // The parsed attributes are updated too, so later lookups through Children see the new value;
    // a replaced attribute keeps its place, a new one goes last.
    Child& entry = mChildren[child];
    QXmlStreamAttributes attributes;
    bool found = false;
    for (const QXmlStreamAttribute& attribute : std::as_const(entry.attributes)) {
        if (attribute.qualifiedName() == attributeName) {
            attributes.append(attributeName, value);
            found = true;
        } else {
            attributes.append(attribute);
        }
    }
    if (!found) {
        attributes.append(attributeName, value);
    }
    entry.attributes = attributes;
}

QString ConfigXml::EditedText() const {
    if (mBroken) {
        return {};
    }
    // A copy, so EditedText leaves the queued edits as they are and can be called again.
    QList<Edit> edits = mEdits;
    if (mDeclaration.end > mDeclaration.begin) {
        // Added here rather than through replace, so the empty text of this edit does not mark the
        // document broken.
        edits.append(Edit{mDeclaration, QString()});
    }
    if (!mInserted.isEmpty() && mRootSelfClosing) {
        // "<root .../>" becomes "<root ...>", the new children, "</root>"; the rest of the tag
        // stays as written.
        const QString tag = mText.sliced(mRootTag.begin, mRootTag.end - mRootTag.begin);
        // Example: <root a="1"/> loses "/>" and becomes <root a="1">, the new children, a line end
        // and </root>.
        edits.append(Edit{mRootTag, tag.chopped(2) + u'>' + mInserted + u'\n' +
                                        QStringLiteral("</") + mRootName + u'>'});
    } else if (!mInserted.isEmpty()) {
        // An empty span at the end of the root's start tag puts the new children in front of its
        // first existing child.
        edits.append(Edit{{mRootTag.end, mRootTag.end}, mInserted});
    }
    // From the end of the text backwards, so that each span still stands where it was found;
    // at one place a replaced tag goes before an insertion in front of it.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        // Example: spans 10..20 and 10..10 sort as 10..20 first, so the tag is replaced before the
        // insertion at 10 goes in front of it.
        return a.span.begin != b.span.begin ? a.span.begin > b.span.begin : a.span.end > b.span.end;
    });
    QString text = mText;
    for (const Edit& edit : std::as_const(edits)) {
        text.replace(edit.span.begin, edit.span.end - edit.span.begin, edit.text);
    }
    // The result is parsed again, and anything not well-formed is returned as empty.
    return wellFormed(text) ? text : QString();
}

bool ConfigXml::Save(QString* errorText) const {
    const QByteArray bytes = EditedText().toUtf8();
    // An empty EditedText gives empty bytes and is reported as a failure; a loaded file is never
    // empty.
    if (bytes.isEmpty()) {
        if (errorText) {
            *errorText = QStringLiteral("The edited configuration would not be well-formed");
        }
        return false;
    }
    // Written aside and renamed over the old file: the daemon never finds half a file, and
    // a failure leaves the old one.
    QSaveFile file(mPath);
    // The write count is checked before commit, so a short write is not renamed over the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText) {
            *errorText = file.errorString();
        }
        return false;
    }
    return true;
}

// --- The partner set-up ---

QString DeviceName() {
    return QStringLiteral("Tidewell");
}

QString ReadPartnerDeviceID(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Surrounding blanks, a trailing line end among them, are trimmed before
    // Corvel::VerifyMachineId checks the text.
    const QString id = QString::fromUtf8(file.readAll()).trimmed();
    return Corvel::VerifyMachineId(id) ? id : QString();
}

QString KeepFolderID(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Built once; the pattern needs at least one character, so an empty or blank file gets a
        // new ID.
        static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9-]+$"));
        const QString kept = QString::fromUtf8(file.readAll()).trimmed();
        if (form.match(kept).hasMatch()) {
            return kept;
        }
    }
    // Reached when the file is missing or unreadable or its text fails the pattern.
    const QByteArray id = Corvel::GenerateFolderID().toUtf8();
    QSaveFile written(path);
    if (!written.open(QIODevice::WriteOnly) || written.write(id) != id.size() ||
        !written.commit()) {
        // Empty, so no ID is returned that the file does not hold.
        return {};
    }
    return QString::fromUtf8(id);
}

bool WaitForFile(const QString& path, int checks, const std::function<void()>& pause) {
    // Example: checks = 3 gives look, pause, look, pause, look; zero or fewer checks return false
    // without looking.
    for (int check = 1; check <= checks; ++check) {
        if (QFile::exists(path)) {
            return true;
        }
        if (check < checks) {
            pause();
        }
    }
    return false;
}

Outcome AddPartnerDevice(const QString& configPath, const QString& partnerID) {
    // Checked before Load, so a missing file is told apart from an unusable one.
    if (!QFile::exists(configPath)) {
        return Outcome::NoFile;
    }
    ConfigXml config;
    if (!config.Load(configPath)) {
        return Outcome::Unusable;
    }
    const QList<ConfigXml::Child>& children = config.Children();
    // Only device entries are compared, by their id attribute and in any letter case.
    const bool present = std::any_of(children.begin(), children.end(), [&](const auto& child) {
        return child.name == u"device" &&
               sameText(child.attribute(QStringLiteral("id")), partnerID);
    });
    if (present) {
        return Outcome::Unchanged;
    }
    // Traced before saving; the second line is traced only when the save succeeded.
    Corvel::Trace(QStringLiteral("Adding Tidewell device."));
    config.InsertFirst(deviceEntry(partnerID));
    const Outcome outcome = save(config);
    if (outcome == Outcome::Written) {
        Corvel::Trace(QStringLiteral("Saving new config.xml to add Tidewell device"));
    }
    return outcome;
}

Outcome NameDevicesAndFindFolder(const QString& configPath, const QString& emailAddress,
                                 const QString& partnerID) {
    if (!QFile::exists(configPath)) {
        return Outcome::NoFile;
    }
    ConfigXml config;
    if (!config.Load(configPath)) {
        return Outcome::Unusable;
    }
    // A copy, so the loop reads the children as loaded while SetAttribute updates the document's
    // own list.
    const QList<ConfigXml::Child> children = config.Children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        const ConfigXml::Child& child = children.at(i);
        if (child.name == u"folder" &&
            sameText(child.attribute(QStringLiteral("label")), emailAddress)) {
            Corvel::Trace(QStringLiteral("Tidewell folder exists. Initial setup already done."));
            return Outcome::FolderExists;  // names changed on the way are dropped with the document
        }
        // The partner's entry and entries already named with the address in any letter case are
        // left as they are, so a run that finds nothing to rename queues no edit.
        if (child.name == u"device" &&
            !sameText(child.attribute(QStringLiteral("id")), partnerID) &&
            !sameText(child.attribute(QStringLiteral("name")), emailAddress)) {
            config.SetAttribute(i, QStringLiteral("name"), emailAddress);
        }
    }
    // No renamed device means no edits, and the file is not written.
    if (!config.Changed()) {
        return Outcome::Unchanged;
    }
    const Outcome outcome = save(config);
    if (outcome == Outcome::Written) {
        Corvel::Trace(QStringLiteral("Saving new config.xml"));
    }
    return outcome;
}

Outcome AddPartnerFolder(const QString& configPath, const QString& folderID, const QString& label,
                         const QString& path, const QString& partnerID, const QString& myID) {
    if (!QFile::exists(configPath)) {
        return Outcome::NoFile;
    }
    ConfigXml config;
    if (!config.Load(configPath)) {
        return Outcome::Unusable;
    }
    for (const ConfigXml::Child& child : config.Children()) {
        // The folder is recognised only by its label, compared in any letter case; IDs are not
        // compared.
        if (child.name == u"folder" && sameText(child.attribute(QStringLiteral("label")), label)) {
            Corvel::Trace(QStringLiteral("Tidewell folder exists. Initial setup already done."));
            return Outcome::FolderExists;
        }
    }
    QStringList deviceIDs;
    // The partner comes first and this device second; an empty ID is left out, so the folder gets
    // zero, one or two device children.
    for (const QString& id : {partnerID, myID}) {
        if (!id.isEmpty()) {
            deviceIDs << id;
        }
    }
    config.InsertFirst(folderEntry(folderID, label, path, deviceIDs));
    const Outcome outcome = save(config);
    if (outcome == Outcome::Written) {
        Corvel::Trace(QStringLiteral("Saving new Tidewell folder to config.xml"));
    }
    return outcome;
}

}  // namespace Partner

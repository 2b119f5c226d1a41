#pragma once

#include <QList>
#include <QString>
#include <QXmlStreamAttributes>
#include <functional>

// The partner edition's edits of the daemon's config.xml: the partner device entry before
// sign-in, the user's device names and the partner delivery folder after it.
//
// The file is the daemon's: what an edit does not change stays byte for byte as it was
// (formatting, comments, elements this client does not know, and in a tag it edits every
// other attribute and namespace declaration). A file that cannot be read, is not UTF-8,
// declares another encoding or is not well-formed XML is never written; a written file
// replaces the old one whole (a failed write leaves the old one) and carries no XML
// declaration.
namespace Partner {

// The root element's direct children of a config.xml, and edits of them that are applied
// to the file's own text when it is saved.
class ConfigXml {
public:
    struct Child {
        QString name;
        QXmlStreamAttributes attributes;
        QString attribute(const QString& attributeName) const;
    };

    // Reads and parses the file; false when it cannot be had whole, is not UTF-8 (in its bytes
    // or by its declaration) or is not well-formed XML.
    bool Load(const QString& path);
    const QList<Child>& Children() const { return mChildren; }

    // Puts the element's text (one element, as ElementWriter makes it) in front of every
    // other child of the root.
    void InsertFirst(const QString& elementText);
    // Gives a child an attribute value; the rest of the child's tag stays as written.
    void SetAttribute(qsizetype child, const QString& attributeName, const QString& value);
    bool Changed() const { return !mEdits.isEmpty() || !mInserted.isEmpty(); }

    // The file's text with the edits, without an XML declaration; empty when an edit could
    // not be made whole (a value holding a character XML cannot carry) or the edited text
    // would not be well-formed.
    QString EditedText() const;
    // Replaces the file with EditedText; false when nothing could be written whole.
    bool Save(QString* errorText = nullptr) const;

private:
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Edit {
        Span span;
        QString text;
    };
    QString currentText(Span span) const;
    void replace(Span span, const QString& text);

    QString mPath;
    QString mText;
    QString mRootName;
    Span mRootTag;
    bool mRootSelfClosing = false;
    Span mDeclaration;
    QList<Child> mChildren;
    QList<Span> mChildTags;
    QList<Edit> mEdits;
    QString mInserted;  // the root's new first children, in their order
    bool mBroken = false;
};

// The partner device's name in the daemon's configuration.
QString DeviceName();

// The partner's device ID in the file (the resource "twdevid"), without surrounding blanks;
// empty when the file is missing or unreadable or does not hold a device ID.
QString ReadPartnerDeviceID(const QString& path);

// The partner folder's ID kept in the file (regfolderid in the daemon folder): its text
// without surrounding blanks when that is made of letters, digits and "-" only; otherwise a
// new ID, written to the file without a line end. Empty when no ID could be kept.
QString KeepFolderID(const QString& path);

// Looks for the file up to `checks` times, calling pause between two looks; true once it is
// there.
bool WaitForFile(const QString& path, int checks, const std::function<void()>& pause);

// How an edit of config.xml ended.
enum class Outcome {
    NoFile,        // there is no config.xml
    Unusable,      // unreadable, not UTF-8 or not well-formed: left as it was
    Unchanged,     // nothing to change
    FolderExists,  // the partner folder is there already; nothing written
    Written,
    WriteFailed,  // the old file stays
};

// Adds the partner device entry as the root's first child unless a device entry carries the
// ID already (in any letter case). Writes its trace lines.
Outcome AddPartnerDevice(const QString& configPath, const QString& partnerID);

// Looks for the partner folder (a folder entry labelled with the address, in any letter
// case) and, until it is found, names every device entry other than the partner's with the
// address. Nothing is written when the folder is found. Writes its trace lines.
Outcome NameDevicesAndFindFolder(const QString& configPath, const QString& emailAddress,
                                 const QString& partnerID);

// Adds the partner delivery folder as the root's first child, shared with the partner and
// with this device (each only when its ID is known), unless the partner folder is there.
// Writes its trace lines.
Outcome AddPartnerFolder(const QString& configPath, const QString& folderID, const QString& label,
                         const QString& path, const QString& partnerID, const QString& myID);

}  // namespace Partner

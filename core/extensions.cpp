/*
 * Supplies the ignore-pattern list for synchronised folders, preferring a shipped resource file
 * over the built-in list that the translation lookup returns, along with small text and widget
 * helpers. GetIgnoredFilesList fetches the default through kIgnoredFilesList first and returns it
 * only when the resource path is empty or names no file.
 */
#include "core/extensions.h"

#include <QFile>
#include <QTableWidget>
#include <QTextDocument>
#include <QWidget>

#include "core/exceptions.h"
#include "core/texts.h"
#include "platform/paths.h"

namespace Corvel {

namespace {
// LF line ends and no final line end, exactly as the daemon's ignore files expect them.
constexpr char16_t kDefaultIgnoredFilesList[] =
    uR"list(// OS-generated files (macOS)
(?d).DS_Store
.DocumentRevisions-V100
(?d)Icon*
.Spotlight-V100
.TemporaryItems
.Trashes
.fseventsd
(?d).localized
.iCloud
(?d)._*
.AppleDB (folder)
.AppleDesktop (folder)
.AppleDouble (folder)

// OS-generated files (Windows)
(?d)desktop.ini
(?d)Thumbs.db
(?d)$RECYCLE.BIN
.Trash-*
(?d).@__thumb

// corvel files
(?d)corvel-folder.ico
(?d).cvignore
(?d).cvfolder

// Firefox/Chrome temp files for downloads
*.part
*.crdownload

// Temporary / Backup Files
*~
.*.swp

// Synology, DropBox and other sync tools' files
(?d)@eaDir
(?d).cvignore
(?d).stfolder
(?d)*.*.sw[a-p]
.dropbox
.dropbox.attr

// BTSync files
.sync
*.bts
*.!Sync
.SyncID
.SyncIgnore
.SyncArchive
*.SyncPart
*.SyncTemp
*.SyncOld

// Other
(?d)~*
.directory
.cache
*Previews.lrdata root-pixels.db)list";
}  // namespace

QString CR() {
    return QStringLiteral("\n");
}

QString kIgnoredFilesList() {
    // Looked up like the interface texts, but a pattern list is nothing for translators, so it
    // stays out of the catalogue (no QT_TRID_NOOP); a translation may still replace it.
    return Text("Corvel.kIgnoredFilesList", kDefaultIgnoredFilesList);
}

QString GetIgnoredFilesList() {
    const QString defaultList = kIgnoredFilesList();
    const QString path = Platform::ResourceFile(QStringLiteral("ignored_files_list.txt"));
    if (path.isEmpty() || !QFile::exists(path)) {
        return defaultList;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The path goes in as the exception's reason, so the report names the file that could not
        // be opened.
        throw IOException(file.errorString(), file.error(), path);
    }
    // The bytes are decoded as UTF-8 and no line ends are changed.
    return QString::fromUtf8(file.readAll());
}

}  // namespace Corvel

namespace Extensions {

bool Contains(const QString& text, const QString& find) {
    return text.contains(find, Qt::CaseInsensitive);
}

QString ExtractBetweenParens(const QString& text) {
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    // "f(a)b" gives "a"; "a)b(c)" has its first ")" before its first "(" and gives empty, as does
    // "()".
    if (open < 0 || close < 0 || close < open) {
        return {};
    }
    return text.mid(open + 1, close - open - 1);
}

bool RowOutOfBounds(const QTableWidget* list, qint64 row) {
    // rowCount is widened to 64 bits before subtracting: in a list of 3 rows only 0 to 2 are
    // valid, and in an empty list every row is out of bounds.
    return row < 0 || row > qint64(list->rowCount()) - 1;
}

QString ToText(bool value) {
    return value ? Corvel::kTrueText() : Corvel::kFalseText();
}

QString PlainTooltip(const QString& text) {
    // convertFromPlainText escapes markup characters and wraps the text in a paragraph, which Qt
    // then shows literally; text that does not look like markup is returned unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void ShiftHeight(QWidget* control, qint64 amount) {
    // A negative amount shrinks the control instead.
    control->resize(control->width(), control->height() + int(amount));
}

void ShiftTop(QWidget* control, qint64 amount) {
    control->move(control->x(), control->y() + int(amount));
}

}  // namespace Extensions

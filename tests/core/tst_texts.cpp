/*
 * Covers the program's texts: the built-in English defaults and loading a translation picked by
 * the default locale from the resources folder. It also checks that the translation template lists
 * every text with the same English the code shows. Further tests cover the built-in and
 * resource-file ignore lists, small string and widget helpers in Extensions, and the dictionary
 * built by ParseRuntimeException. Several tests steer the code through the CORVEL_RESOURCES_DIR
 * environment variable or QLocale::setDefault, so each sets what it needs, and the translation
 * test restores both when it ends.
 */
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

#include "core/errordictionary.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "platform/debugoutput.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// The error dictionary and the debug lines name their class after this reporter's type, as the
// expected SystemController shows.
class SystemController {  // stands for a reporting object of the daemon layer
public:
    virtual ~SystemController() = default;
};

// A text of the code as the program shows it: the literals of the Text call at this line of
// the file (and the lines after, up to the end of the statement), after the id.
QString defaultTextInCode(const QString& file, int line, const QString& id) {
    // Returns a marker text instead of failing, so the mismatch message names the file or line
    // that could not be used.
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QStringLiteral("<cannot read %1>").arg(file);
    }
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    QString statement;
    // Line numbers are 1-based. Trimmed lines are joined until a ';' appears, so Text("A.kX",
    // u"Open " on one line and u"Web"); on the next give one statement.
    for (qsizetype i = line - 1; i < lines.size() && !statement.contains(u';'); ++i) {
        statement += lines.at(i).trimmed();
    }
    // Literals are searched from the opening quote of the id, so text before the id is skipped,
    // and the id itself is never taken as a u literal.
    const qsizetype afterId = statement.indexOf(u'"' + id + u'"');
    if (afterId < 0) {
        return QStringLiteral("<no id at %1:%2>").arg(file).arg(line);
    }
    // A u-prefixed literal: any character other than a quote or backslash, or a backslash with the
    // character after it, so an escaped quote does not end the match.
    static const QRegularExpression literal(QStringLiteral("u\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString text;
    // Adjacent literals are joined as the compiler joins them; the example gives Open Web.
    for (const QRegularExpressionMatch& match : literal.globalMatch(statement, afterId)) {
        text += match.captured(1);
    }
    // Only the two escapes for a quote and a backslash are undone; any other escape stays as
    // written.
    return text.replace(QStringLiteral("\\\""), QStringLiteral("\""))
        .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

}  // namespace

class TextsTest : public QObject {
    Q_OBJECT

private slots:
    // With no translation installed, each text is its English default.
    void defaults() {
        QCOMPARE(kAddLS(), QStringLiteral("Add"));
        QCOMPARE(kTrueText(), QStringLiteral("True"));
        QCOMPARE(Extensions::ToText(false), QStringLiteral("False"));
        QCOMPARE(kAdminPortalMenuLS(), QString::fromUtf8("Open Web Portal…"));
    }

    // What the application object does at start, with a German translation in the resources.
    void translationInstalledAtStart() {
        QTemporaryDir resources;
        QVERIFY(QDir(resources.path()).mkdir(QStringLiteral("translations")));
        QVERIFY(QFile::copy(QStringLiteral(CORVEL_TEST_TRANSLATIONS "/corvel_de.qm"),
                            resources.filePath(QStringLiteral("translations/corvel_de.qm"))));
        const QByteArray resourcesBefore = qgetenv("CORVEL_RESOURCES_DIR");
        qputenv("CORVEL_RESOURCES_DIR", resources.path().toUtf8());
        // Restores the environment variable and the locale even when a check fails part way.
        auto restore = qScopeGuard([&] {
            qputenv("CORVEL_RESOURCES_DIR", resourcesBefore);
            QLocale::setDefault(QLocale::c());
        });

        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // The resources hold no French file, so nothing is installed and null comes back.
        QCOMPARE(InstallTranslation(), nullptr);

        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The caller owns the returned translator; destroying it, as reset does below, removes it
        // again, and the English defaults return.
        std::unique_ptr<QTranslator> german(InstallTranslation());
        QVERIFY(german);
        QCOMPARE(kAddLS(), QString::fromUtf8("Hinzufügen"));
        QCOMPARE(kCancelLS(), QStringLiteral("Abbrechen"));
        QCOMPARE(kSaveLS(), QStringLiteral("Save"));  // not translated: the English default

        german.reset();
        QCOMPARE(kAddLS(), QStringLiteral("Add"));
    }

    // lupdate finds every text of the production code, each with the English default that
    // the code shows when no translation has it.
    void catalogueHoldsEveryTextWithItsDefault() {
        QFile catalogue(QStringLiteral(CORVEL_TRANSLATION_TEMPLATE));
        QVERIFY2(catalogue.open(QIODevice::ReadOnly), qPrintable(catalogue.fileName()));
        const QDir catalogueFolder = QFileInfo(catalogue).dir();
        QXmlStreamReader xml(&catalogue);
        QStringList ids;
        QString id;
        QString file;
        int line = 0;
        // Walks start elements only. In the template a message's location comes before its source,
        // so each source is checked against the file and line last seen.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == u"message") {
                id = xml.attributes().value(QLatin1String("id")).toString();
                ids << id;
            } else if (xml.name() == u"location") {
                // Filenames in the catalogue are relative to the catalogue's own folder.
                file = catalogueFolder.filePath(
                    xml.attributes().value(QLatin1String("filename")).toString());
                line = xml.attributes().value(QLatin1String("line")).toInt();
            } else if (xml.name() == u"source") {
                const QString english = xml.readElementText();
                QVERIFY2(!english.isEmpty(), qPrintable(id));
                const QString shown = defaultTextInCode(file, line, id);
                // On a mismatch, the message shows the id and the text found in the code.
                QVERIFY2(shown == english, qPrintable(id + QStringLiteral(": ") + shown));
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // A few ids from different classes must be present, so a catalogue that lost whole classes
        // still fails.
        for (const char* expected :
             {"Corvel.kAddLS", "Corvel.kValidRelayAddressRequiredLS",
              "SystemController.kRequestToStopSuccess", "ConfigurationSync.kRequestForInsyncFailed",
              "App.kSendReportLS"}) {
            QVERIFY2(ids.contains(QString::fromUtf8(expected)), expected);
        }
    }

    void defaultIgnoreListByteForByte() {
        // Points the resources variable at an empty folder, so no list file is found and the
        // built-in list is returned.
        qunsetenv("CORVEL_RESOURCES_DIR");
        QTemporaryDir empty;
        qputenv("CORVEL_RESOURCES_DIR", empty.path().toUtf8());
        const QByteArray list = GetIgnoredFilesList().toUtf8();
        // Size and SHA-256 pin every byte of the built-in list. The start, the end, the absence of
        // CR and a pattern listed twice are checked as well, so a failure shows which part
        // differs.
        QCOMPARE(list.size(), 793);
        QVERIFY(list.startsWith("// OS-generated files (macOS)\n(?d).DS_Store\n"));
        QVERIFY(list.endsWith("*Previews.lrdata root-pixels.db"));
        QVERIFY(!list.contains('\r'));
        QCOMPARE(list.count("(?d).cvignore\n"), 2);
        QCOMPARE(QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex(),
                 QByteArray("b5eb302ab39f60dd6077473ea2a49a9bf02bdd4488215b2642029a49b6a8ec65"));
    }

    void resourceFileReplacesTheIgnoreList() {
        QTemporaryDir resources;
        qputenv("CORVEL_RESOURCES_DIR", resources.path().toUtf8());
        QFile file(resources.filePath(QStringLiteral("ignored_files_list.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written with CR LF and returned byte for byte: the file's line ends are not changed.
        file.write("*.tmp\r\n(?d)cache\r\n");
        file.close();
        QCOMPARE(GetIgnoredFilesList(), QStringLiteral("*.tmp\r\n(?d)cache\r\n"));

        // An empty file yields an empty list, not the built-in one.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        QCOMPARE(GetIgnoredFilesList(), QString());
    }

    void extensions() {
        QVERIFY(Extensions::Contains(QStringLiteral("abc"), QStringLiteral("a")));
        // Contains ignores case.
        QVERIFY(Extensions::Contains(QStringLiteral("Photos"), QStringLiteral("PHOTO")));
        QVERIFY(!Extensions::Contains(QStringLiteral("abc"), QStringLiteral("d")));
        QCOMPARE(Extensions::ExtractBetweenParens("a(b)c"), QStringLiteral("b"));
        // The result runs from the first ( to the first ) after it, not to the matching one; a )
        // before the (, an empty pair or no ) all give an empty string.
        QCOMPARE(Extensions::ExtractBetweenParens("x(a(b)c)"), QStringLiteral("a(b"));
        QCOMPARE(Extensions::ExtractBetweenParens(")x("), QString());
        QCOMPARE(Extensions::ExtractBetweenParens("()"), QString());
        QCOMPARE(Extensions::ExtractBetweenParens("(open"), QString());
        QCOMPARE(CR(), QStringLiteral("\n"));
        // Plain text keeps its & as it is, while markup is escaped so the tooltip shows tags as
        // text.
        QCOMPARE(Extensions::PlainTooltip("photos & more"), QStringLiteral("photos & more"));
        QVERIFY(Extensions::PlainTooltip("<b>photos</b>").contains("&lt;b&gt;photos"));

        QWidget control;
        control.setGeometry(10, 100, 50, 40);
        // ShiftTop moves the widget without changing its height, and ShiftHeight then grows it
        // downward: (10, 100, 50, 40) gets top 80, then height 55.
        Extensions::ShiftTop(&control, -20);
        Extensions::ShiftHeight(&control, 15);
        QCOMPARE(control.geometry(), QRect(10, 80, 50, 55));
    }

    void errorDictionary() {
        QStringList debugLines;
        Platform::DebugOutput::SetRecorder([&](const QString& line) { debugLines << line; });
        const SystemController reporter;
        // A default RuntimeException yields number 0 and an empty message and reason.
        const QVariantMap first = ParseRuntimeException(RuntimeException(), &reporter);
        QVariantMap second = ParseRuntimeException(
            NetworkException(QStringLiteral("Connection refused"), 102, QStringLiteral("down")),
            &reporter);
        Platform::DebugOutput::SetRecorder({});

        QCOMPARE(first.keys(), QStringList({"error"}));
        const QVariantMap inner = first.value("error").toMap();
        QCOMPARE(inner.value("number").toLongLong(), 0);
        QCOMPARE(inner.value("message").toString(), QString());
        QCOMPARE(inner.value("reason").toString(), QString());
        QCOMPARE(inner.value("class").toString(), QStringLiteral("SystemController"));
        // Each call writes one debug line: the class in brackets, the message, a colon and the
        // number; the reason does not appear.
        QCOMPARE(debugLines, QStringList({"[SystemController] : 0",
                                          "[SystemController] Connection refused: 102"}));

        // Changing the second result leaves the first untouched.
        second.insert("error", QVariantMap());  // the two dictionaries are independent
        QCOMPARE(first.value("error").toMap().value("class").toString(),
                 QStringLiteral("SystemController"));
    }
};

CORVEL_TEST_MAIN(TextsTest)
#include "tst_texts.moc"

#include <QCryptographicHash>
#include <QTranslator>
#include <QWidget>
#include <QtTest>

#include "core/errordictionary.h"
#include "core/extensions.h"
#include "core/texts.h"
#include "platform/debugoutput.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

class SystemController {  // stands for a reporting object of the daemon layer
public:
    virtual ~SystemController() = default;
};

class GermanTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArray(context) == "corvel" && QByteArray(source) == "Corvel.kAddLS") {
            return QStringLiteral("Hinzufügen");
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

class TextsTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndTranslations() {
        QCOMPARE(kAddLS(), QStringLiteral("Add"));
        QCOMPARE(kTrueText(), QStringLiteral("True"));
        QCOMPARE(Extensions::ToText(false), QStringLiteral("False"));
        QCOMPARE(kAdminPortalMenuLS(), QString::fromUtf8("Open Web Portal…"));

        GermanTranslator german;
        QCoreApplication::installTranslator(&german);
        QCOMPARE(kAddLS(), QString::fromUtf8("Hinzufügen"));
        QCOMPARE(kSaveLS(), QStringLiteral("Save"));
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(kAddLS(), QStringLiteral("Add"));
    }

    void defaultIgnoreListByteForByte() {
        qunsetenv("CORVEL_RESOURCES_DIR");
        QTemporaryDir empty;
        qputenv("CORVEL_RESOURCES_DIR", empty.path().toUtf8());
        const QByteArray list = GetIgnoredFilesList().toUtf8();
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
        file.write("*.tmp\r\n(?d)cache\r\n");
        file.close();
        QCOMPARE(GetIgnoredFilesList(), QStringLiteral("*.tmp\r\n(?d)cache\r\n"));

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        QCOMPARE(GetIgnoredFilesList(), QString());
    }

    void extensions() {
        QVERIFY(Extensions::Contains(QStringLiteral("abc"), QStringLiteral("a")));
        QVERIFY(Extensions::Contains(QStringLiteral("Photos"), QStringLiteral("PHOTO")));
        QVERIFY(!Extensions::Contains(QStringLiteral("abc"), QStringLiteral("d")));
        QCOMPARE(Extensions::ExtractBetweenParens("a(b)c"), QStringLiteral("b"));
        QCOMPARE(Extensions::ExtractBetweenParens("x(a(b)c)"), QStringLiteral("a(b"));
        QCOMPARE(Extensions::ExtractBetweenParens(")x("), QString());
        QCOMPARE(Extensions::ExtractBetweenParens("()"), QString());
        QCOMPARE(Extensions::ExtractBetweenParens("(open"), QString());
        QCOMPARE(CR(), QStringLiteral("\n"));
        QCOMPARE(Extensions::PlainTooltip("photos & more"), QStringLiteral("photos & more"));
        QVERIFY(Extensions::PlainTooltip("<b>photos</b>").contains("&lt;b&gt;photos"));

        QWidget control;
        control.setGeometry(10, 100, 50, 40);
        Extensions::ShiftTop(&control, -20);
        Extensions::ShiftHeight(&control, 15);
        QCOMPARE(control.geometry(), QRect(10, 80, 50, 55));
    }

    void errorDictionary() {
        QStringList debugLines;
        Platform::DebugOutput::SetRecorder([&](const QString& line) { debugLines << line; });
        const SystemController reporter;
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
        QCOMPARE(debugLines, QStringList({"[SystemController] : 0",
                                          "[SystemController] Connection refused: 102"}));

        second.insert("error", QVariantMap());  // the two dictionaries are independent
        QCOMPARE(first.value("error").toMap().value("class").toString(),
                 QStringLiteral("SystemController"));
    }
};

CORVEL_TEST_MAIN(TextsTest)
#include "tst_texts.moc"

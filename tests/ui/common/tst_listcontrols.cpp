/*
 * Tests BytesLabel's two texts and SelectablePopupMenu's choice of row by text. The C locale is
 * set first so the expected numbers use commas as thousands separators and a dot as the decimal
 * point on any machine.
 */
#include <QtTest>

#include "tests/support/testmain.h"
#include "ui/common/byteslabel.h"
#include "ui/common/selectablepopupmenu.h"

class ListControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void bytesLabelTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("scaled");
        QTest::addColumn<QString>("raw");
        // Zero shows as a bare "0" without a unit, in both texts.
        QTest::newRow("zero") << qint64(0) << false << "0"
                              << "0";
        QTest::newRow("1,500") << qint64(1500) << false << "1.5 KB"
                               << "1,500";
        // A unit is used only above a threshold: exactly 1,000,000 stays in KB and 1,000,001
        // becomes 1 MB. TB starts only above 10^13, so 5×10^12 reads 5000 GB. Below 1000, 500
        // still shows as 0.5 KB.
        QTest::newRow("MB needs more than a million") << qint64(1000000) << false << "1000 KB"
                                                      << "1,000,000";
        QTest::newRow("just over a million") << qint64(1000001) << false << "1 MB"
                                             << "1,000,001";
        QTest::newRow("TB needs more than 10^13") << qint64(5000000000000) << false << "5000 GB"
                                                  << "5,000,000,000,000";
        QTest::newRow("20 TB") << qint64(20000000000000) << false << "20 TB"
                               << "20,000,000,000,000";
        // 1,234,567 / 10^6 is 1.234567, shown to two decimals as 1.23.
        QTest::newRow("rounded") << qint64(1234567) << false << "1.23 MB"
                                 << "1,234,567";
        // The binary setter divides by 1024: 1536 gives 1.5 KB and 2,097,152 / 1,048,576 gives 2
        // MB. For 1010 the unit is still KB, and 1010 / 1024 ≈ 0.986 rounds to 0.99.
        QTest::newRow("1,536 binary") << qint64(1536) << true << "1.5 KB"
                                      << "1,536";
        QTest::newRow("2 MiB") << qint64(2097152) << true << "2 MB"
                               << "2,097,152";
        QTest::newRow("decimal threshold, binary unit") << qint64(1010) << true << "0.99 KB"
                                                        << "1,010";
        QTest::newRow("small") << qint64(500) << false << "0.5 KB"
                               << "500";
        // A negative count keeps its sign in both texts.
        QTest::newRow("negative difference") << qint64(-2500000) << false << "-2.5 MB"
                                             << "-2,500,000";
    }
    void bytesLabelTexts() {
        QFETCH(qint64, count);
        QFETCH(bool, binary);
        QFETCH(QString, scaled);
        QFETCH(QString, raw);
        BytesLabel label;
        label.setText("before");
        if (binary) {
            label.setTechnicallyCorrectBytes(count);
        } else {
            label.setBytes(count);
        }
        // Setting a count leaves the shown text alone. The first toggle shows the raw count and
        // the second the scaled one.
        QCOMPARE(label.text(), QStringLiteral("before"));  // only a toggle shows
        QCOMPARE(label.bytes(), count);
        // Both getters return the count, whichever setter stored it.
        QCOMPARE(label.technicallyCorrectBytes(), count);
        label.toggleDisplay();
        QCOMPARE(label.text(), raw);
        label.toggleDisplay();
        QCOMPARE(label.text(), scaled);
    }

    void bytesLabelShowsTextsAsOfTheToggle() {
        BytesLabel label;
        label.setBytes(1500);
        label.toggleDisplay();
        // The texts are computed at toggle time, so the new count stays hidden until the next
        // toggle shows it scaled.
        label.setBytes(3000000);
        QCOMPARE(label.text(), QStringLiteral("1,500"));
        label.toggleDisplay();
        QCOMPARE(label.text(), QStringLiteral("3 MB"));
    }

    void popupSelectsRowByText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << "MB" << 2;
        QTest::newRow("other case") << "gb" << 3;
        // Matching ignores case and takes the first match in list order, so "kb" selects "KB" at 1
        // before "kb" at 4.
        QTest::newRow("first of two") << "kb" << 1;
        QTest::newRow("none") << "PB" << -1;
    }
    void popupSelectsRowByText() {
        QFETCH(QString, text);
        QFETCH(int, index);
        SelectablePopupMenu menu;
        menu.addItems({"%", "KB", "MB", "GB", "kb"});
        // Starting on index 4 shows that a text with no match sets the index to -1 rather than
        // leaving the old choice.
        menu.setCurrentIndex(4);
        menu.SelectRow(text);
        QCOMPARE(menu.currentIndex(), index);
    }
};

CORVEL_TEST_MAIN(ListControlsTest)
#include "tst_listcontrols.moc"

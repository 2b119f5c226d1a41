#include "ui/common/byteslabel.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <iterator>

BytesLabel::BytesLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void BytesLabel::setBytes(qint64 count) {
    ComputeTexts(count, 1000.0);
}

void BytesLabel::setTechnicallyCorrectBytes(qint64 count) {
    ComputeTexts(count, 1024.0);
}

void BytesLabel::toggleDisplay() {
    setText(showingRawBytes ? formattedSize : rawSize);
    showingRawBytes = !showingRawBytes;
}

void BytesLabel::ComputeTexts(qint64 count, double base) {
    mbytes = count;

    // The thresholds are decimal whatever the base, so a count just above one of them
    // can show less than one unit in base 1024 ("0.99 KB"). Counts up to 1,000 show in
    // kilobytes too, and a negative count (a difference of sizes) like its magnitude.
    struct Unit {
        double threshold;
        int power;
        const char* text;
    };
    static constexpr Unit kUnits[] = {
        {1e13, 4, " TB"}, {1e9, 3, " GB"}, {1e6, 2, " MB"}, {0, 1, " KB"}};
    if (count == 0) {
        formattedSize = QStringLiteral("0");
    } else {
        const double magnitude = std::fabs(double(count));
        const Unit* unit = std::begin(kUnits);
        while (!(magnitude > unit->threshold)) {
            ++unit;
        }
        const double scaled = std::round(magnitude / std::pow(base, unit->power) * 100.0) / 100.0;
        formattedSize = (count < 0 ? QStringLiteral("-") : QString()) +
                        QString::number(scaled, 'g', 15) + QLatin1String(unit->text);
    }

    QLocale grouped;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    rawSize = grouped.toString(count);
}

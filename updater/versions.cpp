/*
 * Turns version texts into numbers that sort in version order, and builds version texts from their
 * five parts. VersionToDouble matches one pattern, then combines up to three dotted components,
 * the stage letter and the stage or build number into one double. VersionStringFor writes the
 * forms that pattern reads back. AppVersionString passes the program's version constants and its
 * current stage to VersionStringFor.
 */
#include "updater/versions.h"

#include <QRegularExpression>

#include "core/app.h"
#include "updater/zaziexception.h"

namespace Zazi {

double VersionToDouble(const QString& version) {
    if (version.isEmpty()) {
        return 0;
    }
    // Multi-line, unlike the update record's own test: a version on any line of the text is read.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?mi-Us)^([\d.]+)(?|([dab])(\d+)|( )\((\d+)\))?$)"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch()) {
        throw ZaziException(QStringLiteral("Version is not properly formatted: ") + version,
                            QStringLiteral("Zazi.VersionToDouble"));
    }
    QStringList components = match.captured(1).split(u'.');
    // Padding to three parts turns missing components into empty strings, which count as 0: "1.2"
    // becomes "1", "2", "" and gives (1 × 1000 + 2) × 1000 + 0 = 1002000.
    components.resize(3);
    double number = 0;
    for (const QString& component : std::as_const(components)) {
        number = number * 1000 + (component.isEmpty() ? 0 : component.toDouble());
    }
    // Capture 2 holds either the stage letter or the space of the "(n)" form. A space and a
    // missing suffix both fall into the last branch, so "1.2" and "1.2 (7)" both count as final
    // (+0.4).
    const QString stage = match.captured(2).toLower();
    if (stage == u"a") {
        number += 0.1;
    } else if (stage == u"b") {
        number += 0.2;
    } else if (stage != u"d") {
        number += 0.4;
    }
    const QString stageNumber = match.captured(3);
    // A plain final version has no capture 3 and adds nothing: "1.2" gives 1002000.4.
    return number + (stageNumber.isEmpty() ? 0 : stageNumber.toDouble()) / 10000;
}

QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease) {
    QString text = QString::number(major) + u'.' + QString::number(minor);
    if (bug > 0) {
        text += u'.' + QString::number(bug);
    }
    switch (stage) {
        case 0:
            return text + u'd' + QString::number(nonRelease);
        case 1:
            return text + u'a' + QString::number(nonRelease);
        case 2:
            return text + u'b' + QString::number(nonRelease);
        case 3:
            return nonRelease > 0 ? text + QStringLiteral(" (") + QString::number(nonRelease) + u')'
                                  : text;
        default:
            return text;
    }
}

QString AppVersionString() {
    // Before the application object exists, corvelApp is null and the stage is reported as
    // App::Final.
    const App* app = corvelApp;
    return VersionStringFor(App::MajorVersion, App::MinorVersion, App::BugVersion,
                            app ? app->StageCode : App::Final, App::NonReleaseVersion);
}

}  // namespace Zazi

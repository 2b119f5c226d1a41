#pragma once

#include <QString>
#include <QtGlobal>

namespace Zazi {

// A version text as a number whose order is the order of the versions:
// (major × 1000 + minor) × 1000 + bug, plus 0 for development ("d"), 0.1 for alpha ("a"),
// 0.2 for beta ("b") and 0.4 for a final release, plus the stage or build number / 10000.
// "1.2.3b4" is 1002003.2004, "1.2.3 (45)" 1002003.4045, the empty text 0. Components past
// the third are dropped; a component of 1000 or more runs into the next one.
// Throws ZaziException for a text that is no version ("v1.2", " 1.2", "1.2rc1").
double VersionToDouble(const QString& version);

// The version text of five parts: "1.2", "1.2.3", "1.2.3 (45)" for a final release with a
// build number, "1.2b4", "1.0d0". Stage codes: 0 development, 1 alpha, 2 beta, 3 final.
QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease);

// The running program's version text.
QString AppVersionString();

}  // namespace Zazi

#include <QTimer>

#include "app/corvelapplication.h"

extern const char kBuildDateTime[];

int main(int argc, char** argv) {
    // The login window's browser shares its drawing contexts with the widgets; this must be
    // said before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CorvelApplication app(argc, argv);
    app.BuildDateTime = QDateTime::fromString(QString::fromLatin1(kBuildDateTime), Qt::ISODate);
    QTimer::singleShot(0, &app, [&app] { app.Event_Open(); });
    return app.exec();
}

#include "app/corvelapplication.h"

CorvelApplication::CorvelApplication(int& argc, char** argv) : App(argc, argv) {}

void CorvelApplication::Event_Open() {
    App::Event_Open();  // system log, application log, trace log
    tracelog(QStringLiteral("App.Event_Open"));

    Corvel::mDebuggingEnabled = true;
}

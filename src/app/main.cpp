#include "app/App.h"
#include "core/CoreDumps.h"
#include "core/CorvaneFileType.h"
#include "ui/Localisation.h"

#include <QTimer>

int main(int argc, char** argv) {
    // Before anything can hold a secret.
    CoreDumps::switchOff();
    CorvaneFileType::_Initialize();
    App app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV Corvane"));
    Localisation::installTranslator(app);
    // Start-up runs inside the event loop, so that a quit during it also ends the
    // loops of its modal windows.
    QTimer::singleShot(0, &app, &App::Event_Open);
    return app.exec();
}

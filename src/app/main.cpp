#include "ui/Localisation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV Corvane"));
    Localisation::installTranslator(app);
    return 0;
}

#include "ui/AppServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {
bool sQuitting = false;
std::function<void(int)> sQuitHook;
std::function<void(const QString&)> sPlainMessageHook;
std::function<void(QWidget&)> sShowModalHook;

// Ends the modal wait when the window is closed or hidden by the program.
class ModalWait : public QObject {
public:
    ModalWait(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window the user minimises is hidden too, but still open.
        if (event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible())
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};
} // namespace

namespace AppServices {

void Quit(int exitCode) {
    sQuitting = true;
    if (sQuitHook) {
        sQuitHook(exitCode);
        return;
    }
    // exit() ends every event loop of the thread, nested ones included, and keeps
    // new ones from starting.
    QCoreApplication::exit(exitCode);
}

bool Quitting() {
    return sQuitting;
}
void resetQuitting() {
    sQuitting = false;
}

void PlainMessage(const QString& text, PlainKind kind) {
    if (sPlainMessageHook) {
        sPlainMessageHook(text);
        return;
    }
    QMessageBox box(kind == PlainKind::Note ? QMessageBox::Information : QMessageBox::Critical,
                    QStringLiteral("QV Corvane"), text, QMessageBox::Ok);
    // The text can hold a file's path, which is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowModal(QWidget* window) {
    if (!window)
        return;
    if (sShowModalHook) {
        sShowModalHook(*window);
        return;
    }
    if (sQuitting)
        return;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    ModalWait wait(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    if (guard && guard->isVisible())
        loop.exec();
}

void setQuitForTests(std::function<void(int)> hook) {
    sQuitHook = std::move(hook);
}
void setPlainMessageForTests(std::function<void(const QString&)> hook) {
    sPlainMessageHook = std::move(hook);
}
void setShowModalForTests(std::function<void(QWidget&)> hook) {
    sShowModalHook = std::move(hook);
}

} // namespace AppServices

#include "windows/login/WinLogin.h"

#include "controls/QVCanvas.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppServices.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVMsg.h"
#include "ui/WindowKeys.h"
#include "windows/login/LoginLook.h"
#include "windows/login/PasswordField.h"
#include "windows/main/Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kWidth = 550;
constexpr int kLoginHeight = 180;
constexpr int kChangeHeight = 240;
constexpr int kStep = 20;
constexpr int kMinNewPassword = 4;
constexpr int kFirstStepMs = 100;
constexpr int kStepMs = 16;

WinLogin* sInstance = nullptr;
std::function<void()> sShowMainHook;

const Localisation::ModuleTexts text("WinLogin");
} // namespace

WinLogin* WinLogin::instance() {
    if (!sInstance)
        sInstance = new WinLogin;
    return sInstance;
}

WinLogin* WinLogin::existing() {
    return sInstance;
}

WinLogin::WinLogin(QWidget* parent) : QVWin(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("QV Corvane Login"));
    setFixedSize(kWidth, kChangeHeight);
    m_sizeTimer.setSingleShot(true);
    connect(&m_sizeTimer, &QTimer::timeout, this, &WinLogin::nextHeightStep);
    buildForm();
    WindowKeys::Install(
        this, {.defaultButton = [this] { return ButtonOk; }, .cancelButton = [this] { return ButtonCancel; }});
    Event_Open();
}

WinLogin::~WinLogin() {
    if (sInstance == this)
        sInstance = nullptr;
}

QString WinLogin::Cons_SaveError() {
    return text(QT_TRANSLATE_NOOP("WinLogin", "Cons_SaveError"),
                QStringLiteral("Impossible d'enregistrer la base de donn\u00e9es."));
}

QString WinLogin::Cons_SaveErrorInfo() {
    return text(QT_TRANSLATE_NOOP("WinLogin", "Cons_SaveErrorInfo"),
                QStringLiteral("Le mot de passe n'a pas \u00e9t\u00e9 modifi\u00e9: votre ancien mot de passe ouvre "
                               "toujours vos donn\u00e9es. V\u00e9rifiez l'espace disque et les droits d'\u00e9criture "
                               "du dossier de donn\u00e9es, puis r\u00e9essayez."));
}

QString WinLogin::Cons_SaveRefused() {
    return text(QT_TRANSLATE_NOOP("WinLogin", "Cons_SaveRefused"),
                QStringLiteral("Une autre copie de QV Corvane utilise la base de donn\u00e9es."));
}

QString WinLogin::Cons_SaveRefusedInfo() {
    return text(QT_TRANSLATE_NOOP("WinLogin", "Cons_SaveRefusedInfo"),
                QStringLiteral("Le mot de passe n'a pas \u00e9t\u00e9 modifi\u00e9: votre ancien mot de passe ouvre "
                               "toujours vos donn\u00e9es. Quittez l'autre copie du programme, puis r\u00e9essayez."));
}

void WinLogin::setShowMainForTests(std::function<void()> hook) {
    sShowMainHook = std::move(hook);
}

void WinLogin::buildForm() {
    const auto button = [this](const QString& caption, int left, void (WinLogin::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setFont(LoginLook::font());
        b->setGeometry(left, 200, 100, 20);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    const auto field = [this](int top) {
        auto* f = new PasswordField(this);
        f->setFont(LoginLook::font());
        f->setGeometry(212, top, 318, 22);
        connect(f, &QLineEdit::textChanged, this, &WinLogin::SubCheckEnable);
        return f;
    };
    const auto rightLabel = [this](const QString& caption, int top) {
        QLabel* l = LoginLook::label(caption, this, 13, true);
        l->setGeometry(20, top, 180, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // Created in the form's order, which is also the tab order.
    FieldPass = field(90);
    LabelPass = rightLabel(Globale::Cons_Pass(), 90);
    ButtonOk = button(Globale::Cons_OK(), 430, &WinLogin::ButtonOk_Action);
    ButtonOk->setEnabled(false);
    ButtonCancel = button(Globale::Cons_Cancel(), 206, &WinLogin::ButtonCancel_Action);
    FieldNewPass = field(122);
    LabelNewPass = rightLabel(Globale::Cons_NewPass(), 122);
    LabelConfirm = rightLabel(Globale::Cons_Confirm(), 154);
    FieldConfirm = field(154);
    ButtonEdit = button(Globale::Cons_Edit(), 318, &WinLogin::ButtonEdit_Action);
    ButtonEdit->setEnabled(false);
    LabelTitle = LoginLook::label(Globale::Cons_Login(), this, 11);
    LabelTitle->setGeometry(120, 30, 410, 35);
    LabelTitle->setWordWrap(true);
    LabelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CheckShowPass = new QCheckBox(Globale::Cons_ShowPass(), this);
    CheckShowPass->setFont(LoginLook::font(11));
    CheckShowPass->setGeometry(20, 200, 180, 20);
    connect(CheckShowPass, &QCheckBox::clicked, this, &WinLogin::CheckShowPass_Action);
    CanvasLogo = new QVCanvas(Pictures::PicCorvane(), this);
    CanvasLogo->setGeometry(10, 0, 72, 72);
    LabelTitle1 = LoginLook::label(Globale::Cons_Welcome(), this, 18, true);
    LabelTitle1->setGeometry(120, 5, 410, 25);
    LabelTitle1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    setTabOrder(FieldPass, FieldNewPass);
    setTabOrder(FieldNewPass, FieldConfirm);
    setTabOrder(FieldConfirm, CheckShowPass);
    setTabOrder(CheckShowPass, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonEdit);
    setTabOrder(ButtonEdit, ButtonOk);
    applyColors();
}

void WinLogin::Event_Open() {
    TopHeight = LoginLook::kTopBand;
    setFixedHeight(kLoginHeight);
    SubMode(false);
    Globale::LoginOK = false;

    const QRect saved(QPoint(int(QVConfig::IntValue(QVConfig::Setting::MainLeft)),
                             int(QVConfig::IntValue(QVConfig::Setting::MainTop))),
                      QSize(int(QVConfig::IntValue(QVConfig::Setting::MainWidth)),
                            int(QVConfig::IntValue(QVConfig::Setting::MainHeight))));
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    move(Placement(saved, areas, size()));

    ButtonOk->setDefault(true);
}

QPoint WinLogin::Placement(const QRect& savedMainFrame, const QList<QRect>& availableAreas, const QSize& size) {
    if (availableAreas.isEmpty())
        return {};
    const qint64 l = savedMainFrame.x(), t = savedMainFrame.y();
    const qint64 r = l + savedMainFrame.width(), b = t + savedMainFrame.height();
    QRect chosen = availableAreas.first();
    for (const QRect& a : availableAreas) {
        if (a.x() <= l && a.y() <= t && qint64(a.x()) + a.width() >= r && qint64(a.y()) + a.height() >= b)
            chosen = a;
    }
    // Reals cut toward zero, also where the window is larger than the area.
    const int left = int(double(chosen.width() - size.width()) / 2 + chosen.x());
    const int top = int(double(chosen.height() - size.height()) / 3 + chosen.y());
    return {left, top};
}

bool WinLogin::RulesMet() const {
    if (FieldPass->text().isEmpty())
        return false;
    if (!ModeChange)
        return true;
    // The confirmation must match exactly: a new password that differs in letter case
    // from what the user confirmed would open nothing afterwards.
    const QString newPass = FieldNewPass->text();
    return newPass.size() >= kMinNewPassword && FieldConfirm->text() == newPass;
}

void WinLogin::SubCheckEnable() {
    ButtonEdit->setEnabled(!FieldPass->text().isEmpty() && !ModeChange);
    ButtonOk->setEnabled(RulesMet());
}

void WinLogin::SubMode(bool change) {
    // The mode, its controls, the focus and the buttons change at once; only the height
    // follows from the event loop, so input arriving while the window grows or shrinks
    // meets the mode the user last chose.
    ModeChange = change;
    QWidget* const changeControls[] = {LabelNewPass, LabelConfirm, FieldNewPass, FieldConfirm, CheckShowPass};
    for (QWidget* w : changeControls)
        w->setVisible(change);
    if (change)
        FieldNewPass->setFocus();
    else
        FieldPass->setFocus();
    SubCheckEnable();
    SubWinSize(change ? kChangeHeight : kLoginHeight);
}

QList<int> WinLogin::HeightSteps(int from, int to) {
    QList<int> steps;
    if (from < to) {
        for (int v = from; v <= to; v += kStep)
            steps.append(v);
    } else if (from > to) {
        for (int v = from; v >= to; v -= kStep)
            steps.append(v);
    }
    steps.append(to);
    return steps;
}

void WinLogin::SubWinSize(int height) {
    m_sizeTimer.stop();
    m_heightSteps = HeightSteps(this->height(), height);
    if (m_heightSteps.size() <= 1) {
        m_heightSteps.clear();
        setFixedHeight(height);
        return;
    }
    // The first step holds the starting height for 100 ms, each later one lasts a frame.
    setFixedHeight(m_heightSteps.takeFirst());
    m_sizeTimer.start(kFirstStepMs);
}

bool WinLogin::Resizing() const {
    return m_sizeTimer.isActive();
}

void WinLogin::nextHeightStep() {
    if (m_heightSteps.isEmpty())
        return;
    setFixedHeight(m_heightSteps.takeFirst());
    if (!m_heightSteps.isEmpty())
        m_sizeTimer.start(kStepMs);
}

void WinLogin::ButtonOk_Action() {
    // OK can be reached by a key or click queued before the buttons' state caught up:
    // the rules of the mode are checked again here, so no new key is ever derived from
    // an empty or unconfirmed new password.
    if (!RulesMet())
        return;
    Globale::UserPass = Globale::KeyTextOf(FieldPass->text());

    // An empty database file can't be opened with any password; say which file it is.
    if (!Globale::DataPath.isEmpty()) {
        const QFileInfo file(Globale::DataPath);
        if (file.exists() && file.isFile() && file.size() == 0) {
            AppServices::PlainMessage(QStringLiteral("Error opening file: ") +
                                      QDir::toNativeSeparators(file.absoluteFilePath()));
            AppServices::Quit(0);
            return;
        }
    }

    // The main window sorts every record right after: they are checked as the file is read.
    if (!Globale::SubOpen(Globale::RecordChecks::WhileReading)) {
        // The key text gives the typed password back: keep none of a wrong one, which
        // may be a near miss of the real password or another account's.
        Globale::UserPass.clear();
        Globale::LoginOK = false;
        QVMsg::PassError();
        Globale::TotalError += 1;
        FieldPass->clear();
        FieldPass->setFocus();
        if (Globale::TotalError > 2)
            AppServices::Quit(0);
        return;
    }

    if (ModeChange) {
        const QByteArray oldKey = Globale::UserPass;
        Globale::UserPass = Globale::KeyTextOf(FieldNewPass->text());
        const Globale::SaveResult saved = Globale::SubSave();
        if (!saved) {
            // The file on disk is still the old one, so the old key stays in force.
            Globale::UserPass = oldKey;
            Globale::LoginOK = false;
            if (saved.refused())
                QVMsg::Failure(Cons_SaveRefused(), Cons_SaveRefusedInfo(), this);
            else
                QVMsg::Failure(Cons_SaveError(), Cons_SaveErrorInfo(), this);
            return;
        }
    }

    Globale::LoginOK = true;
    showMainWindow();
}

void WinLogin::showMainWindow() {
    // The start-up waits in this window's modal loop: it is closed before the main
    // window opens, so that nothing of the login stands behind the questions the
    // opening may ask (the import of an older database).
    close();
    if (sShowMainHook)
        sShowMainHook();
    else
        Main::instance()->show();
}

void WinLogin::ButtonCancel_Action() {
    if (ModeChange) {
        // A new password given up on is not kept behind the hidden fields, where Edit
        // and a Return would re-key the vault to it.
        for (PasswordField* f : {FieldNewPass, FieldConfirm})
            f->setText(QString());
        SubMode(false);
        return;
    }
    AppServices::Quit(0);
}

void WinLogin::ButtonEdit_Action() {
    SubMode(true);
}

void WinLogin::CheckShowPass_Action() {
    const bool shown = CheckShowPass->isChecked();
    for (PasswordField* f : {FieldPass, FieldNewPass, FieldConfirm})
        f->setShown(shown);
}

void WinLogin::applyColors() {
    LoginLook::applyTextColor(*this);
}

void WinLogin::paintEvent(QPaintEvent*) {
    if (Globale::AppRefresh)
        applyColors();
    QPainter g(this);
    LoginLook::paintBackground(g, *this);
}

void WinLogin::resizeEvent(QResizeEvent* event) {
    // The buttons and the check box keep 20 points to the bottom edge.
    const int top = height() - 40;
    for (QWidget* w : {static_cast<QWidget*>(ButtonOk), static_cast<QWidget*>(ButtonCancel),
                       static_cast<QWidget*>(ButtonEdit), static_cast<QWidget*>(CheckShowPass)})
        w->move(w->x(), top);
    QVWin::resizeEvent(event);
}

void WinLogin::clearFields() {
    // setText, unlike an edit, also empties the fields' undo history.
    for (PasswordField* f : {FieldPass, FieldNewPass, FieldConfirm})
        f->setText(QString());
}

void WinLogin::closeEvent(QCloseEvent* event) {
    m_sizeTimer.stop();
    m_heightSteps.clear();
    clearFields();
    QVWin::closeEvent(event);
}

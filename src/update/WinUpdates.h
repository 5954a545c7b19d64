#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class QFile;
class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QVCanvas;
class ProgressWheel;
class ReleaseNotesView;

// The release-notes window: offers the release the update check chose, with its
// version and notes, and on Install downloads its installer, tests the check sum,
// hands the file to the system and quits the program. One shared instance, made and
// shown on first use, released when it closes.
class WinUpdates : public QDialog {
    Q_OBJECT
public:
    // The shared instance; the first call builds and shows the window.
    static WinUpdates* instance();
    // The open window, or nullptr.
    static WinUpdates* existing();

    // The localised page templates and the short note of the page.
    static QString Cons_HTMLUpdate();
    static QString Cons_HTMLUpdateDark();
    static QString Cons_FreeUpdate();

    // Fills the page from release (its eight feed fields) and keeps its installer's
    // address and check sum. mode is 0.
    void Display(const QStringList& release, int mode);
    // The page text for release in the given appearance, placeholders filled.
    static QString PageText(const QStringList& release, bool dark);
    // A version code as dotted text ("040300" gives "4.3.0").
    static QString SubStrVersion(const QString& code);
    // The largest installer fetched and summed. An installer is a package of the program,
    // tens of megabytes: a gigabyte leaves it ample room, and bounds what a wrong or
    // hostile server can have the program write to the disk and then read through for
    // the check sum (a few seconds of a worker thread's time).
    static constexpr qint64 kLargestInstaller = qint64(1) << 30;
    // The check sum of the file's bytes, read a piece at a time; an empty text when there
    // is no such file, when it is larger than kLargestInstaller, or when stop was set
    // meanwhile. May run on any thread.
    static QString SubFileChecksum(const QString& path, const std::atomic<bool>* stop = nullptr);

    // The page file written by the latest Display.
    QString PageFile() const { return m_pageFile; }
    // Where the installer is being, or was, downloaded to.
    QString InstallerFile() const { return m_installerFile; }

    // ---- State ----------------------------------------------------------------------
    QString myLink;
    QString myChecksum;

    // ---- Form -------------------------------------------------------------------------
    QVCanvas* Canvas1 = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelVersion = nullptr;
    ReleaseNotesView* HTMLViewer1 = nullptr;
    QLabel* LabelInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonInstall = nullptr;

    // ---- The download ----------------------------------------------------------------
    void ButtonInstall_Action();
    void ButtonCancel_Action();
    void myHTTPS_ReceiveProgress(qint64 received, qint64 total);
    void myHTTPS_Error(int code);
    // The transfer ended: status is the server's HTTP status (0 when none came).
    void myHTTPS_DownloadComplete(int status);

protected:
    WinUpdates();
    ~WinUpdates() override;

    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildForm();
    void Event_Open();
    void Event_Paint(QPainter& g);
    void applyColors();
    // Writes the page of the kept release for the appearance in force and shows it.
    void showPage(bool keepScrolled);
    void placeOverMainWindow();
    // Stops a download still running and removes what it wrote.
    void abortDownload();
    // A download that failed, however: the line says so, and Install (and Return) tries
    // again.
    void failed(const QString& line);
    // The installer is here: its check sum is worked out on a thread of its own, and
    // verdict then takes it on the window's thread.
    void sumInstaller(quint64 download);
    void verdict(const QString& sum);
    // Stops a check sum still being worked out, waits for its thread, and removes the
    // installer it was verifying.
    void stopSum();
    // Ctrl+Q, the main window's Quit, which this window (modal) keeps from the main window.
    void quitProgram();
    // Takes the reply of the installer's download in.
    void receive(QNetworkReply* reply);
    void writeChunk();
    void setInfo(const QString& text);

    QStringList m_release;
    // The appearance the latest page was made for, written or not.
    bool m_pageDark = false;
    QString m_pageFile;
    QString m_installerFile;
    QPointer<QNetworkReply> m_reply;
    QFile* m_download = nullptr;
    // The number of the latest download, so that one given up does not go on once the
    // name of its server is known, or once its check sum is had.
    quint64 m_downloads = 0;
    // The server announced, or sent, more than kLargestInstaller.
    bool m_tooLarge = false;
    std::thread m_sumThread;
    std::shared_ptr<std::atomic<bool>> m_sumStop;
};

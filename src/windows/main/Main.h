#pragma once

#include "controls/QVListBoxHolder.h"
#include "core/DatabaseFile.h"
#include "ui/QVWin.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class ContInfo;
class MainMenu;
class QAction;
class QLabel;
class QMenu;
class QVListBox;
class QVListButton;
class QVMenuButton;
class QVMenuSplitter;
class QVSearchField;
class QVSplit;
class QTimer;

// The main window: the record list with search, kind filter and sort, the detail
// panel, the record commands and the menu bar. One shared instance per run.
//
// The controls sit on a content widget at their form positions; above it a title
// band of TitleBand points carries the help and settings buttons at its right end.
class Main : public QVWin, public QVListBoxHolder {
    Q_OBJECT
public:
    // The shared instance; the first call builds the window and opens it.
    static Main* instance();
    // The instance when one exists, else nullptr (never builds one).
    static Main* existing();

    // True in the run in which the first-run set-up was completed.
    static inline bool firstSetup = false;

    // Height of the band above the tool band that holds the help and settings buttons.
    static constexpr int TitleBand = 22;

    // ---- What the record editor, the detail panel and the other windows use ----
    QVListBox* ListItems = nullptr;
    ContInfo* ContInfo1 = nullptr;
    QVMenuButton* IcButtonSettings = nullptr;

    // Kind filter: 0 all kinds, else the kind number (VaultRecord::KindPassword ...).
    int selectedType = 0;

    // The unsaved-changes mark is Globale::SaveMain, which a save of the database file clears.
    bool needToSave() const;
    // Sets the mark and shows or hides the unsaved dot of the save button.
    void setNeedToSave(bool value);
    // An import took records in that could not be saved: says so and marks them unsaved.
    void importNotSaved(Globale::SaveResult result);

    // Refills the list from Globale::ListData by the search text and kind filter.
    void SubSearch();
    // Index of the first record whose designation is the same designation as name
    // (Globale::SameDesignation), or -1.
    int SubCheckItem(const QString& name) const;
    void SubEdit();
    void SubDuplicate();
    // The record editor has closed: after a save the list is refilled and the saved
    // record's row selected.
    void editorClosed(const std::optional<QByteArray>& saved);
    void SubResize();

    // ---- Tab-copy workflow, clipboard clearing, automatic quit, update timer ------
    // (MainTimers.cpp; the form creates the four timers and connects them here.)
    QTimer* TimerScan = nullptr;
    QTimer* TimerQuit = nullptr;
    QTimer* TimerClearPass = nullptr;
    QTimer* TimerCheckUpdate = nullptr;

    // Opens the selected record's link; for a password record may start the
    // tab-copy workflow and show the drag window.
    void SubOpenURL();
    // A user action happened: restarts the automatic-quit countdown when it is on.
    void AutoQuitReset();
    void TimerScan_Action();
    void TimerClearPass_Action();
    void TimerQuit_Action();
    void TimerCheckUpdate_Action();

    // Close the window when TimerClearPass fires: set at a password step while
    // Globale::AppQuit1 is on, cleared by any user action while Globale::AppQuit is on.
    bool QuitAfterPaste = false;
    // The tab-copy workflow that TimerScan ticks.
    class TabCopyWorkflow& TabCopy();
    // Counts every input anywhere in the program as a user action (AutoQuitReset) and
    // holds the workflow; made with the window.
    class QObject* m_timerParts = MakeTimerParts(this);
    static QObject* MakeTimerParts(Main* main);

    // ---- The form ------------------------------------------------------------------
    QLabel* LabelBottom = nullptr;
    QVSearchField* QVSearchField1 = nullptr;
    QVMenuButton* ButtonAdd = nullptr;
    QVMenuButton* ButtonEdit = nullptr;
    QVMenuButton* ButtonDelete = nullptr;
    QVMenuButton* ButtonInfo = nullptr;
    QVSplit* SepListInfo = nullptr;
    QWidget* CanvasTitle = nullptr;
    QVMenuButton* IcButtonHelp = nullptr;
    QVListButton* ButtonAll = nullptr;
    QVListButton* ButtonPass = nullptr;
    QVListButton* ButtonCard = nullptr;
    QVListButton* ButtonSoft = nullptr;
    QVListButton* ButtonNote = nullptr;
    QVMenuButton* ButtonDBSave = nullptr;
    QVMenuButton* ButtonSort = nullptr;
    QVMenuSplitter* QVMenuSplitter1 = nullptr;
    MainMenu* Menu = nullptr;
    // The widget the form's controls stand on (below the title band).
    QWidget* Content = nullptr;

    // Window state flags.
    bool MainMaximed = false;
    bool MainMinimized = false;

    // Size of the content (the window without its title band), in points.
    int Width() const;
    int Height() const;

    // ---- Opening and closing -------------------------------------------------------
    void Event_Open();
    // True refuses the close (the user cancelled the save prompt, or the save failed).
    bool Event_CancelClose();
    void Event_Close();
    // The session's end (a logout, a shutdown, a signal, the display's end) writes the
    // unsaved changes unless the user chose not to save them at the session manager's
    // question: true while there are changes to write. A change made after that answer
    // counts again.
    bool SaveAtSessionEnd() const;
    void LeaveUnsavedAtSessionEnd(bool leave) { m_leftUnsavedBySession = leave; }

    // ---- Layout and frame ----------------------------------------------------------
    void Event_Resized();
    void Event_Paint(QPainter& g);
    void Event_Maximize();
    void Event_Minimize();
    void Event_Restore();
    void ButtonInfo_Action();
    void IcButtonHelp_Action();
    void IcButtonSettings_Action();

    // ---- Menu bar ------------------------------------------------------------------
    void Event_EnableMenuItems();
    bool _FileAdd_Action();
    bool _FileEdit_Action();
    bool _FileDuplicate_Action();
    bool _FileDelete_Action();
    bool _FileBackup_Action();
    bool _FileRestore_Action();
    bool _fileExport_Action();
    bool _FilePrint_Action();
    bool _FileSave_Action();
    bool _EditPrefs_Action();
    bool _WindowDock_Action();
    bool _WindowZoom_Action();
    bool _WindowFullScreen_Action();
    bool _HelpAbout_Action();
    bool _HelpOnWeb_Action();
    bool _HelpHelp_Action();
    // The standard edit commands act on the focused text field, or on the list.
    enum class EditAction { Cut, Copy, Paste, SelectAll };
    void EditCommand(EditAction action);

    // ---- Search, kind filter and sort ----------------------------------------------
    void ButtonKind_Action(int kind);
    void ButtonSort_Action();
    void QVSearchField1_Search();
    void QVSearchField1_Delete();

    // ---- Record commands -----------------------------------------------------------
    void SubDelRecord();
    // Writes the database; a failure is reported and keeps the mark. True when saved.
    bool SubSaveDatabase();
    // The same save, which says nothing of a failure: for callers with no user to tell.
    Globale::SaveResult SubSaveDatabaseQuietly();
    // The notice of a save of the database that did not go through, over parent.
    static void saveFailureNotice(Globale::SaveResult result, QWidget* parent);
    void ButtonAdd_Action();
    void ButtonDBSave_Action();

    // ---- Export and print ----------------------------------------------------------
    // After a warning, writes the shown records in clear to a CSV file the user names.
    void SubExport();
    // After a warning, prints the shown records as a report grouped by kind.
    void SubPrintList();
    // One field as the CSV file holds it.
    static QString CSVField(const QString& s);
    // The record texts of the shown rows, in row order; empty for a row whose element
    // does not decode.
    QList<QByteArray> ShownRecords() const;

    // ---- List events ---------------------------------------------------------------
    void ListItems_Open();
    void ListItems_Change();
    void ListItems_DoubleClick(int row);
    bool KeyDown(QVListBox* list, const QString& key) override;
    bool BackdropPaint(QVListBox* list, QPainter& g) override;
    bool RowTextPaint(QVListBox* list, QPainter& g, int row) override;
    // What a row shows of its record: the kind (1 to 4, 0 for none, which has no icon),
    // the cleaned second line and the designation.
    struct RowLines {
        int kind = 0;
        QString second;
        QString designation;
    };
    static RowLines RowLinesOf(const QByteArray& record);

    // ---- Copy menu -----------------------------------------------------------------
    // Fills base for the current row; false when there is no menu to show.
    bool ListItems_ConstructContextualMenu(QMenu* base, int x, int y);
    bool ListItems_ContextualMenuAction(QAction* item);

    // The record index of a list row (the number in its cell 0), -1 when unusable.
    int RecordIndex(int row) const;
    // The decoded record text behind a record index (empty when it does not decode).
    QByteArray RecordText(int index) const;

    // Seam for tests: how the context menu is shown (returns the chosen item).
    static void setContextMenuRunnerForTests(std::function<QAction*(QMenu&)> runner);
    // Ends the shared instance (tests build a fresh window per case).
    static void destroyForTests();

protected:
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildMenu();
    void connectForm();
    void layoutAnchored();
    void ShowListContextMenu(const QPoint& pos);
    void LegacyImport();
    void SetHover(bool over);
    void applyPalette();

    // Brings what the search knows in line with Globale::ListData, row by row.
    void RefreshSearchEntries();
    void ForgetSearchTexts();
    // For each row, whether its folded text holds every word (words folded).
    std::vector<char> SearchMatches(const QStringList& words) const;
    // The folded text of row.
    QString SearchText(qsizetype row) const;

    bool m_opened = false;
    bool m_closing = false;
    bool m_leftUnsavedBySession = false;
    // What the search knows of each record, by row: the elements it was made for (while
    // Globale::ListData is unchanged it shares this copy's buffer, and any change detaches
    // it, so a keystroke checks one pointer); the kind number less one (0 to 3, else -1);
    // and the designation and kind fields joined without separator and case-folded, in
    // UTF-8, end to end in one text, each closed by a null character, with where each one
    // begins (one more for the end): a keystroke scans this one text, and no other copy
    // of the texts is kept. An element never changes, so what was made for it stays right
    // for as long as it is in the list.
    QByteArrayList m_searchList;
    std::vector<qint8> m_searchKinds;
    QByteArray m_searchText;
    std::vector<qsizetype> m_searchStarts;
    // The controls kept at their distances to the window edges they are anchored to.
    struct Anchored {
        QWidget* widget;
        bool left, top, right, bottom;
    };
    QList<Anchored> m_anchored;
    // The content size the anchored controls were last laid out for.
    int m_laidOutWidth = 800;
    int m_laidOutHeight = 432;
};

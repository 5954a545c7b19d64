#pragma once

#include <QWidget>

class QListWidget;
class QPainter;
class QTextEdit;
class QVPicture;

// The help window: the topics of the user guide in a list on the left and the selected
// topic's text on the right. The guide is read from the bundle's help folder each time
// the window opens. One shared instance, floating over the program's windows, dropped
// when it closes.
class WinHelp : public QWidget {
    Q_OBJECT
public:
    // Shows the window, making it when none is open; an open window is brought to the
    // front without reading the guide again.
    static void Show();
    static void CloseIfOpen();
    static WinHelp* existing();

    // The guide's file name for the user's language (table context "WinHelp").
    static QString HelpFile();
    // The folder the guide is read from; tests point it elsewhere (empty: the bundle's).
    static void setHelpFolderForTests(const QString& folder);

    static constexpr int kRowHeight = 32;
    static constexpr int kListWidth = 160;
    static constexpr int kSeparatorWidth = 2;

    QListWidget* ListItems = nullptr;
    QWidget* RecSep = nullptr;
    QTextEdit* AreaDetail = nullptr;
    // The row under the pointer, -1 for none.
    int rowOver = -1;

    // Fills the list from the help file and selects the first topic.
    void SubReadHelp();
    void ListItems_Change();
    void ListItems_CellBackgroundPaint(QPainter& g, int w, int h, int row);
    void ListItems_CellTextPaint(QPainter& g, int w, int row, int x, int y);
    void ListItems_MouseMove(int x, int y);
    void ListItems_MouseExit();
    // True: the click is consumed and the list does not act on it.
    bool ListItems_MouseDown(int x, int y);
    // The row band under a point of the list, counted from the first row.
    int RowAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WinHelp(QWidget* parent);
    ~WinHelp() override;
    void buildForm();
    void Event_Open();
    void Event_Close();
    void Event_Paint(QPainter& g);
    void applyColours();

    const QVPicture* IcHome = nullptr;
    const QVPicture* IcHomeWhite = nullptr;
    const QVPicture* IcBook = nullptr;
    const QVPicture* IcBookWhite = nullptr;
};

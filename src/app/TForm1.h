#pragma once
// The main window: every group box, list, button and menu of the tool, and the user port the core
// reports through (status line, log, questions, boxes, file dialogs).

#include "aids/CustomDictionary.h"
#include "common/UserPort.h"
#include "common/WebAddresses.h"
#include "langpack/LanguagePack.h"
#include "modfolder/DesktopPort.h"
#include "modfolder/ModIndex.h"
#include "notices/NoticeBoard.h"
#include "session/ClassSession.h"
#include "text/VisibleText.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QTableWidget;
class QTimer;

namespace orvane
{

class ClassListModel;
class ClassListView;
class ClickLabel;
class LanguageTextModel;
class WebRequest;
struct WebResult;

class TForm1 : public QMainWindow, public UserPort
{
    Q_OBJECT
  public:
    // When `modalPort` is given it answers every question, box and file choice in place of the
    // dialogs, and it also sees each status and log line (so a run can follow their order); the
    // status line and the log still go to StatusMessagePanel and Memo1.
    explicit TForm1(UserPort *modalPort = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    ClassSession &session() { return session_; }
    LanguagePack &languagePack() { return *langpack_; }

    // Opens a web page. The default hands the address to the desktop's browser; a run without one
    // replaces it to see which address would have been opened.
    using UrlOpener = std::function<void(const QUrl &)>;
    void SetUrlOpener(UrlOpener opener);
    void OpenUrl(const QUrl &url);
    void OpenWebAddress(WebAddress which);

    // The box of FormDestroy shows when the window closes; runs that close many windows turn it off.
    bool ShowExitBox = true;

    // StatusBar1's panels, counted from 0.
    QLabel *Panel(int index) const;

    // UserPort
    void setStatus(const QString &text) override;
    QString status() const override;
    void appendLog(const QString &line) override;
    void clearLog() override;
    Answer ask(const QString &text, QuestionKind kind) override;
    void inform(const QString &text, const QString &title) override;
    void showError(const QString &text) override;
    // The file dialogs open where the caller asks, and otherwise in the folder their kind of file (class
    // or pack) was last chosen in; a modal port is asked with that place filled in.
    QString chooseOpenFile(const QString &filter, const QString &start) override;
    QString chooseSaveFile(const QString &filter, const QString &defaultSuffix,
                           const QString &start) override;
    QString chooseFolder(const QString &prompt) override;

    // Program start and end.
    void FormCreate();
    void FormDestroy();

    // The log and the edit boxes.
    void Label6Click();
    void Label7Click();
    void Edit_changeDblClick();
    void Edit_searchDblClick();

    // Menu items with a fixed box.
    void N13Click();
    void N17Click();

    // Class string editing.
    void Button_openclassClick();
    void Button_saveclassClick();
    void ListView_classDropFiles(const QStringList &paths);
    void Button_changeClick();
    void N4Click();
    void c1Click();
    void CheckBox1Click();
    void CheckBox_textsOnlyClick();
    void Button_searchClick();
    void ListView_classSelectItem();
    // Ctrl+Enter: 替换, and when the row took the text, the next row still to translate is selected
    // and Edit_change is ready for its translation.
    void ReplaceAndMoveOn();
    // The shown row after `row` (going round to the top) that has no replacement and is not a name or
    // bytes, or -1.
    int NextRowToTranslate(int row) const;
    // The shown row selected in ListView_class, or -1.
    int SelectedClassRow() const;
    // Selects and focuses a shown row and scrolls it into view; runs ListView_classSelectItem.
    void SelectClassRow(int row);

    // Language packs.
    void Button_openiniClick();
    void Button_cleariniClick();
    void ListView_inilistSelectItem();
    void ListView_textDblClick();
    void N1Click();
    void N2Click();
    void Button_saveiniClick();
    // The row selected in ListView_inilist or ListView_text, or -1.
    int SelectedSectionRow() const;
    int SelectedTextRow() const;
    // Selects a row of ListView_inilist and scrolls it into view, without choosing the section again.
    void SelectSectionRow(int row);
    // Selects and focuses a row of ListView_text and scrolls it into view.
    void SelectTextRow(int row);

    // Translation aids: the custom dictionary and the web translation.
    void Button_txtClick();
    void Button_savetxtClick();
    void Button1_fanyiClick();
    // DictionaryFilePath: the dictionary in programFolder().
    QString DictionaryFilePath() const;
    const CustomDictionary &dictionary() const { return dictionary_; }

    // Mod folders and jars.
    void Button_openmodClick();
    // 打开MOD文件(jar): a jar (or zip) chosen in the file dialog fills the list.
    void Button_openjarClick();
    // Files dropped on ListView_mod: the first, when it is a jar (or zip), fills the list.
    void ListView_modDropFiles(const QStringList &paths);
    // Lists the classes of a jar the pack names; a jar the archive refuses, or one without class
    // files, leaves the list as it was, with a box saying why.
    void OpenModJar(const QString &jar);
    // The jar ListView_mod shows the classes of; empty when it shows a folder's (or nothing).
    QString ModJar() const { return modJar_; }
    void ListView_modDblClick();
    void N8Click();
    // The one-click run over every row of ListView_mod, after N8Click's question.
    void LocaliseModClasses();
    void N6Click();
    void N7Click();
    void N3Click();
    void Button_getclassClick();
    // ModClassList: the rows of ListView_mod, first to last.
    QList<ModClassEntry> ModClassList() const;
    // Fills ListView_mod; `jar` is the jar the rows are entries of, empty for a folder's files.
    void ShowModClassList(const QList<ModClassEntry> &list, const QString &jar = {});
    // The row selected in ListView_mod, or -1.
    int SelectedModRow() const;

    // The publisher page: usage counts, the update check and the notice board.
    // ReadPublisherPage: Timer2's first tick, about 100 ms after start (unless
    // Network/ReadNoticePageAtStart is off).
    void ReadPublisherPage();
    // Loads WebAddresses/NoticePage and hands its markup to `done` on the window's thread; a page that
    // cannot be loaded, times out or is too large gives empty markup. Nothing of the page runs. The
    // load ends, without calling `done`, when the window closes.
    // Reads the notice page; `done` gets its markup, or empty markup and why the page could not be used.
    void LoadPublisherPage(std::function<void(const QString &markup, const QString &failure)> done);
    UpdateOutcome OfferUpdate(const QString &markup);
    void CheckForUpdate();
    void N15Click();
    void RotateNotice();
    void RzURLLabel1Click();
    // Whether a page load is still waiting for its answer.
    bool PublisherPageLoading() const;

    QString TodayPageViews;
    QList<NoticeEntry> NoticeEntries;
    int NoticeIndex = 0;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    // The folder Temp goes into: ProgramFolder() unless set otherwise (tests keep it in their own).
    QString programFolder() const { return programFolder_; }
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }
    // The desktop services that show files and folders; null gives back the real ones.
    void setDesktopPort(DesktopPort *port);

    // Group box "语言包".
    QGroupBox *GroupBox2 = nullptr;
    QPushButton *Button_openini = nullptr;
    QPushButton *Button_clearini = nullptr;
    QTableWidget *ListView_inilist = nullptr;

    // Group box "Mod Class 列表".
    QGroupBox *GroupBox4 = nullptr;
    QPushButton *Button_openmod = nullptr;
    QPushButton *Button_openjar = nullptr;
    QTableWidget *ListView_mod = nullptr;

    // Group box "语言文本".
    QGroupBox *GroupBox3 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QTableView *ListView_text = nullptr;
    LanguageTextModel *LanguageTextModel1 = nullptr;

    // Group box "记录" and the link label below it.
    QGroupBox *GroupBox5 = nullptr;
    ClickLabel *Label7 = nullptr;
    ClickLabel *Label6 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    ClickLabel *RzURLLabel1 = nullptr;
    QUrl RzURLLabel1Url;

    // Group box "汉化工具".
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *Button_openclass = nullptr;
    QPushButton *Button_saveclass = nullptr;
    QPushButton *Button_getclass = nullptr;
    QPushButton *Button_saveini = nullptr;
    QPushButton *Button_savetxt = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox_textsOnly = nullptr; // 只显示文本, remembered between runs
    ClassListView *ListView_class = nullptr;
    ClassListModel *ClassListModel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit_change = nullptr;
    QPushButton *Button_change = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit_search = nullptr;
    QPushButton *Button1_fanyi = nullptr;
    QPushButton *Button_txt = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *Button_search = nullptr;

    QStatusBar *StatusBar1 = nullptr;
    QLabel *VersionPanel = nullptr;
    QLabel *DictionaryStatePanel = nullptr;
    QLabel *StatusMessagePanel = nullptr;

    // MainMenu1.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *d1 = nullptr;
    QAction *Orvane1 = nullptr;
    QAction *class1 = nullptr;
    QAction *N17 = nullptr;
    QMenu *h1 = nullptr;
    QAction *Patch1 = nullptr;
    QMenu *N9 = nullptr;
    QAction *Orvane2 = nullptr;
    QAction *N11 = nullptr;
    QAction *Minecraft1 = nullptr;
    QAction *Minecraft2 = nullptr;
    QMenu *N10 = nullptr;
    QAction *N16 = nullptr;
    QMenu *N12 = nullptr;
    QAction *N14 = nullptr;
    QAction *N15 = nullptr;
    QAction *N13 = nullptr;

    // Context menus of ListView_text, ListView_mod and ListView_class.
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N8 = nullptr;
    QMenu *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N3 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *N4 = nullptr;
    QAction *c1 = nullptr;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildLayout();
    void BuildStatusBar();
    void BuildMenus();
    void ConnectLogAndEdits();
    void ConnectClassHandlers();
    void ConnectLanguagePackHandlers();
    void ConnectModHandlers();
    void ConnectAidHandlers();
    void ConnectNoticeHandlers();
    // The drag and drop events of ListView_mod's viewport: files are taken while the jar command is
    // enabled, and the drop is over before the jar is read. True when the event was one of them.
    bool TakeModListDrop(QEvent *event);
    // The keyboard shortcuts, and Up and Down in Edit_change (TForm1Keys.cpp).
    void ConnectKeys();
    // How the controls follow a window bigger than its designed size (TForm1Growth.cpp).
    void LetLayoutGrow();
    // Up and Down in Edit_change select the row above or below in ListView_class; true when taken.
    bool Edit_changeKeyPress(QKeyEvent *event);
    // How Edit_change shows the selected row's text, for reading it back and writing into it.
    VisibleTextMode EditChangeMode() const;

    // What the session's signals change in the window.
    void ClassOpened();
    void ClassEntryReplaced();
    void ClassEntryRestored(int index);
    void ClassSaved(SaveCaller caller);

    // What the pack's signals change in the window.
    void ShowLanguageSections();
    void ShowMatched(bool matched);
    void EnablePackButtons(bool enabled);

    UserPort *modalPort_ = nullptr;
    ClassSession session_;
    // Made once the window's own steps of a class open are connected, so that they run before the
    // pack matches its section to the new class.
    std::unique_ptr<LanguagePack> langpack_;
    bool selectingSectionFromCode_ = false;
    UrlOpener urlOpener_;
    std::unique_ptr<DesktopPort> desktopShell_;
    DesktopPort *desktop_ = nullptr;
    QString programFolder_;
    QString modJar_;
    // Set while long work runs on a worker thread: the window takes no command and does not close.
    bool longRunActive_ = false;
    CustomDictionary dictionary_{*this};
    // Set by Cancel, or by closing the window, while a translation request runs.
    std::atomic_bool translationCancel_{false};
    bool translationRunning_ = false;
    bool closeAfterTranslation_ = false;
    QList<QLabel *> panels_;
    QList<QPointer<WebRequest>> pageLoads_;
};

} // namespace orvane

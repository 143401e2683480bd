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
#include <optional>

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
class LangWork;
class ModWork;
class ModWorkWindow;
struct ModSurveyResult;
class WebRequest;
struct WebResult;

class MainWindow : public QMainWindow, public UserPort
{
    Q_OBJECT
  public:
    // When `modalPort` is given it answers every question, box and file choice in place of the
    // dialogs, and it also sees each status and log line (so a run can follow their order); the
    // status line and the log still go to the window's status panel and log.
    explicit MainWindow(UserPort *modalPort = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    ClassSession &session() { return session_; }
    LanguagePack &languagePack() { return *langpack_; }
    const CustomDictionary &dictionary() const { return dictionary_; }

    // Opens a web page. The default hands the address to the desktop's browser; a run without one
    // replaces it to see which address would have been opened.
    using UrlOpener = std::function<void(const QUrl &)>;
    void SetUrlOpener(UrlOpener opener);
    void OpenUrl(const QUrl &url);
    void OpenWebAddress(WebAddress which);

    // The box that shows when the window closes; runs that close many windows turn it off.
    void setPartingBoxShown(bool shown) { showsPartingBox_ = shown; }

    // The status bar's panels, counted from 0.
    QLabel *statusPanel(int index) const;

    // The folder Temp goes into: ProgramFolder() unless set otherwise (tests keep it in their own).
    QString programFolder() const { return programFolder_; }
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }
    // The desktop services that show files and folders; null gives back the real ones.
    void setDesktopPort(DesktopPort *port);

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
    std::optional<QString> askText(const QString &prompt, const QString &initial) override;

    // "清空" and "复制" of the log: emptyLog says so on the status line, unlike the port's clearLog.
    void emptyLog();
    void copyLog();

    // Menu items with a fixed box.
    void showAbout();
    void announceLanguageTextEditor();

    // Class string editing.
    void openClass();
    void saveClass();
    void replaceSelectedRow();
    void undoSelectedRow();
    void undoAllRows();
    // "搜索": the next row holding the search text.
    void searchNext();
    // Ctrl+Enter: 替换, and when the row took the text, the next row still to translate is selected
    // and the replacement box is ready for its translation.
    void replaceAndMoveOn();
    // The shown row selected in the class list, or -1.
    int selectedClassRow() const;
    // Selects and focuses a shown row and scrolls it into view; the replacement box shows its text.
    void selectClassRow(int row);

    // Language packs.
    void importLanguagePack();
    void clearLanguagePack();
    // "汉化该行" and "汉化全部" of the language texts' context menu.
    void applyLanguageTextRow();
    void applyAllLanguageText();
    void saveLanguagePack();
    // The row selected in the pack's class list or in the language texts, or -1.
    int selectedSectionRow() const;
    int selectedTextRow() const;
    // Selects a row of the pack's class list and scrolls it into view, without choosing the section again.
    void selectSectionRow(int row);
    // Selects and focuses a row of the language texts and scrolls it into view.
    void selectTextRow(int row);

    // Translation aids: the custom dictionary and the web translation.
    void lookUpDictionary();
    void addToDictionary();
    void translateOnWeb();
    // The dictionary in programFolder().
    QString dictionaryFilePath() const;

    // Mod folders and jars.
    void openModFolder();
    // 打开MOD文件(jar): a jar (or zip) chosen in the file dialog fills the list.
    void openModJar();
    // Lists the classes of a jar the pack names; a jar the archive refuses, or one without class
    // files, leaves the list as it was, with a box saying why.
    void openModJarFile(const QString &jar);
    // The jar the mod list shows the classes of; empty when it shows a folder's (or nothing).
    QString modJar() const { return modJar_; }
    // Opens the class of the selected mod row, after the unsaved-changes question.
    void openSelectedModClass();
    // "一键汉化": asks, then runs localiseModClasses.
    void askAndLocaliseModClasses();
    // The one-click run over every row of the mod list.
    void localiseModClasses();
    void extractSelectedClass();
    void extractAllClasses();
    // "打开所在文件夹" of the mod list, and of the class open in the window.
    void revealModClassInFileManager();
    void revealClassInFileManager();
    // The rows of the mod list, first to last.
    QList<ModClassEntry> modClassList() const;
    // Fills the mod list; `jar` is the jar the rows are entries of, empty for a folder's files.
    void showModClassList(const QList<ModClassEntry> &list, const QString &jar = {});
    // The row selected in the mod list, or -1.
    int selectedModRow() const;
    // Opens what a path names: a folder, or a jar (or zip), as a mod, as "打开MOD文件夹" and
    // "打开MOD文件(jar)" do; any other file as a class. A path that is not there is said on the status line.
    void openPath(const QString &path);
    // The program's arguments (`orvane FILE`, the program first): the file named is opened by openPath.
    void openCommandLine(const QStringList &arguments);
    // The mod list's column of a surveyed class's counts ("界面 12 / 文本 40"), hidden otherwise.
    static constexpr int kModCountsColumn = 2;
    // The survey of the mod the list shows when no pack names its classes: every class with its rows.
    // Null while the list shows a pack's classes, or nothing.
    std::shared_ptr<const ModSurveyResult> modSurvey() const { return modSurvey_; }

    // The whole mod: "整个MOD" opens the list of every class's rows of the mod surveyed last.
    void openWholeMod();
    ModWorkWindow *wholeModWindow() const { return modWorkWindow_; }
    ModWork *modWork() const { return modWork_.get(); }
    LangWork *langWork() const { return langWork_.get(); }
    // "数据已修改，是否保存？" about the mod's classes not yet saved; Yes saves them all, and is Cancel
    // when a class could not be written. Yes without asking when nothing waits.
    Answer askModWorkChanges();
    // "保存全部" of the mod-wide list; whether every changed class was written.
    bool saveModWork();
    // "保存语言包" of the mod-wide list: a section per class.
    void saveModWorkPack();
    // The translated rows of the whole mod into the module at `path` (its information asked); false
    // when it was not written (the user cancelled, or the error was shown).
    bool saveModWorkModule(const QString &path);
    // The web translation of `text`, with its dialog and Cancel: the text itself when the answer had no
    // translation; nothing when it failed (said in a box) or was stopped. `elapsed` gets its time.
    std::optional<QString> requestWebTranslation(const QString &text, qint64 *elapsed = nullptr);

    // The publisher page: usage counts, the update check and the notice board.
    // readPublisherPage: the start-up timer's first tick, about 100 ms after start (unless
    // Network/ReadNoticePageAtStart is off).
    void readPublisherPage();
    // Loads WebAddresses/NoticePage and hands its markup to `done` on the window's thread; a page that
    // cannot be loaded, times out or is too large gives empty markup and why it could not be used.
    // Nothing of the page runs. The load ends, without calling `done`, when the window closes.
    void loadPublisherPage(std::function<void(const QString &markup, const QString &failure)> done);
    UpdateOutcome offerUpdate(const QString &markup);
    void checkForUpdate();
    // Shows the next notice in the link below the log.
    void rotateNotice();
    // Opens the notice link's page, when it is a web page.
    void openNoticeLink();
    // Whether a page load is still waiting for its answer.
    bool publisherPageLoading() const;
    // What the last read of the publisher page found, and the notice the link shows.
    QString todayPageViews() const { return todayPageViews_; }
    const QList<NoticeEntry> &notices() const { return noticeEntries_; }
    void setNotices(const QList<NoticeEntry> &notices) { noticeEntries_ = notices; }
    int noticeIndex() const { return noticeIndex_; }
    QUrl noticeUrl() const { return noticeUrl_; }

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // Program start (after the controls are built) and end.
    void finishStart();
    void showPartingBox();

    void buildLayout();
    void buildStatusBar();
    void buildMenus();
    void connectLogAndEdits();
    void connectClassCommands();
    void connectLanguagePackCommands();
    void connectModCommands();
    void connectAidCommands();
    void connectNoticeCommands();
    // The drag and drop events of the mod list's viewport: files are taken while the jar command is
    // enabled, and the drop is over before the jar is read. True when the event was one of them.
    bool takeModListDrop(QEvent *event);
    // The keyboard shortcuts, and Up and Down in the replacement box (MainWindowKeys.cpp).
    void connectKeys();
    // How the controls follow a window bigger than its designed size (MainWindowGrowth.cpp).
    void letLayoutGrow();
    // Up and Down in the replacement box select the row above or below in the class list; true when taken.
    bool walkClassListByKey(QKeyEvent *event);
    // How the replacement box shows the selected row's text, for reading it back and writing into it.
    VisibleTextMode replacementEditMode() const;

    // What the class list's drop, selection and filter boxes do.
    void openDroppedClassFiles(const QStringList &paths);
    void showSelectedRowText();
    void applyReplacedOnlyFilter();
    void applyTextsOnlyFilter();
    void applyDisplayOnlyFilter();
    // The shown row after `row` (going round to the top) that has no replacement and is not a name or
    // bytes, or -1: the filters decide which rows it may be.
    int nextRowToTranslate(int row) const;
    // Choosing a row of the pack's class list loads its section.
    void chooseSelectedSection();
    // Files dropped on the mod list: the first, when it is a jar (or zip), fills the list.
    void openDroppedModJar(const QStringList &paths);

    // What the session's signals change in the window.
    void enableClassCommands();
    void enableSaveCommands();
    void showRestoredEntry(int index);
    void disableSaveCommands(SaveCaller caller);

    // What the pack's signals change in the window.
    void showLanguageSections();
    void showMatched(bool matched);
    void enablePackCommands(bool enabled);

    // The controls, built by buildLayout, buildStatusBar and buildMenus. Each carries the objectName
    // the window has always given it, which never changes: tests find a control by that name.

    // Group box "语言包".
    QGroupBox *packBox_ = nullptr;
    QPushButton *importPackButton_ = nullptr;
    QPushButton *clearPackButton_ = nullptr;
    QTableWidget *sectionList_ = nullptr;

    // Group box "Mod Class 列表".
    QGroupBox *modBox_ = nullptr;
    QPushButton *openModFolderButton_ = nullptr;
    QPushButton *openModJarButton_ = nullptr;
    QTableWidget *modList_ = nullptr;

    // Group box "语言文本".
    QGroupBox *textBox_ = nullptr;
    QLabel *matchCaption_ = nullptr;
    QLabel *matchLabel_ = nullptr;
    QTableView *textList_ = nullptr;
    LanguageTextModel *textModel_ = nullptr;

    // Group box "记录" and the notice link below it.
    QGroupBox *logBox_ = nullptr;
    ClickLabel *copyLogLink_ = nullptr;
    ClickLabel *clearLogLink_ = nullptr;
    QPlainTextEdit *logView_ = nullptr;
    ClickLabel *noticeLink_ = nullptr;

    // Group box "汉化工具".
    QGroupBox *toolBox_ = nullptr;
    QPushButton *openClassButton_ = nullptr;
    QPushButton *saveClassButton_ = nullptr;
    QPushButton *revealClassButton_ = nullptr;
    QPushButton *savePackButton_ = nullptr;
    QPushButton *addToDictionaryButton_ = nullptr;
    QCheckBox *replacedOnlyBox_ = nullptr;
    QCheckBox *textsOnlyBox_ = nullptr;   // 只显示文本, remembered between runs
    QCheckBox *displayOnlyBox_ = nullptr; // 只显示界面文本, remembered between runs
    ClassListView *classList_ = nullptr;
    ClassListModel *classModel_ = nullptr;
    QLabel *replacementCaption_ = nullptr;
    QLineEdit *replacementEdit_ = nullptr;
    QPushButton *replaceButton_ = nullptr;
    QLabel *searchCaption_ = nullptr;
    QLineEdit *searchEdit_ = nullptr;
    QPushButton *translateButton_ = nullptr;
    QPushButton *lookUpButton_ = nullptr;
    QCheckBox *matchCaseBox_ = nullptr;
    QPushButton *searchButton_ = nullptr;

    QStatusBar *statusBar_ = nullptr;
    QLabel *versionPanel_ = nullptr;
    QLabel *dictionaryPanel_ = nullptr;
    QLabel *messagePanel_ = nullptr;

    // The menu bar.
    QMenuBar *menuBar_ = nullptr;
    QMenu *seriesMenu_ = nullptr;
    QAction *productPageAction_ = nullptr;
    QAction *siblingToolPageAction_ = nullptr;
    QAction *languageTextEditorAction_ = nullptr;
    QMenu *patchMenu_ = nullptr;
    QAction *languagePatchPageAction_ = nullptr;
    QMenu *sitesMenu_ = nullptr;
    QAction *publisherHomeAction_ = nullptr;
    QAction *forumBoardAction_ = nullptr;
    QAction *minecraftForumAction_ = nullptr;
    QAction *minecraftDownloadAction_ = nullptr;
    QMenu *helpMenu_ = nullptr;
    QAction *feedbackPageAction_ = nullptr;
    QMenu *helpDocumentsMenu_ = nullptr;
    QAction *dictionaryPageAction_ = nullptr;
    QAction *checkForUpdateAction_ = nullptr;
    QAction *aboutAction_ = nullptr;

    // The context menus of the language texts, the mod list and the class list.
    QMenu *textListMenu_ = nullptr;
    QAction *applyTextRowAction_ = nullptr;
    QAction *applyAllTextAction_ = nullptr;
    QMenu *modListMenu_ = nullptr;
    QAction *localiseModAction_ = nullptr;
    QMenu *extractMenu_ = nullptr;
    QAction *extractSelectedClassAction_ = nullptr;
    QAction *extractAllClassesAction_ = nullptr;
    QAction *revealInFileManagerAction_ = nullptr;
    QMenu *classListMenu_ = nullptr;
    QAction *undoRowAction_ = nullptr;
    QAction *undoAllAction_ = nullptr;

    // The notice board: the page is read once shortly after start, then the notices take turns.
    QTimer *pageReadTimer_ = nullptr;
    QTimer *noticeTimer_ = nullptr;
    QString todayPageViews_;
    QList<NoticeEntry> noticeEntries_;
    int noticeIndex_ = 0;
    QUrl noticeUrl_;
    bool showsPartingBox_ = true;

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

    // A mod opened without a pack (MainWindowMod.cpp): its classes are surveyed on a worker thread and
    // the list shows those with display texts, with their counts.
    void openModFolderAt(const QString &folder);
    void surveyMod(const QString &path, const QString &title);
    void showSurveyedClasses(std::shared_ptr<const ModSurveyResult> survey);
    // The mod surveyed last (kept classes), the work on it, and its window; the work goes before the
    // session it is attached to.
    std::shared_ptr<const ModSurveyResult> modSurvey_;
    std::unique_ptr<ModWork> modWork_;
    std::unique_ptr<LangWork> langWork_; // the mod's language files, beside its classes
    ModWorkWindow *modWorkWindow_ = nullptr;
    QAction *wholeModAction_ = nullptr;
    void connectModWorkCommands();
    // The work on modSurvey_, attached to the session, and on its language files; ended (its window
    // closed) by endModWork.
    void startModWork();
    void endModWork();
    // The string list's filters, for the mod-wide list.
    void showModWorkFilters();
};

} // namespace orvane

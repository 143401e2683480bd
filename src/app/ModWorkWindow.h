#pragma once
// The window "整个MOD": the rows of every class of the open mod in one list under the string list's
// filters, and the keys of its language files in a second, with the progress, the replacement box and
// its keys, the search, the dictionary, the web translation, one save of every change and a pack of the
// whole mod.

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orvane
{

class LangWork;
class ModWork;
class UserPort;
struct StringEntry;

// The list's rows: one per row of ModWork, five columns.
class ModWorkListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { ClassColumn, TextColumn, KindColumn, UsesColumn, ReplacementColumn, ColumnCount };
    enum Role { MarksRole = Qt::UserRole + 1 };

    explicit ModWorkListModel(ModWork &work, QObject *parent = nullptr);

    // What the 替换文本 cell shows before a translation filled from another row of the same text.
    static QString FilledMark() { return QStringLiteral("↳ "); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    ModWork &work_;
};

// The language files' rows: one per key of LangWork, three columns.
class LangListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { KeyColumn, EnglishColumn, ChineseColumn, ColumnCount };
    enum Role { MarksRole = Qt::UserRole + 1 };

    explicit LangListModel(LangWork &work, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    LangWork &work_;
};

class ModWorkWindow : public QWidget
{
    Q_OBJECT
  public:
    // `port` asks the questions of a typed text and shows the errors; the window's own status line
    // shows what a command did.
    ModWorkWindow(ModWork &work, LangWork &lang, UserPort &port, QWidget *parent = nullptr);

    // The aids of the main window, on a text of this list: the dictionary's translation or nothing;
    // the web translation or nothing (it says why itself).
    std::function<std::optional<QString>(const QString &text)> lookUp;
    std::function<std::optional<QString>(const QString &text)> translate;
    // "保存语言包" and "保存全部", run by the main window (they ask and write).
    std::function<void()> savePack;
    std::function<void()> saveAll;

    // The filters changed, or the mod: the rows are built again.
    void setFilters(bool replacedOnly, bool textsOnly, bool displayOnly);
    void setStatus(const QString &text);
    QString status() const;
    // The row selected in the list on show, or -1.
    int selectedRow() const;
    void selectRow(int row);
    // Shows the language files' list (true) or the classes' (false).
    void showLanguageFiles(bool shown);
    bool languageFilesShown() const;
    // Where "保存全部" writes the language files' translations: into the mod, or else a resource pack of
    // the pack_format chosen.
    bool languageIntoMod() const;
    int packFormat() const;

    // The commands, also run by the keys.
    void replaceSelected(bool thenNextUntranslated);
    void undoSelected();
    void searchNext();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void showProgress();
    void showSelected();
    QTableView *shownList() const;
    void replaceLanguageRow(int row, bool thenNextUntranslated);

    ModWork &work_;
    LangWork &lang_;
    UserPort &port_;
    ModWorkListModel *model_ = nullptr;
    QLabel *progressLabel_ = nullptr;
    QTableView *list_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    LangListModel *langModel_ = nullptr;
    QLabel *langProgressLabel_ = nullptr;
    QTableView *langList_ = nullptr;
    QComboBox *langTarget_ = nullptr;
    QComboBox *packFormat_ = nullptr;
    QLineEdit *replacementEdit_ = nullptr;
    QPushButton *replaceButton_ = nullptr;
    QPushButton *undoButton_ = nullptr;
    QLineEdit *searchEdit_ = nullptr;
    QPushButton *searchButton_ = nullptr;
    QPushButton *lookUpButton_ = nullptr;
    QPushButton *translateButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *savePackButton_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    int searchFrom_ = 0;
    QString searchKeyword_;
};

} // namespace orvane

// The window "整个MOD" and its list's model.

#include "ModWorkWindow.h"

#include "PlainToolTip.h"
#include "ReportList.h"
#include "VisibleTextDelegate.h"
#include "classfile/StringKind.h"
#include "common/AsciiText.h"
#include "common/Settings.h"
#include "common/UserPort.h"
#include "langfile/LangWork.h"
#include "modwork/ModWork.h"
#include "session/ClassSession.h"
#include "text/TranslationCheck.h"
#include "text/VisibleText.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvane
{

namespace
{

// Flattens the marks into start and length pairs, so n marks give 2n ints. Each start is moved by
// `shift`, the length of the text drawn before the marked text. For example, a mark at 3 of length
// 2 with shift 2 becomes [5, 2].
QList<int> markPairs(const QList<VisibleMark> &marks, int shift)
{
    QList<int> pairs;
    for (const VisibleMark &m : marks)
        pairs << int(m.start) + shift << int(m.length);
    return pairs;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A list of rows to pick one from, as the string list shows them: whole rows, one line each.
QTableView *rowList(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    // Single row selection and no edit triggers mean a cell is never edited in place. Text changes
    // only go through the replacement box, and selectedRow can take the current row as the one row
    // picked.
    auto *list = named(new QTableView(parent), name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setWordWrap(false);
    return list;
}

// The translation cell's tooltip: whether another row filled it (`filledTip`), and what its checks found.
QVariant translationToolTip(bool filled, const QString &filledTip, const QString &findings)
{
    // The filled tip comes first, then the findings, joined by a newline. With neither, an empty
    // QVariant is returned, so the cell shows no tooltip at all.
    QStringList tips;
    if (filled)
        tips.append(filledTip);
    if (!findings.isEmpty())
        tips.append(findings);
    return tips.isEmpty() ? QVariant() : QVariant(plainToolTip(tips.join(u'\n')));
}

// What the translation cell shows before its text: the mark of a filled row, the warning of a finding.
QString translationPrefix(bool filled, const QString &findings)
{
    // With both, the prefix is "↳ ⚠ " (4 characters). Its length is the shift that data() passes
    // to markPairs, so the marks still fall on the right characters after it.
    return (filled ? ModWorkListModel::FilledMark() : QString()) +
           (findings.isEmpty() ? QString() : QStringLiteral("⚠ "));
}

// The background of a row translated in this work.
const QColor kTranslatedRow(0xE3, 0xF4, 0xE1);

// The caption of column `section` of a list whose captions are `captions`.
QVariant columnCaption(const QStringList &captions, int section, Qt::Orientation orientation, int role)
{
    // Vertical headers, other roles and sections outside the captions get an empty QVariant. Both
    // models can share this helper without bounds checks of their own.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions.size())
        return {};
    return captions[section];
}

} // namespace

// A rebuild can change the row count and the order, so the whole model is reset rather than
// updated row by row.
ModWorkListModel::ModWorkListModel(ModWork &work, QObject *parent) : QAbstractTableModel(parent), work_(work)
{
    connect(&work_, &ModWork::rowsRebuilt, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A class's rows stand together: only they are drawn again.
    connect(&work_, &ModWork::classChanged, this, [this](int cls) {
        // If rowOf gives no row for entry 0 of the class, a linear scan finds the class's first
        // row instead. From there, `last` grows while the next row has the same class. For rows of
        // classes [1,1,2,2,2,3] and cls 2, first is 2 and last is 4.
        const QList<ModWork::Row> &rows = work_.rows();
        const int first = work_.rowOf(cls, 0) >= 0 ? work_.rowOf(cls, 0) : [&] {
            for (int r = 0; r < rows.size(); ++r) {
                if (rows[r].cls == cls)
                    return r;
            }
            return -1;
        }();
        // A class with no row in the list (all filtered out) has nothing to redraw.
        if (first < 0)
            return;
        int last = first;
        while (last + 1 < rows.size() && rows[last + 1].cls == cls)
            ++last;
        // Every column of the class's rows is redrawn, since a change can touch the background,
        // the colour and the replacement text at once.
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
    });
}

// The model is a flat table: only the invalid root has rows.
int ModWorkListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(work_.rows().size());
}

int ModWorkListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ModWorkListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions must stay in the order of the Column enum, because columnCaption indexes them
    // by section.
    static const QStringList captions{QStringLiteral("Class"), QStringLiteral("字符串"),
                                      QStringLiteral("类型"), QStringLiteral("用途"),
                                      QStringLiteral("替换文本")};
    return columnCaption(captions, section, orientation, role);
}

QVariant ModWorkListModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index that outlives a rebuild which left fewer rows.
    if (!index.isValid() || index.row() >= work_.rows().size())
        return {};
    const ModWork::Row &row = work_.rows()[index.row()];
    const StringEntry &e = work_.entryOf(row);
    const int column = index.column();
    // `filled`, `emptied` and `findings` are worked out once for every role. CheckTranslation runs
    // only for the replacement cell of a replaced entry, the one place its result is shown.
    const bool filled = work_.filledFromOther(row.cls, row.entry);
    const bool emptied = column == ReplacementColumn && e.Replaced && e.Replacement.isEmpty();
    const QString findings = column == ReplacementColumn && e.Replaced
                                 ? FindingsText(CheckTranslation(e.Text, e.Replacement))
                                 : QString();
    switch (role) {
    case Qt::BackgroundRole:
        // The background marks the whole row, every column, once its entry is replaced.
        return e.Replaced ? QVariant(QBrush(kTranslatedRow)) : QVariant();
    case Qt::ForegroundRole:
        // Gray marks a replacement cleared to empty, and every cell of a Name or Stray entry.
        return emptied || e.Kind == StringKind::Name || e.Kind == StringKind::Stray
                   ? QVariant(QBrush(Qt::gray))
                   : QVariant();
    // Each column has its own tooltip: the class's path, the kind's explanation, or the
    // filled/findings tip. Text and Uses have none.
    case Qt::ToolTipRole:
        if (column == ClassColumn)
            return plainToolTip(work_.classPath(row.cls));
        if (column == KindColumn)
            return plainToolTip(StringKindToolTip(e.Kind));
        if (column == ReplacementColumn)
            return translationToolTip(filled, QStringLiteral("由相同文本的行填入，可单独撤销"), findings);
        return {};
    case Qt::DisplayRole:
    // DisplayRole and MarksRole share one path, so the marks are always computed from the same
    // text and prefix that are displayed.
    case MarksRole: {
        if (column == ClassColumn)
            return role == MarksRole ? QVariant() : QVariant(work_.location(row.cls).fileName());
        if (column == KindColumn)
            return role == MarksRole ? QVariant() : QVariant(StringKindLabel(e.Kind));
        if (column == UsesColumn)
            return role == MarksRole ? QVariant() : QVariant(StringUsesLabel(e.Uses));
        // An emptied translation shows the placeholder "（空）" with no marks. This test must come
        // before the blank-cell test below, since an emptied entry is still Replaced.
        if (emptied)
            return role == MarksRole ? QVariant() : QVariant(QStringLiteral("（空）"));
        // An untranslated entry leaves its replacement cell blank, with no prefix and no marks.
        if (column == ReplacementColumn && !e.Replaced)
            return {};
        const QString &text = column == TextColumn ? e.Text : e.Replacement;
        QList<VisibleMark> marks;
        // toVisible turns the raw text into its shown form, following the entry's visible mode,
        // and records the spans it marked.
        const QString visible = toVisible(text, ClassModel::VisibleModeOf(e), &marks);
        const QString before = column == ReplacementColumn ? translationPrefix(filled, findings) : QString();
        // The marks are shifted past the prefix, which the display text carries but the marked
        // text does not.
        if (role == MarksRole)
            return QVariant::fromValue(markPairs(marks, int(before.size())));
        return QString(before + visible);
    }
    default:
        return {};
    }
}

// Unlike the class list, a language change touches one known row, so only that row is redrawn.
LangListModel::LangListModel(LangWork &work, QObject *parent) : QAbstractTableModel(parent), work_(work)
{
    connect(&work_, &LangWork::rowsRebuilt, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&work_, &LangWork::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
}

int LangListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(work_.rows().size());
}

int LangListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LangListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{QStringLiteral("键"), QStringLiteral("英文"), QStringLiteral("中文")};
    return columnCaption(captions, section, orientation, role);
}

QVariant LangListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= work_.rows().size())
        return {};
    const int row = index.row();
    const int column = index.column();
    // The Chinese text is read once and serves the display, the findings and the prefix. Findings
    // are checked only in the Chinese column and only when there is Chinese.
    const QString chinese = work_.chinese(row);
    const bool filled = work_.filledFromOther(row);
    const QString findings = column == ChineseColumn && !chinese.isEmpty()
                                 ? FindingsText(CheckTranslation(work_.english(row), chinese))
                                 : QString();
    switch (role) {
    case Qt::BackgroundRole:
        // The background follows `given(row)`, not whether the Chinese text is non-empty.
        return work_.given(row) ? QVariant(QBrush(kTranslatedRow)) : QVariant();
    case Qt::ToolTipRole:
        if (column == KeyColumn)
            return plainToolTip(work_.fileOf(row));
        if (column == ChineseColumn)
            return translationToolTip(filled, QStringLiteral("由相同英文的键填入，可单独撤销"), findings);
        return {};
    case Qt::DisplayRole:
    case MarksRole: {
        if (column == KeyColumn)
            return role == MarksRole ? QVariant() : QVariant(work_.key(row));
        const QString &text = column == EnglishColumn ? work_.english(row) : chinese;
        QList<VisibleMark> marks;
        // Language texts are always shown in Plain mode; only class strings have per-entry modes.
        const QString visible = toVisible(text, VisibleTextMode::Plain, &marks);
        // An empty Chinese cell gets no prefix, so it stays fully blank.
        const QString before =
            column == ChineseColumn && !chinese.isEmpty() ? translationPrefix(filled, findings) : QString();
        // The shift is the prefix length here too, which keeps the marks on the Chinese text.
        if (role == MarksRole)
            return QVariant::fromValue(markPairs(marks, int(before.size())));
        return QString(before + visible);
    }
    default:
        return {};
    }
}

// Qt::Window makes this widget its own top-level window even though it has a parent.
ModWorkWindow::ModWorkWindow(ModWork &work, LangWork &lang, UserPort &port, QWidget *parent)
    : QWidget(parent, Qt::Window), work_(work), lang_(lang), port_(port)
{
    setObjectName(QStringLiteral("ModWorkWindow"));
    setWindowTitle(QStringLiteral("整个MOD"));
    resize(900, 600);

    auto *layout = new QVBoxLayout(this);
    // The class page is added first (index 0) and the language page second (index 1).
    // languageFilesShown and showLanguageFiles depend on that order.
    tabs_ = named(new QTabWidget(this), "TabWidget_wholemod");
    auto *classPage = new QWidget(tabs_);
    auto *classLayout = new QVBoxLayout(classPage);
    classLayout->setContentsMargins(0, 0, 0, 0);
    progressLabel_ = named(new QLabel(classPage), "Label_modProgress");
    classLayout->addWidget(progressLabel_);

    model_ = new ModWorkListModel(work_, this);
    list_ = rowList(classPage, "ListView_wholemod", model_);
    // These delegates draw the marks that MarksRole supplies for the source and replacement
    // columns.
    list_->setItemDelegateForColumn(ModWorkListModel::TextColumn,
                                    new VisibleTextDelegate(ModWorkListModel::MarksRole, list_));
    list_->setItemDelegateForColumn(ModWorkListModel::ReplacementColumn,
                                    new VisibleTextDelegate(ModWorkListModel::MarksRole, list_));
    QHeaderView *header = list_->horizontalHeader();
    header->resizeSection(ModWorkListModel::ClassColumn, 150);
    header->resizeSection(ModWorkListModel::TextColumn, 300);
    header->resizeSection(ModWorkListModel::KindColumn, 45);
    header->resizeSection(ModWorkListModel::UsesColumn, 70);
    // The last column, the replacement, takes whatever width the fixed columns leave.
    header->setStretchLastSection(true);
    classLayout->addWidget(list_, 1);
    tabs_->addTab(classPage, QStringLiteral("Class字符串"));

    auto *langPage = new QWidget(tabs_);
    auto *langLayout = new QVBoxLayout(langPage);
    langLayout->setContentsMargins(0, 0, 0, 0);
    langProgressLabel_ = named(new QLabel(langPage), "Label_langProgress");
    langLayout->addWidget(langProgressLabel_);
    langModel_ = new LangListModel(lang_, this);
    langList_ = rowList(langPage, "ListView_langfile", langModel_);
    for (const int column : {LangListModel::EnglishColumn, LangListModel::ChineseColumn})
        langList_->setItemDelegateForColumn(column,
                                            new VisibleTextDelegate(LangListModel::MarksRole, langList_));
    langList_->horizontalHeader()->resizeSection(LangListModel::KeyColumn, 220);
    langList_->horizontalHeader()->resizeSection(LangListModel::EnglishColumn, 320);
    langList_->horizontalHeader()->setStretchLastSection(true);
    langLayout->addWidget(langList_, 1);
    auto *targetRow = new QHBoxLayout;
    langTarget_ = named(new QComboBox(langPage), "ComboBox_langTarget");
    // The order of these two items matters: languageIntoMod tests index 0 and the constructor maps
    // the setting to 0 or 1.
    langTarget_->addItem(QStringLiteral("写入MOD（zh_cn语言文件，jar备份为.bak）"));
    langTarget_->addItem(QStringLiteral("生成资源包（MOD不改动）"));
    langTarget_->setToolTip(QStringLiteral("“保存全部”把语言文件的翻译写到哪里"));
    packFormat_ = named(new QComboBox(langPage), "ComboBox_packFormat");
    packFormat_->setToolTip(QStringLiteral("资源包适用的游戏版本（决定pack.mcmeta的pack_format）"));
    for (const PackFormat &f : ResourcePackFormats())
        packFormat_->addItem(QStringLiteral("%1（pack_format %2）").arg(f.versions).arg(f.format), f.format);
    // The saved choices are applied before the signals are connected below, so loading them does
    // not write them straight back to the settings.
    langTarget_->setCurrentIndex(settings::languageIntoMod().value() ? 0 : 1);
    const QString versions = settings::resourcePackVersions().value();
    const QList<PackFormat> &formats = ResourcePackFormats();
    // Selects the format whose versions text equals the saved one. If several match, the last
    // wins; if none does, the combo box keeps the first item, which adding it made current.
    for (int i = 0; i < formats.size(); ++i) {
        if (formats[i].versions == versions)
            packFormat_->setCurrentIndex(i);
    }
    // The game version only matters when the translations go into a resource pack.
    packFormat_->setEnabled(!languageIntoMod());
    targetRow->addWidget(new QLabel(QStringLiteral("语言文件写入："), langPage));
    targetRow->addWidget(langTarget_);
    targetRow->addWidget(new QLabel(QStringLiteral("游戏版本："), langPage));
    targetRow->addWidget(packFormat_);
    targetRow->addStretch(1);
    langLayout->addLayout(targetRow);
    tabs_->addTab(langPage, QStringLiteral("语言文件"));
    layout->addWidget(tabs_, 1);
    // Each change of target both toggles the version box and saves the choice.
    connect(langTarget_, &QComboBox::currentIndexChanged, this, [this] {
        packFormat_->setEnabled(!languageIntoMod());
        settings::languageIntoMod().setValue(languageIntoMod());
    });
    // The bounds check covers index -1, which QComboBox reports when it has no current item.
    connect(packFormat_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < ResourcePackFormats().size())
            settings::resourcePackVersions().setValue(ResourcePackFormats()[index].versions);
    });

    auto *editRow = new QHBoxLayout;
    replacementEdit_ = named(new QLineEdit(this), "Edit_modchange");
    replacementEdit_->setPlaceholderText(
        QStringLiteral("替换文本（回车替换，Ctrl+回车替换并跳到下一条未翻译的行）"));
    // The filter adds Ctrl+Enter (replace and go to the next untranslated row) and Up/Down (move
    // the selection) to the box.
    replacementEdit_->installEventFilter(this);
    replaceButton_ = named(new QPushButton(QStringLiteral("替换"), this), "Button_modchange");
    undoButton_ = named(new QPushButton(QStringLiteral("撤销该行"), this), "Button_modundo");
    lookUpButton_ = named(new QPushButton(QStringLiteral("查询词典"), this), "Button_modtxt");
    translateButton_ = named(new QPushButton(QStringLiteral("谷歌翻译"), this), "Button_modfanyi");
    editRow->addWidget(replacementEdit_, 1);
    for (QPushButton *b : {replaceButton_, undoButton_, lookUpButton_, translateButton_})
        editRow->addWidget(b);
    layout->addLayout(editRow);

    auto *bottomRow = new QHBoxLayout;
    searchEdit_ = named(new QLineEdit(this), "Edit_modsearch");
    searchEdit_->setPlaceholderText(QStringLiteral("关键词"));
    searchButton_ = named(new QPushButton(QStringLiteral("搜索"), this), "Button_modsearch");
    saveButton_ = named(new QPushButton(QStringLiteral("保存全部"), this), "Button_modsave");
    saveButton_->setToolTip(
        QStringLiteral("把修改过的class和语言文件的翻译全部写回：jar只写一次并备份为.bak，class文件各自备份；"
                       "语言文件也可以按“语言文件写入”另存为资源包"));
    savePackButton_ = named(new QPushButton(QStringLiteral("保存语言包"), this), "Button_modsaveini");
    savePackButton_->setToolTip(QStringLiteral("把整个MOD已翻译的行保存为一个语言包，每个class一节；存为."
                                               "json时写成运行时补丁模块，每个class按类名一项"));
    bottomRow->addWidget(searchEdit_, 1);
    for (QPushButton *b : {searchButton_, saveButton_, savePackButton_})
        bottomRow->addWidget(b);
    layout->addLayout(bottomRow);
    statusLabel_ = named(new QLabel(this), "Label_modstatus");
    statusLabel_->setTextFormat(Qt::PlainText);
    layout->addWidget(statusLabel_);

    connect(replaceButton_, &QPushButton::clicked, this, [this] { replaceSelected(false); });
    // Plain Enter replaces and stays on the row. Ctrl+Enter never reaches here because eventFilter
    // consumes it.
    connect(replacementEdit_, &QLineEdit::returnPressed, this, [this] { replaceSelected(false); });
    connect(undoButton_, &QPushButton::clicked, this, &ModWorkWindow::undoSelected);
    connect(searchButton_, &QPushButton::clicked, this, &ModWorkWindow::searchNext);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &ModWorkWindow::searchNext);
    // Both save callbacks are optional and are skipped when unset. Progress is redrawn after the
    // button whether or not a save ran.
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        if (saveAll)
            saveAll();
        showProgress();
    });
    connect(savePackButton_, &QPushButton::clicked, this, [this] {
        if (savePack)
            savePack();
    });
    // Shared by the dictionary and web translation buttons. The box text is turned back into raw
    // text with the selected row's mode, the aid runs on it, and any result is written back in
    // shown form. A nullopt result leaves the box unchanged.
    const auto aid = [this](const std::function<std::optional<QString>(const QString &)> &run) {
        const int row = selectedRow();
        if (row < 0 || !run) {
            setStatus(QStringLiteral("还未选择需要替换的项目"));
            return;
        }
        // Language rows always use Plain mode. For a class row, the mode comes from its entry, so
        // the round trip through the box keeps its escapes.
        const VisibleTextMode mode = languageFilesShown()
                                         ? VisibleTextMode::Plain
                                         : ClassModel::VisibleModeOf(work_.entryOf(work_.rows()[row]));
        const QString shown = replacementEdit_->text();
        if (const std::optional<QString> found = run(fromVisible(shown, mode)))
            replacementEdit_->setText(toVisible(*found, mode));
    };
    connect(lookUpButton_, &QPushButton::clicked, this, [this, aid] { aid(lookUp); });
    connect(translateButton_, &QPushButton::clicked, this, [this, aid] { aid(translate); });
    // Both lists feed the same slot. showSelected reads only the shown list, so a change in the
    // hidden one just shows the shown list's row again.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ModWorkWindow::showSelected);
    connect(langList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ModWorkWindow::showSelected);
    // Search positions belong to one list, so changing tabs starts the next search from the top.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        searchFrom_ = 0;
        searchKeyword_.clear();
        showSelected();
    });
    // These keep both progress labels current after any rebuild or edit of either work.
    connect(&work_, &ModWork::rowsRebuilt, this, &ModWorkWindow::showProgress);
    connect(&work_, &ModWork::classChanged, this, &ModWorkWindow::showProgress);
    connect(&lang_, &LangWork::rowsRebuilt, this, &ModWorkWindow::showProgress);
    connect(&lang_, &LangWork::rowChanged, this, &ModWorkWindow::showProgress);
    showProgress();
}

void ModWorkWindow::setFilters(bool replacedOnly, bool textsOnly, bool displayOnly)
{
    // Only ModWork is told about the new filters. The list and the labels follow through the
    // signals connected in the constructor.
    work_.setFilters(replacedOnly, textsOnly, displayOnly);
}

void ModWorkWindow::setStatus(const QString &text)
{
    statusLabel_->setText(text);
}

QString ModWorkWindow::status() const
{
    return statusLabel_->text();
}

QTableView *ModWorkWindow::shownList() const
{
    return languageFilesShown() ? langList_ : list_;
}

int ModWorkWindow::selectedRow() const
{
    const QTableView *list = shownList();
    const QModelIndex current = list->selectionModel()->currentIndex();
    // A current index that is not also selected counts as no row, so commands then report that
    // nothing is chosen.
    return current.isValid() && list->selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
}

void ModWorkWindow::selectRow(int row)
{
    // The cell put in focus is the source text column of whichever list is shown.
    SelectAndShowRow(shownList(), row,
                     languageFilesShown() ? int(LangListModel::EnglishColumn)
                                          : int(ModWorkListModel::TextColumn),
                     RowFocus::Leave);
}

void ModWorkWindow::showLanguageFiles(bool shown)
{
    tabs_->setCurrentIndex(shown ? 1 : 0);
}

bool ModWorkWindow::languageFilesShown() const
{
    // Index 1 is the language page, the second tab added in the constructor.
    return tabs_->currentIndex() == 1;
}

bool ModWorkWindow::languageIntoMod() const
{
    return langTarget_->currentIndex() == 0;
}

int ModWorkWindow::packFormat() const
{
    // With no current item, currentData is invalid and toInt gives 0.
    return packFormat_->currentData().toInt();
}

void ModWorkWindow::showProgress()
{
    progressLabel_->setText(
        QStringLiteral("已翻译 %1 / %2").arg(work_.translatedRows()).arg(work_.rows().size()));
    // A mod with no language rows gets an explanation instead of "0 / 0".
    langProgressLabel_->setText(
        lang_.rows().isEmpty()
            ? QStringLiteral("该MOD没有英文语言文件（assets/<modid>/lang/en_us.json或en_US.lang）")
            : QStringLiteral("已翻译 %1 / %2").arg(lang_.translatedRows()).arg(lang_.rows().size()));
}

void ModWorkWindow::showSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The box starts from the Chinese text, or from the English when there is none yet, so the
    // translator edits from the source.
    if (languageFilesShown()) {
        const QString chinese = lang_.chinese(row);
        replacementEdit_->setText(toVisible(chinese.isEmpty() ? lang_.english(row) : chinese));
        return;
    }
    const StringEntry &e = work_.entryOf(work_.rows()[row]);
    // A replaced entry shows its translation; any other entry shows its source text, in the
    // entry's visible mode.
    replacementEdit_->setText(toVisible(e.Replaced ? e.Replacement : e.Text, ClassModel::VisibleModeOf(e)));
}

void ModWorkWindow::replaceLanguageRow(int row, bool thenNextUntranslated)
{
    // fromVisible reverses the shown form of the box before the text is stored.
    const QString text = fromVisible(replacementEdit_->text());
    // If the translation is refused, only the reason is shown; nothing is spread, counted or
    // moved.
    if (const Outcome given = lang_.setTranslation(row, text); !given) {
        setStatus(given.reason());
        return;
    }
    // The new Chinese is offered to other keys with the same English. The number filled is
    // reported in the status.
    const QList<int> filled = lang_.offerToSameTexts(row);
    QString said = QStringLiteral("已填入【%1】的中文").arg(lang_.key(row));
    // Findings are only reported; the translation is already stored.
    if (const QString findings = FindingsText(CheckTranslation(lang_.english(row), text));
        !findings.isEmpty())
        said += QStringLiteral("；") + findings;
    if (!filled.isEmpty())
        said += QStringLiteral("；另有%1处相同英文已填入同样的译文").arg(filled.size());
    setStatus(said);
    showProgress();
    if (!thenNextUntranslated)
        return;
    // With no untranslated key after this one, the selection stays and the status says so.
    const int next = lang_.nextUntranslatedRow(row);
    if (next >= 0)
        selectRow(next);
    else
        setStatus(said + QStringLiteral("；已没有未翻译的键"));
}

void ModWorkWindow::replaceSelected(bool thenNextUntranslated)
{
    const int row = selectedRow();
    if (row < 0) {
        setStatus(QStringLiteral("还未选择需要替换的项目"));
        return;
    }
    if (languageFilesShown()) {
        replaceLanguageRow(row, thenNextUntranslated);
        return;
    }
    // `at` is a copy, so it stays valid whatever the calls below do to the rows list.
    const ModWork::Row at = work_.rows()[row];
    ClassModel &model = work_.edit(at.cls);
    const QString text = fromVisible(replacementEdit_->text(), ClassModel::VisibleModeOf(work_.entryOf(at)));
    // The model's status is saved first, so that on failure it is copied to this window only if
    // ReplaceTyped actually wrote a new message.
    const QString before = model.port().status();
    if (!ReplaceTyped(model, at.entry, text)) {
        // The model said why on its own status line.
        if (model.port().status() != before)
            setStatus(model.port().status());
        return;
    }
    const QList<ModWork::Row> filled = work_.offerToSameTexts(at.cls, at.entry);
    // On success, the model's own status line gives the message, extended with the count of other
    // rows that took the same translation.
    QString said = model.port().status();
    if (!filled.isEmpty())
        said += QStringLiteral("；另有%1处相同文本已填入同样的译文").arg(filled.size());
    setStatus(said);
    showProgress();
    if (!thenNextUntranslated)
        return;
    // nextUntranslatedRow works on list rows, so the jump follows the current filters.
    const int next = work_.nextUntranslatedRow(row);
    if (next >= 0)
        selectRow(next);
    else
        setStatus(said + QStringLiteral("；已没有未翻译的行"));
}

void ModWorkWindow::undoSelected()
{
    const int row = selectedRow();
    if (row < 0) {
        setStatus(QStringLiteral("还未选择需要撤销的项目"));
        return;
    }
    if (languageFilesShown()) {
        if (const Outcome undone = lang_.undo(row); !undone) {
            setStatus(undone.reason());
            return;
        }
        // After the undo, the key's current Chinese shows what it went back to. An empty value is
        // reported as having no Chinese.
        const QString had = lang_.chinese(row);
        setStatus(had.isEmpty() ? QStringLiteral("【%1】已还原为没有中文").arg(lang_.key(row))
                                : QStringLiteral("【%1】已还原为【%2】").arg(lang_.key(row), had));
        showSelected();
        showProgress();
        return;
    }
    const ModWork::Row at = work_.rows()[row];
    // An entry that was never replaced has nothing to undo, so work_.undo is not called.
    if (!work_.entryOf(at).Replaced) {
        setStatus(QStringLiteral("该行未汉化"));
        return;
    }
    if (const Outcome undone = work_.undo(at.cls, at.entry); !undone) {
        setStatus(undone.reason());
        return;
    }
    // After an undo, the status shows the source text the row went back to.
    setStatus(QStringLiteral("该行已还原为【") + work_.entryOf(at).Text + QStringLiteral("】"));
    showSelected();
    showProgress();
}

void ModWorkWindow::searchNext()
{
    const QString keyword = searchEdit_->text();
    if (keyword.isEmpty()) {
        setStatus(QStringLiteral("请输入关键词"));
        return;
    }
    // A search continues only when the keyword equals the one of the last hit. searchKeyword_ is
    // set only on a hit, so a new keyword always starts at row 0.
    const bool continued = keyword == searchKeyword_;
    // foldAsciiCase is applied to both the keyword and the texts, so ASCII letters match in either
    // case.
    const QString key = foldAsciiCase(keyword);
    const QList<ModWork::Row> &rows = work_.rows();
    const bool languageFiles = languageFilesShown();
    const int count = languageFiles ? int(lang_.rows().size()) : int(rows.size());
    // Texts are compared in their shown form, so a keyword typed as the list displays it matches.
    // A class row's replacement is searched only once it is replaced.
    const auto holds = [&](int r) {
        if (languageFiles)
            return foldAsciiCase(lang_.key(r)).contains(key) ||
                   foldAsciiCase(toVisible(lang_.english(r))).contains(key) ||
                   foldAsciiCase(toVisible(lang_.chinese(r))).contains(key);
        const StringEntry &e = work_.entryOf(rows[r]);
        const VisibleTextMode mode = ClassModel::VisibleModeOf(e);
        return foldAsciiCase(toVisible(e.Text, mode)).contains(key) ||
               (e.Replaced && foldAsciiCase(toVisible(e.Replacement, mode)).contains(key));
    };
    // If hits are at rows 3 and 7, the first press selects 3 (searchFrom_ 4), the second 7
    // (searchFrom_ 8), and the third finds nothing and resets to 0. A fourth press of the same
    // keyword selects 3 again.
    for (int r = continued ? searchFrom_ : 0; r < count; ++r) {
        if (holds(r)) {
            searchFrom_ = r + 1;
            searchKeyword_ = keyword;
            selectRow(r);
            return;
        }
    }
    // Reaching the end resets the start but keeps the keyword, so the next press wraps to the top.
    searchFrom_ = 0;
    setStatus(continued ? QStringLiteral("已经搜索到最后一行") : QStringLiteral("未找到关键词"));
}

bool ModWorkWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the replacement box are handled here; all other events pass on.
    if (watched == replacementEdit_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Consuming Ctrl+Enter keeps the line edit from also emitting returnPressed, which would
        // run a second, plain replace.
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            replaceSelected(true);
            return true;
        }
        // Up/Down without modifiers move the selection of the shown list. With no row selected
        // (-1), Down selects row 0. Up on row 0 gives -1 and is ignored.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
            const int row = selectedRow();
            const int next = row + (key->key() == Qt::Key_Up ? -1 : 1);
            if (next >= 0 && next < shownList()->model()->rowCount())
                selectRow(next);
            // The key is consumed even at either end of the list, so the box never acts on Up/Down
            // itself.
            return true;
        }
    }
    // Every other event goes to QWidget's own handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane

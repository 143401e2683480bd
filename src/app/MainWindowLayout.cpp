// The controls of the window at their fixed places, and the status bar with its six panels.

#include "MainWindow.h"

#include "ClassListModel.h"
#include "ClickLabel.h"
#include "GrowthLayout.h"
#include "ReportList.h"
#include "StatusLabel.h"
#include "VisibleTextDelegate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

namespace orvane
{

namespace
{

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
// Colour value 15461355 of the log's background.
const QColor kLogBackground(0xEB, 0xEB, 0xEB);

template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h)
{
    auto *box = named(new QGroupBox(caption, parent), name);
    box->setGeometry(x, y, w, h);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h,
                    bool enabled)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setGeometry(x, y, w, h);
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    box->setGeometry(x, y, w, h);
    box->setEnabled(false);
    return box;
}

// A label sized to its caption, as a label without a fixed size is.
QLabel *label(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *l = named(new QLabel(caption, parent), name);
    // Labels that show a section's or a file's name later never render it as markup.
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setGeometry(x, y, w, h);
    edit->setToolTip(QStringLiteral("双击编辑框全选文本"));
    return edit;
}

QTableWidget *reportList(QWidget *parent, const char *name, const QStringList &captions,
                         const QList<int> &widths, int x, int y, int w, int h)
{
    auto *list = named(MakeReportList(captions, widths, parent), name);
    list->setGeometry(x, y, w, h);
    return list;
}

} // namespace

void MainWindow::buildLayout()
{
    // The controls are placed for this size, the smallest the window takes; letLayoutGrow lets them
    // follow a bigger one.
    auto *client = named(new QWidget(this), "ClientArea");
    client->setMinimumSize(974, 519);
    client->resize(974, 519);
    setCentralWidget(client);

    packBox_ = groupBox(client, "GroupBox2", QStringLiteral("语言包"), 6, 7, 156, 258);
    importPackButton_ = button(packBox_, "Button_openini", QStringLiteral("导入"), 19, 20, 49, 29, true);
    clearPackButton_ = button(packBox_, "Button_clearini", QStringLiteral("清空"), 87, 21, 49, 25, false);
    sectionList_ = reportList(packBox_, "ListView_inilist", {QStringLiteral("语言包内class列表")}, {130}, 9,
                              56, 137, 193);

    modBox_ = groupBox(client, "GroupBox4", QStringLiteral("Mod Class 列表"), 6, 272, 155, 241);
    // The two ways to fill the list, one above the other, as wide as the longer caption needs. Both
    // work from the start: a pack narrows the list to the classes it names.
    openModFolderButton_ =
        button(modBox_, "Button_openmod", QStringLiteral("打开MOD文件夹"), 25, 16, 105, 26, true);
    openModFolderButton_->setToolTip(
        QStringLiteral("打开解压后的MOD文件夹，或放有MOD jar文件的mods文件夹。\n"
                       "未导入语言包：列出含界面文本的class，界面文本多的在前；\n"
                       "已导入语言包：列出语言包中有语言文本的class"));
    openModJarButton_ =
        button(modBox_, "Button_openjar", QStringLiteral("打开MOD文件(jar)"), 25, 45, 105, 26, true);
    openModJarButton_->setToolTip(QStringLiteral("打开MOD的jar或zip文件，也可以把jar文件拖到下面的列表里。\n"
                                                 "未导入语言包：列出含界面文本的class，界面文本多的在前；\n"
                                                 "已导入语言包：列出语言包中有语言文本的class"));
    // The counts column shows only while the list holds a mod opened without a pack.
    modList_ =
        reportList(modBox_, "ListView_mod",
                   {QStringLiteral("MOD中对应Class列表"), QStringLiteral("路径"), QStringLiteral("文本数量")},
                   {130, 1, 0}, 9, 76, 137, 157);

    textBox_ = groupBox(client, "GroupBox3", QStringLiteral("语言文本"), 171, 7, 257, 370);
    matchCaption_ = label(textBox_, "Label3", QStringLiteral("语言文本与Class文件匹配情况："), 26, 28);
    matchLabel_ = label(textBox_, "Label4", QStringLiteral("未匹配"), 194, 28);
    SetLabelColor(matchLabel_, kRed);
    // Its columns come with its model, over the pack's rows (connectLanguagePackCommands).
    textList_ = named(new QTableView(textBox_), "ListView_text");
    textList_->setGeometry(8, 56, 241, 305);

    logBox_ = groupBox(client, "GroupBox5", QStringLiteral("记录"), 171, 384, 257, 105);
    logView_ = named(new QPlainTextEdit(logBox_), "Memo1");
    logView_->setGeometry(8, 20, 241, 73);
    logView_->setReadOnly(true);
    logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One log line per line: a long path is scrolled to, never broken in the middle.
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QPalette palette = logView_->palette();
        palette.setColor(QPalette::Base, kLogBackground);
        logView_->setPalette(palette);
    }
    logView_->setPlainText(QStringLiteral("Orvane mod汉化工具 · Pellatra 出品\n官网：") +
                           QUrl(WebAddressUrl(WebAddress::PublisherHome)).host() +
                           QStringLiteral("\n更新与教程：菜单“帮助说明”\n意见反馈：菜单“帮助说明→交流反馈”"));
    // The two labels sit on the group box's top edge and cover its line, as a caption would.
    copyLogLink_ = named(new ClickLabel(QStringLiteral("复制"), kBlue, kRed, logBox_), "Label7");
    clearLogLink_ = named(new ClickLabel(QStringLiteral("清空"), kBlue, kRed, logBox_), "Label6");
    for (QLabel *l : {static_cast<QLabel *>(copyLogLink_), static_cast<QLabel *>(clearLogLink_)}) {
        l->setAutoFillBackground(true);
        l->adjustSize();
    }
    copyLogLink_->move(192, 0);
    clearLogLink_->move(224, 0);

    noticeLink_ =
        named(new ClickLabel(QStringLiteral("更多实用工具，请访问 Pellatra 官网"), kRed, kRed, client),
              "RzURLLabel1");
    noticeLink_->setGeometry(171, 497, 257, 13);
    noticeLink_->setAlignment(Qt::AlignCenter);
    // Notice captions come from a web page: shown as they are, never rendered as markup.
    noticeLink_->setTextFormat(Qt::PlainText);
    {
        QFont underlined = noticeLink_->font();
        underlined.setUnderline(true);
        noticeLink_->setFont(underlined);
    }
    noticeUrl_ = QUrl(WebAddressUrl(WebAddress::PublisherHome));

    toolBox_ = groupBox(client, "GroupBox1", QStringLiteral("汉化工具"), 437, 7, 524, 506);
    openClassButton_ =
        button(toolBox_, "Button_openclass", QStringLiteral("打开Class"), 16, 19, 73, 29, true);
    saveClassButton_ =
        button(toolBox_, "Button_saveclass", QStringLiteral("保存Class"), 96, 19, 73, 29, false);
    revealClassButton_ =
        button(toolBox_, "Button_getclass", QStringLiteral("打开所在文件夹"), 197, 19, 96, 29, false);
    savePackButton_ = button(toolBox_, "Button_saveini", QStringLiteral("保存语言包"), 306, 9, 88, 22, false);
    addToDictionaryButton_ =
        button(toolBox_, "Button_savetxt", QStringLiteral("添加到词典"), 306, 32, 88, 22, false);
    replacedOnlyBox_ = checkBox(toolBox_, "CheckBox1", QStringLiteral("只显示替换项目"), 405, 27, 105, 17);
    // A view preference rather than a command on the class: usable before any class is open.
    textsOnlyBox_ = checkBox(toolBox_, "CheckBox_textsOnly", QStringLiteral("只显示文本"), 405, 9, 105, 17);
    textsOnlyBox_->setEnabled(true);
    textsOnlyBox_->setToolTip(
        QStringLiteral("只列出可以翻译的字符串（文本、共用、未用、拼接），隐藏名称和字节"));
    // Below the other two; the list starts below it.
    displayOnlyBox_ =
        checkBox(toolBox_, "CheckBox_displayOnly", QStringLiteral("只显示界面文本"), 405, 45, 105, 17);
    displayOnlyBox_->setEnabled(true);
    displayOnlyBox_->setToolTip(QStringLiteral("只列出玩家会看到的字符串：用途含界面或配置的，以及用途未知而"
                                               "读起来像句子的；隐藏日志、键名、资源、反射等"));

    classList_ = named(new ClassListView(toolBox_), "ListView_class");
    classModel_ = named(new ClassListModel(session_, this), "ClassListModel1");
    classList_->setModel(classModel_);
    classList_->setItemDelegate(new VisibleTextDelegate(ClassListModel::MarksRole, classList_));
    // 字符串 gave up the room of 类型 and of the vertical scroll bar, so that 类型 is never cut off, and
    // 替换文本 gave up the room 用途 has at the designed size.
    StyleReportList(classList_, {42, 184, 174, 0, 0, 34});
    // 用途 fills what the other columns leave, so a selected row never scrolls the list sideways, and it
    // takes a share of the width a bigger window gives the list (letLayoutGrow). With the scroll bar always
    // there, the room is the same with or without rows.
    classList_->horizontalHeader()->resizeSection(ClassListModel::UsesColumn, 0);
    classList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    classList_->horizontalHeader()->setStretchLastSection(true);
    classList_->setGeometry(8, 64, 505, 353);

    replacementCaption_ = label(toolBox_, "Label1", QStringLiteral("替换："), 13, 437);
    replacementEdit_ = lineEdit(toolBox_, "Edit_change", 52, 428, 241, 32);
    // A class string holds up to MaxStringBytes bytes of modified UTF-8, so never more characters, and
    // its visible form has at most four characters for each ("{参数}"); Qt's default of 32,767 would cut
    // a long replacement when the row is selected and replaced again.
    replacementEdit_->setMaxLength(4 * MaxStringBytes);
    replaceButton_ = button(toolBox_, "Button_change", QStringLiteral("替换"), 302, 426, 58, 35, false);
    searchCaption_ = label(toolBox_, "Label2", QStringLiteral("搜索："), 369, 437);
    searchEdit_ = lineEdit(toolBox_, "Edit_search", 407, 428, 105, 32);
    translateButton_ = button(toolBox_, "Button1_fanyi", QStringLiteral("谷歌翻译"), 88, 469, 78, 29, false);
    translateButton_->setToolTip(QStringLiteral("使用谷歌翻译"));
    lookUpButton_ = button(toolBox_, "Button_txt", QStringLiteral("查询词典"), 192, 469, 78, 29, false);
    lookUpButton_->setToolTip(QStringLiteral("第一次点击，自动加载自定义词典"));
    matchCaseBox_ = checkBox(toolBox_, "CheckBox2", QStringLiteral("区分大小写"), 372, 471, 81, 25);
    searchButton_ = button(toolBox_, "Button_search", QStringLiteral("搜索"), 458, 469, 55, 29, false);
}

void MainWindow::buildStatusBar()
{
    statusBar_ = named(new QStatusBar(this), "StatusBar1");
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(19);
    setStatusBar(statusBar_);
    // The panels are placed here rather than in the bar's own layout, which keeps 5 of the 19 rows
    // empty and leaves too little for a Chinese line: the bottom of "_" and "g" was cut off.
    statusBar_->resize(974, 19);
    auto *growth = new GrowthLayout(statusBar_);
    int x = 2;

    const struct {
        const char *name;
        const char16_t *text;
        int width;
    } kPanels[] = {
        {"StatusPanel0", u"[版本]", 42},       {"VersionPanel", u"v3.5", 64},
        {"StatusPanel2", u"[自定义词典]", 82}, {"DictionaryStatePanel", u"未发现", 180},
        {"StatusPanel4", u"[提示文本]", 70},   {"StatusMessagePanel", u"", 50},
    };
    const int last = int(std::size(kPanels)) - 1;
    for (int i = 0; i <= last; ++i) {
        auto *panel =
            named(new StatusLabel(QString::fromUtf16(kPanels[i].text), statusBar_), kPanels[i].name);
        // The bar is 19 pixels high; a frame round each panel would leave too little for the text.
        panel->setFrameStyle(QFrame::NoFrame);
        if (i < last) {
            panel->setGeometry(x, 0, kPanels[i].width, statusBar_->height());
            x += kPanels[i].width + 6;
        } else {
            // The message panel takes the rest of the bar, also of a wider one; a long message is
            // cut in the middle, it never widens it.
            panel->setGeometry(x, 0, statusBar_->width() - 4 - x, statusBar_->height());
            growth->follow(panel, {0, 0, 1, 0});
        }
        panels_.append(panel);
    }
    versionPanel_ = panels_[1];
    // The version the update check compares with the publisher page: the project's own, never changed.
    versionPanel_->setText(QStringLiteral("v" ORVANE_VERSION));
    dictionaryPanel_ = panels_[3];
    messagePanel_ = panels_[5];
}

} // namespace orvane

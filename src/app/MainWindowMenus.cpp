// The menu bar and the context menus of the three lists; the menu items that open pages or show a box.

#include "MainWindow.h"

#include "ReportList.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

namespace orvane
{

namespace
{

// Captions carry no '&', so no item gets an access key of its own.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    // The object name comes from a Latin-1 C string, so each action carries a short ASCII name
    // apart from the caption that the user sees.
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The new menu is parented to owner, so Qt deletes it along with that widget.
QMenu *menu(QWidget *owner, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, owner);
    m->setObjectName(QString::fromLatin1(name));
    // The menu and its menuAction get the same name, so the entry that shows this menu in the bar
    // or in a parent menu carries that name too.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

void attachContextMenu(QAbstractItemView *list, QMenu *popup)
{
    // With CustomContextMenu the list emits customContextMenuRequested on a right click instead of
    // showing a menu of its own.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports pos in its viewport's coordinates, so the point is mapped from the
    // viewport rather than the list. Using popup as the context object drops the lambda if the
    // menu is deleted first.
    QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                     [list, popup](const QPoint &pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
}

} // namespace

void MainWindow::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    // setMenuBar gives the window ownership of the bar.
    setMenuBar(menuBar_);

    // Each top menu is filled before it goes into the bar, and the order of the addMenu calls is
    // the left-to-right order of the bar.
    seriesMenu_ = menu(this, "d1", QStringLiteral("Orvane系列软件"));
    productPageAction_ = item(seriesMenu_, "Orvane1", QStringLiteral("Orvane mod汉化工具"));
    siblingToolPageAction_ = item(seriesMenu_, "class1", QStringLiteral("Orvane class对比与文本提取工具"));
    languageTextEditorAction_ = item(seriesMenu_, "N17", QStringLiteral("Orvane 语言文本编辑工具"));
    menuBar_->addMenu(seriesMenu_);

    patchMenu_ = menu(this, "h1", QStringLiteral("汉化补丁推荐"));
    languagePatchPageAction_ = item(patchMenu_, "Patch1", QStringLiteral("Minecraft 中文汉化补丁"));
    menuBar_->addMenu(patchMenu_);

    sitesMenu_ = menu(this, "N9", QStringLiteral("网站导航"));
    publisherHomeAction_ = item(sitesMenu_, "Orvane2", QStringLiteral("Orvane官网"));
    forumBoardAction_ = item(sitesMenu_, "N11", QStringLiteral("Minecraft中文论坛"));
    minecraftForumAction_ = item(sitesMenu_, "Minecraft1", QStringLiteral("Minecraft贴吧"));
    minecraftDownloadAction_ = item(sitesMenu_, "Minecraft2", QStringLiteral("Minecraft中文下载站"));
    menuBar_->addMenu(sitesMenu_);

    helpMenu_ = menu(this, "N10", QStringLiteral("帮助说明"));
    feedbackPageAction_ = item(helpMenu_, "N16", QStringLiteral("交流反馈"));
    // The help documents submenu is added after the feedback item and before the update item, so
    // it shows second in the help menu.
    helpDocumentsMenu_ = menu(helpMenu_, "N12", QStringLiteral("帮助文档"));
    dictionaryPageAction_ = item(helpDocumentsMenu_, "N14", QStringLiteral("自定义词典使用说明"));
    helpMenu_->addMenu(helpDocumentsMenu_);
    checkForUpdateAction_ = item(helpMenu_, "N15", QStringLiteral("检查更新"));
    aboutAction_ = item(helpMenu_, "N13", QStringLiteral("关于软件"));
    menuBar_->addMenu(helpMenu_);

    // This table pairs each action that opens a web page with its page, so a single loop makes all
    // nine connections. An action left out of the table opens nothing.
    const struct {
        QAction *action;
        WebAddress page;
    } kPages[] = {
        {productPageAction_, WebAddress::ProductPage},
        {siblingToolPageAction_, WebAddress::SiblingToolPage},
        {languagePatchPageAction_, WebAddress::LanguagePatchPage},
        {publisherHomeAction_, WebAddress::PublisherHome},
        {forumBoardAction_, WebAddress::ForumBoard},
        {minecraftForumAction_, WebAddress::MinecraftForum},
        {minecraftDownloadAction_, WebAddress::MinecraftDownload},
        {feedbackPageAction_, WebAddress::FeedbackPage},
        {dictionaryPageAction_, WebAddress::DictionaryPage},
    };
    for (const auto &p : kPages) {
        // The page is copied out so the lambda captures a value rather than a reference into a
        // table that ends with this method.
        const WebAddress page = p.page;
        // Using this as the context object drops the connection when the window is destroyed.
        connect(p.action, &QAction::triggered, this, [this, page] { OpenWebAddress(page); });
    }
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    connect(languageTextEditorAction_, &QAction::triggered, this, &MainWindow::announceLanguageTextEditor);

    // Popup menus have empty captions because they never show in the bar.
    textListMenu_ = menu(this, "PopupMenu1", QString());
    applyTextRowAction_ = item(textListMenu_, "N1", QStringLiteral("汉化该行"));
    applyAllTextAction_ = item(textListMenu_, "N2", QStringLiteral("汉化全部"));
    // textList_, modList_ and classList_ must already exist when buildMenus runs, since
    // attachContextMenu uses them straight away.
    attachContextMenu(textList_, textListMenu_);

    modListMenu_ = menu(this, "PopupMenu2", QString());
    localiseModAction_ = item(modListMenu_, "N8", QStringLiteral("一键汉化"));
    // The extract submenu is owned by modListMenu_ and sits between the one-click item and the
    // folder item.
    extractMenu_ = menu(modListMenu_, "N5", QStringLiteral("提取class文件"));
    extractSelectedClassAction_ = item(extractMenu_, "N6", QStringLiteral("提取所选class"));
    extractAllClassesAction_ = item(extractMenu_, "N7", QStringLiteral("提取全部class"));
    modListMenu_->addMenu(extractMenu_);
    revealInFileManagerAction_ = item(modListMenu_, "N3", QStringLiteral("打开所在文件夹"));
    attachContextMenu(modList_, modListMenu_);

    classListMenu_ = menu(this, "PopupMenu3", QString());
    undoRowAction_ = item(classListMenu_, "N4", QStringLiteral("撤销该行汉化"));
    undoAllAction_ = item(classListMenu_, "c1", QStringLiteral("撤销全部汉化"));
    attachContextMenu(classList_, classListMenu_);
}

void MainWindow::showAbout()
{
    // Each newline puts one fact on its own line in the box, and the second argument becomes the
    // box's title.
    inform(QStringLiteral("Orvane mod汉化工具 v3.5\n"
                          "Kelvary 系列软件\n"
                          "版权所有 © Pellatra\n"
                          "交流群：见 Pellatra 官网“交流反馈”页面"),
           QStringLiteral("关于软件"));
}

void MainWindow::announceLanguageTextEditor()
{
    inform(QStringLiteral("马上就来，敬请期待……"), QStringLiteral("【Pellatra】公告"));
}

} // namespace orvane

// MainMenu1 and the context menus of the three lists; the menu items that open pages or show a box.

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
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu *menu(QWidget *owner, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, owner);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

void attachContextMenu(QAbstractItemView *list, QMenu *popup)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                     [list, popup](const QPoint &pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
}

} // namespace

void MainWindow::buildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    d1 = menu(this, "d1", QStringLiteral("Orvane系列软件"));
    Orvane1 = item(d1, "Orvane1", QStringLiteral("Orvane mod汉化工具"));
    class1 = item(d1, "class1", QStringLiteral("Orvane class对比与文本提取工具"));
    N17 = item(d1, "N17", QStringLiteral("Orvane 语言文本编辑工具"));
    MainMenu1->addMenu(d1);

    h1 = menu(this, "h1", QStringLiteral("汉化补丁推荐"));
    Patch1 = item(h1, "Patch1", QStringLiteral("Minecraft 中文汉化补丁"));
    MainMenu1->addMenu(h1);

    N9 = menu(this, "N9", QStringLiteral("网站导航"));
    Orvane2 = item(N9, "Orvane2", QStringLiteral("Orvane官网"));
    N11 = item(N9, "N11", QStringLiteral("Minecraft中文论坛"));
    Minecraft1 = item(N9, "Minecraft1", QStringLiteral("Minecraft贴吧"));
    Minecraft2 = item(N9, "Minecraft2", QStringLiteral("Minecraft中文下载站"));
    MainMenu1->addMenu(N9);

    N10 = menu(this, "N10", QStringLiteral("帮助说明"));
    N16 = item(N10, "N16", QStringLiteral("交流反馈"));
    N12 = menu(N10, "N12", QStringLiteral("帮助文档"));
    N14 = item(N12, "N14", QStringLiteral("自定义词典使用说明"));
    N10->addMenu(N12);
    N15 = item(N10, "N15", QStringLiteral("检查更新"));
    N13 = item(N10, "N13", QStringLiteral("关于软件"));
    MainMenu1->addMenu(N10);

    const struct {
        QAction *action;
        WebAddress page;
    } kPages[] = {
        {Orvane1, WebAddress::ProductPage},
        {class1, WebAddress::SiblingToolPage},
        {Patch1, WebAddress::LanguagePatchPage},
        {Orvane2, WebAddress::PublisherHome},
        {N11, WebAddress::ForumBoard},
        {Minecraft1, WebAddress::MinecraftForum},
        {Minecraft2, WebAddress::MinecraftDownload},
        {N16, WebAddress::FeedbackPage},
        {N14, WebAddress::DictionaryPage},
    };
    for (const auto &p : kPages) {
        const WebAddress page = p.page;
        connect(p.action, &QAction::triggered, this, [this, page] { OpenWebAddress(page); });
    }
    connect(N13, &QAction::triggered, this, &MainWindow::showAbout);
    connect(N17, &QAction::triggered, this, &MainWindow::announceLanguageTextEditor);

    PopupMenu1 = menu(this, "PopupMenu1", QString());
    N1 = item(PopupMenu1, "N1", QStringLiteral("汉化该行"));
    N2 = item(PopupMenu1, "N2", QStringLiteral("汉化全部"));
    attachContextMenu(ListView_text, PopupMenu1);

    PopupMenu2 = menu(this, "PopupMenu2", QString());
    N8 = item(PopupMenu2, "N8", QStringLiteral("一键汉化"));
    N5 = menu(PopupMenu2, "N5", QStringLiteral("提取class文件"));
    N6 = item(N5, "N6", QStringLiteral("提取所选class"));
    N7 = item(N5, "N7", QStringLiteral("提取全部class"));
    PopupMenu2->addMenu(N5);
    N3 = item(PopupMenu2, "N3", QStringLiteral("打开所在文件夹"));
    attachContextMenu(ListView_mod, PopupMenu2);

    PopupMenu3 = menu(this, "PopupMenu3", QString());
    N4 = item(PopupMenu3, "N4", QStringLiteral("撤销该行汉化"));
    c1 = item(PopupMenu3, "c1", QStringLiteral("撤销全部汉化"));
    attachContextMenu(ListView_class, PopupMenu3);
}

void MainWindow::showAbout()
{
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

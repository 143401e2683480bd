#pragma once
// A window for tests: MainWindow shown offscreen, its modal parts answered by a recording port, pages
// recorded instead of opened, and small helpers that act through the real widgets.

#include "ClassListModel.h"
#include "MainWindow.h"
#include "RecordingPort.h"
#include "ReportList.h"
#include "TestSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <functional>

namespace orvane::test
{

// Also keeps the titles of the OK boxes, and lets a test act when a status line is shown (in the
// middle of a long run, say).
class FormPort : public RecordingPort
{
  public:
    QStringList informTitles;
    std::function<void(const QString &)> onStatus;
    void inform(const QString &text, const QString &title) override
    {
        RecordingPort::inform(text, title);
        informTitles.append(title);
    }
    void setStatus(const QString &text) override
    {
        RecordingPort::setStatus(text);
        if (onStatus)
            onStatus(text);
    }
};

struct FormHarness {
    FormPort port;
    MainWindow form{&port};
    QList<QUrl> openedUrls;

    FormHarness()
    {
        form.setPartingBoxShown(false);
        form.SetUrlOpener([this](const QUrl &url) { openedUrls.append(url); });
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("the window was not exposed");
    }

    template <class T = QWidget> T *find(const char *name)
    {
        T *w = form.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qWarning("no control named %s", name);
        return w;
    }

    QString statusText() { return find<QLabel>("StatusMessagePanel")->text(); }
    QAbstractItemModel *classModel() { return find<ClassListView>("ListView_class")->model(); }
    int classRows() { return classModel()->rowCount(); }
    QString classCell(int row, int column) { return classModel()->index(row, column).data().toString(); }
    QStringList classColumn(int column)
    {
        QStringList cells;
        for (int r = 0; r < classRows(); ++r)
            cells.append(classCell(r, column));
        return cells;
    }

    // Clicks a row of ListView_class as the user would.
    void clickClassRow(int row)
    {
        auto *view = find<ClassListView>("ListView_class");
        const QModelIndex index = view->model()->index(row, ClassListModel::TextColumn);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    int selectedClassRow()
    {
        const auto rows = find<ClassListView>("ListView_class")->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // The mod list, and its rows clicked, double-clicked and chosen from as the user would.
    QTableWidget *modList() { return find<QTableWidget>("ListView_mod"); }
    QPoint modRowPoint(int row)
    {
        const QModelIndex index = modList()->model()->index(row, 0);
        modList()->scrollTo(index);
        return modList()->visualRect(index).center();
    }
    void clickModRow(int row)
    {
        QTest::mouseClick(modList()->viewport(), Qt::LeftButton, {}, modRowPoint(row));
    }
    void doubleClickModRow(int row)
    {
        const QPoint p = modRowPoint(row);
        QTest::mouseClick(modList()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(modList()->viewport(), Qt::LeftButton, {}, p);
    }
    // Selects a row with the right button and picks an item of the mod list's menu (PopupMenu2).
    void chooseModMenuItem(int row, const char *item)
    {
        QWidget *viewport = modList()->viewport();
        const QPoint p = modRowPoint(row);
        QTest::mousePress(viewport, Qt::RightButton, {}, p);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, p);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        auto *menu = find<QMenu>("PopupMenu2");
        QVERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(find<QAction>(item)).center());
        QVERIFY(!menu->isVisible());
    }

    // Opens a class through "打开Class" with the dialog answering `path`.
    void openByDialog(const QString &path)
    {
        port.openChoices.append(path);
        QTest::mouseClick(find<QWidget>("Button_openclass"), Qt::LeftButton);
    }

    // Drags files from the file manager and drops them at a point of `target`, delivered to the
    // window as the platform does, so the window decides which control gets them. Returns whether
    // a control took the drag.
    bool dropFiles(QWidget *target, const QStringList &paths, QPoint at = {})
    {
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        QMimeData mime;
        mime.setUrls(urls);
        // File managers offer the paths as plain text too, which editable controls would take.
        mime.setText(paths.join(u'\n'));
        const QPoint local = at.isNull() ? target->rect().center() : at;
        const QPoint pos = target->mapTo(&form, local);
        QWindow *window = form.windowHandle();
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            return false;
        }
        QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        // The window opens the files once the drop is over.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }
};

// Writes a class holding the given text constants; returns its path.
inline QString writeClass(const QTemporaryDir &dir, const QString &name, const QList<QByteArray> &constants)
{
    const QString path = dir.filePath(name);
    writeFile(path, makeClassBytes(constants));
    return path;
}

} // namespace orvane::test

// The keys a translator works with besides the mouse: the shortcuts of the class commands (named in
// the buttons' tooltips), Ctrl+Enter to replace and go on, and Up and Down in replacementEdit_ to walk the
// class list without leaving the box.

#include "MainWindow.h"

#include "ClassListModel.h"
#include "ReportList.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace orvane
{

namespace
{

QString withKeys(const QString &text, const QKeySequence &keys)
{
    return text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')';
}

} // namespace

void MainWindow::connectKeys()
{
    // No shortcut starts a command inside long work, as no click does.
    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, [this, run = std::move(run)] {
            if (!longRunActive_)
                run();
        });
    };
    const auto pressButton = [](QPushButton *button) {
        return [button] {
            if (button->isEnabled())
                button->click();
        };
    };

    const QKeySequence open(Qt::CTRL | Qt::Key_O);
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QKeySequence find(Qt::CTRL | Qt::Key_F);
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z);
    shortcut(open, pressButton(openClassButton_));
    shortcut(save, pressButton(saveClassButton_));
    shortcut(find, [this] {
        searchEdit_->setFocus(Qt::ShortcutFocusReason);
        searchEdit_->selectAll();
    });
    // An edit box keeps Ctrl+Z for its own typing (it takes the key before any shortcut), so the key
    // undoes a row's translation only from the list and the other controls: an undo too many in the
    // box never loses a translation.
    undoRowAction_->setShortcut(undo);
    undoRowAction_->setShortcutVisibleInContextMenu(true);
    addAction(undoRowAction_);

    openClassButton_->setToolTip(withKeys(QStringLiteral("打开Class"), open));
    saveClassButton_->setToolTip(withKeys(QStringLiteral("保存Class"), save));
    searchButton_->setToolTip(withKeys(QStringLiteral("搜索下一个；转到搜索框"), find));
    replaceButton_->setToolTip(QStringLiteral("替换 (Enter)；替换并转到下一个未替换的行 (Ctrl+Enter)"));
}

void MainWindow::replaceAndMoveOn()
{
    const int row = selectedClassRow();
    const int entry = session_.EntryOfRow(row);
    if (entry < 0 || !replaceButton_->isEnabled())
        return;
    bool replaced = false;
    const QMetaObject::Connection watch =
        connect(&session_, &ClassSession::entryReplaced, this,
                [&replaced, entry](int index) { replaced |= index == entry; });
    replaceButton_->click();
    disconnect(watch);
    // A refused text stays in the box to be mended.
    if (!replaced)
        return;
    const int next = nextRowToTranslate(row);
    if (next >= 0)
        SelectAndShowRow(classList_, next, ClassListModel::NumberColumn, RowFocus::Leave);
    // Ready for the next translation: typing replaces the text shown.
    replacementEdit_->setFocus(Qt::OtherFocusReason);
    replacementEdit_->selectAll();
}

int MainWindow::nextRowToTranslate(int row) const
{
    // After the row, then from the top: the next row without a replacement that is for translating
    // (names and bytes are not). Only the rows on show count, so a filter's hidden rows are never
    // selected: with 只显示界面文本 the walk never lands on a mod id.
    const int rows = int(session_.ShownRows.size());
    for (int k = 1; k < rows; ++k) {
        const int r = (row + k) % rows;
        const StringEntry &e = session_.StringEntries[session_.ShownRows[r]];
        if (!e.Replaced && ClassSession::ShownAsText(e.Kind))
            return r;
    }
    return -1;
}

bool MainWindow::walkClassListByKey(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int rows = classModel_->rowCount();
    const int current = selectedClassRow();
    const int row = current < 0 ? 0 : std::clamp(current + step, 0, std::max(rows - 1, 0));
    // The box keeps the focus; the selection shows the row's text in it.
    if (row != current)
        SelectAndShowRow(classList_, row, ClassListModel::NumberColumn, RowFocus::Leave);
    return true;
}

} // namespace orvane

#include "MainWindow.h"

#include "ModWorkWindow.h"
#include "langfile/LangWork.h"
#include "modwork/ModWork.h"

#include "ClickLabel.h"
#include "DesktopShell.h"
#include "ReportList.h"
#include "classfile/Consumers.h"
#include "common/ProgramFolder.h"
#include "common/Settings.h"
#include "net/WebRequest.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

namespace orvane
{

namespace
{

// The dictionary's start-up test looks in the working directory, not in the program's folder.
const char16_t kDictionaryFileName[] = u"自定义词典.txt";

void openInBrowser(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace

MainWindow::MainWindow(UserPort *modalPort, QWidget *parent)
    : QMainWindow(parent), modalPort_(modalPort), session_(*this), urlOpener_(openInBrowser),
      desktopShell_(std::make_unique<DesktopShell>()), desktop_(desktopShell_.get()),
      programFolder_(ProgramFolder())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvane mod汉化工具【Kelvary系列】  —— Pellatra 制作并发布  ") +
                   WebAddressUrl(WebAddress::PublisherHome));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // Tahoma where it exists; elsewhere a sans face of the same size, with a CJK face for the captions.
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(11);
    setFont(font);

    buildLayout();
    buildStatusBar();
    buildMenus();
    connectLogAndEdits();
    connectClassCommands();
    langpack_ = std::make_unique<LanguagePack>(session_, *this);
    connectLanguagePackCommands();
    connectModCommands();
    connectModWorkCommands();
    connectAidCommands();
    connectNoticeCommands();
    connectKeys();
    letLayoutGrow();

    // The client area (below the menu bar) is 974 x 538, the status bar's 19 rows included: the size
    // the window opens at, and the smallest it takes.
    const QSize designed(974, menuBar_->sizeHint().height() + 538);
    setMinimumSize(designed);
    resize(designed);
    // Where it was left, while that is still on a screen; otherwise centred.
    const SettingValue<QPoint> position = settings::windowPosition();
    const QScreen *remembered =
        position.source() != SettingSource::Default ? QGuiApplication::screenAt(position.value()) : nullptr;
    if (remembered)
        move(position.value());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    finishStart();
}

MainWindow::~MainWindow()
{
    endModWork();
}

void MainWindow::finishStart()
{
    // Only classList_ (a class) and modList_ (a mod's jar) take dropped files; every other
    // control refuses them, so a drop anywhere else does nothing.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAcceptDrops(false);
    setAcceptDrops(false);
    classList_->setAcceptDrops(true);
    modList_->viewport()->setAcceptDrops(true);

    if (QFileInfo::exists(QString::fromUtf16(kDictionaryFileName)))
        dictionaryPanel_->setText(QStringLiteral("未加载"));
    // A line of the user's consumer file that was passed over would otherwise only show as uses that
    // are not what the file says.
    for (const QString &problem : ProgramConsumerProblems())
        appendLog(problem);

    todayPageViews_.clear();
    if (settings::readNoticePageAtStart().value())
        pageReadTimer_->start();
}

void MainWindow::showPartingBox()
{
    if (showsPartingBox_)
        inform(QStringLiteral("1"), QStringLiteral("Orvane"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A run on a worker thread is stopped with its Cancel button, never by closing the window under it.
    if (longRunActive_) {
        // A translation is not worth keeping the window for: it is stopped and the close follows.
        if (translationRunning_) {
            translationCancel_ = true;
            closeAfterTranslation_ = true;
        }
        event->ignore();
        return;
    }
    // Unsaved replacements are asked about first; a window that stays open shows no parting box.
    // Cancel, or a Yes whose save failed, keeps the window and its class as they are.
    if (askModWorkChanges() == Answer::Cancel || session_.AskUnsavedChanges() == Answer::Cancel) {
        event->ignore();
        return;
    }
    showPartingBox();
    settings::windowPosition().setValue(pos());
    noticeTimer_->stop();
    pageReadTimer_->stop();
    // A page still loading is given up: its answer would find no window to show in.
    for (const QPointer<WebRequest> &load : std::as_const(pageLoads_))
        if (load)
            load->abort();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // replaceButton_ is the window's default button: Enter presses it from any control that does not
    // use Enter itself, once it is enabled. A button that has the focus takes Enter for itself, as
    // the default button gives way to it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        replaceAndMoveOn();
        return;
    }
    if (enter && plain) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *pressed = focused && focused->isEnabled() ? focused : replaceButton_;
        if (pressed->isEnabled()) {
            event->accept();
            pressed->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == modList_->viewport() && takeModListDrop(event))
        return true;
    if (watched == replacementEdit_ && event->type() == QEvent::KeyPress &&
        walkClassListByKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A double click selects the whole text of either edit box, as its tooltip says.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == replacementEdit_ || watched == searchEdit_)) {
        static_cast<QLineEdit *>(watched)->selectAll();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::connectLogAndEdits()
{
    connect(clearLogLink_, &ClickLabel::clicked, this, &MainWindow::emptyLog);
    connect(copyLogLink_, &ClickLabel::clicked, this, &MainWindow::copyLog);
    replacementEdit_->installEventFilter(this);
    searchEdit_->installEventFilter(this);
}

void MainWindow::emptyLog()
{
    logView_->clear();
    setStatus(QStringLiteral("记录清空完成"));
}

void MainWindow::copyLog()
{
    logView_->selectAll();
    logView_->copy();
    setStatus(QStringLiteral("记录复制成功"));
}

void MainWindow::SetUrlOpener(UrlOpener opener)
{
    urlOpener_ = opener ? std::move(opener) : UrlOpener(openInBrowser);
}

void MainWindow::OpenUrl(const QUrl &url)
{
    // Only web pages go to the browser: a file or a program named by a setting or a page never does.
    if (IsWebUrl(url))
        urlOpener_(url);
}

void MainWindow::OpenWebAddress(WebAddress which)
{
    const CheckedAddress address = CheckedWebAddress(which);
    if (!address.ok()) {
        showError(address.error);
        return;
    }
    OpenUrl(address.url);
}

QLabel *MainWindow::statusPanel(int index) const
{
    return panels_.value(index);
}

} // namespace orvane

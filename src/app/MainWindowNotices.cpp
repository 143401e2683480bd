// The publisher page in the window: the start-up read (usage line, update offer, notices), "检查更新"
// and the notice board in noticeLink_.

#include "ClickLabel.h"
#include "MainWindow.h"
#include "common/Settings.h"
#include "net/WebRequest.h"
#include "text/VisibleText.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace orvane
{

namespace
{

// The page is a few KiB of text; more than this is not the publisher page, and is not searched.
constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

// Why the answer is no page to read; empty when it is one.
QString PageFailure(const WebResult &result, const WebOptions &options)
{
    switch (result.status) {
    case WebResult::Status::Answered:
        if (result.httpStatus < 200 || result.httpStatus > 299)
            return QStringLiteral("网页返回了错误：HTTP %1").arg(result.httpStatus);
        if (result.truncated)
            return QStringLiteral("网页超过%1 MiB").arg(kMaxPageBytes / (1024 * 1024));
        return {};
    case WebResult::Status::TimedOut:
        return QStringLiteral("网页在%1秒内没有应答").arg(options.timeout.count() / 1000.0);
    case WebResult::Status::Failed:
        return QStringLiteral("无法连接：") + result.error;
    case WebResult::Status::CutShort:
        return QStringLiteral("网页的应答不完整：") + result.error;
    case WebResult::Status::Cancelled:
        break;
    }
    return QStringLiteral("已取消");
}

} // namespace

void MainWindow::connectNoticeCommands()
{
    pageReadTimer_ = new QTimer(this);
    pageReadTimer_->setObjectName(QStringLiteral("Timer2"));
    pageReadTimer_->setInterval(100);
    connect(pageReadTimer_, &QTimer::timeout, this, &MainWindow::readPublisherPage);
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(noticeTimer_, &QTimer::timeout, this, &MainWindow::rotateNotice);
    connect(checkForUpdateAction_, &QAction::triggered, this, &MainWindow::checkForUpdate);
    connect(noticeLink_, &ClickLabel::clicked, this, &MainWindow::openNoticeLink);
}

void MainWindow::loadPublisherPage(std::function<void(const QString &, const QString &)> done)
{
    const CheckedAddress address = CheckedWebAddress(WebAddress::NoticePage);
    if (!address.ok()) {
        done({}, address.error);
        return;
    }
    WebOptions options;
    options.timeout = settings::requestTimeout().value();
    options.maxBytes = kMaxPageBytes;
    auto *request = new WebRequest(address.url, options, this);
    pageLoads_.append(request);
    connect(request, &WebRequest::finished, this, [this, request, done, options](const WebResult &result) {
        pageLoads_.removeAll(request);
        request->deleteLater();
        // Given up because the window closed: nothing more is shown.
        if (result.status == WebResult::Status::Cancelled)
            return;
        // A page that could not be loaded, timed out, answered with an error or was cut at the cap
        // counts as a page without markers.
        const QString failure = PageFailure(result, options);
        done(failure.isEmpty() ? DecodePage(result.body, result.contentType) : QString(), failure);
    });
}

bool MainWindow::publisherPageLoading() const
{
    for (const QPointer<WebRequest> &load : pageLoads_)
        if (load)
            return true;
    return false;
}

void MainWindow::readPublisherPage()
{
    pageReadTimer_->stop();
    loadPublisherPage([this](const QString &markup, const QString &) {
        const PublisherPage page = ReadPublisherMarkers(markup);
        if (page.pageViews)
            todayPageViews_ = *page.pageViews;
        if (page.visitors)
            setStatus(UsageLine(page, todayPageViews_));
        offerUpdate(markup);
        noticeEntries_ = page.notices;
        noticeIndex_ = 0;
        // The rotation starts even without notices; it then changes nothing.
        noticeTimer_->start(5000);
    });
}

UpdateOutcome MainWindow::offerUpdate(const QString &markup)
{
    const std::optional<QString> latest = ReadPublisherMarkers(markup).latestVersion;
    const UpdateOutcome outcome = CompareVersion(latest, versionPanel_->text());
    if (outcome != UpdateOutcome::NewerVersion)
        return outcome;
    setStatus(NewVersionStatus(*latest));
    if (ask(NewVersionQuestion(*latest), QuestionKind::YesNo) == Answer::Yes)
        OpenWebAddress(WebAddress::ProductPage);
    return outcome;
}

void MainWindow::checkForUpdate()
{
    // Said first: a page that cannot even be asked for answers at once.
    setStatus(QStringLiteral("正在检查更新中……"));
    loadPublisherPage([this](const QString &markup, const QString &failure) {
        if (!failure.isEmpty()) {
            setStatus(QStringLiteral("检查更新失败：") + failure);
            return;
        }
        switch (offerUpdate(markup)) {
        case UpdateOutcome::SameVersion:
        case UpdateOutcome::OlderVersion:
            setStatus(QStringLiteral("当前已经是最新版本"));
            break;
        case UpdateOutcome::NoMarker:
            setStatus(QStringLiteral("检查更新失败：网页上没有最新版本的信息"));
            break;
        case UpdateOutcome::UnknownVersion:
            setStatus(QStringLiteral("检查更新失败：网页上的版本号无法识别：") +
                      ReadPublisherMarkers(markup).latestVersion.value_or(QString()));
            break;
        case UpdateOutcome::NewerVersion:
            break;
        }
    });
}

void MainWindow::rotateNotice()
{
    if (const std::optional<NoticeEntry> entry = orvane::RotateNotice(noticeEntries_, noticeIndex_)) {
        noticeLink_->setText(toOneLine(entry->Caption));
        noticeUrl_ = QUrl(entry->Url);
    }
}

void MainWindow::openNoticeLink()
{
    // The link comes from a web page: only a web address goes to the browser, never a file, a script
    // or a program.
    if (!IsSafeNoticeLink(noticeUrl_.toString())) {
        setStatus(QStringLiteral("公告链接不是网页地址，未打开"));
        return;
    }
    OpenUrl(noticeUrl_);
}

} // namespace orvane

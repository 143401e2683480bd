// The translation aids of the window: "查询词典", "添加到词典" and "谷歌翻译" on replacementEdit_.

#include "LongRun.h"
#include "MainWindow.h"
#include "aids/WebTranslation.h"
#include "net/TranslationRequest.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace orvane
{

void MainWindow::connectAidCommands()
{
    connect(lookUpButton_, &QPushButton::clicked, this, &MainWindow::lookUpDictionary);
    connect(addToDictionaryButton_, &QPushButton::clicked, this, &MainWindow::addToDictionary);
    connect(translateButton_, &QPushButton::clicked, this, &MainWindow::translateOnWeb);
}

QString MainWindow::dictionaryFilePath() const
{
    return orvane::DictionaryFilePath(programFolder_);
}

void MainWindow::lookUpDictionary()
{
    // The edit shows the row's invisible characters as marks; the dictionary holds the texts themselves.
    const VisibleTextMode mode = replacementEditMode();
    const QString text = fromVisible(replacementEdit_->text(), mode);
    const LookUpOutcome outcome = dictionary_.LookUpDictionary(dictionaryFilePath(), text);
    if (outcome.text != text)
        replacementEdit_->setText(toVisible(outcome.text, mode));
    if (!outcome.panelText.isEmpty())
        dictionaryPanel_->setText(outcome.panelText);
    if (outcome.openDownloadPage)
        OpenWebAddress(WebAddress::DictionaryPage);
}

void MainWindow::addToDictionary()
{
    QList<DictionaryEntry> pairs;
    for (const int entry : session_.ShownRows) {
        const StringEntry &e = session_.StringEntries[entry];
        if (e.Replaced && !e.Replacement.isEmpty())
            pairs.append({e.Text, e.Replacement});
    }
    dictionary_.AddToDictionary(dictionaryFilePath(), !session_.ShownRows.isEmpty(), pairs);
}

void MainWindow::translateOnWeb()
{
    const QString shown = replacementEdit_->text();
    if (shown.isEmpty()) {
        setStatus(QStringLiteral("替换编辑框内容为空"));
        return;
    }
    const VisibleTextMode mode = replacementEditMode();
    qint64 elapsed = 0;
    const std::optional<QString> translation = requestWebTranslation(fromVisible(shown, mode), &elapsed);
    // A request that failed or was stopped leaves the edit and the status line as they were.
    if (!translation)
        return;
    replacementEdit_->setText(toVisible(*translation, mode));
    setStatus(TranslationDoneMessage(replacementEdit_->text() != shown, elapsed));
}

std::optional<QString> MainWindow::requestWebTranslation(const QString &text, qint64 *elapsed)
{
    QElapsedTimer clock;
    clock.start();

    // The request runs on a worker thread behind a window-modal dialog with Cancel: the window repaints
    // and takes no input meanwhile, so nothing changes the text's box before the answer goes into it.
    const QString root = WebAddressUrl(WebAddress::TranslationServiceRoot);
    const WebOptions options = TranslationWebOptions();
    TranslationResult result;
    translationCancel_ = false;
    {
        const QScopedValueRollback<bool> running(longRunActive_, true);
        const QScopedValueRollback<bool> translating(translationRunning_, true);
        LongRun run(this, QStringLiteral("谷歌翻译"));
        run.step(0, 0, QStringLiteral("正在等待翻译结果……"), false);
        run.setOnCancel([this] { translationCancel_ = true; });
        run.exec([&] {
            result = RequestTranslation(root, text, TranslationSourceLanguage(), TranslationTargetLanguage(),
                                        options, &translationCancel_);
        });
    }
    if (closeAfterTranslation_) {
        closeAfterTranslation_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return std::nullopt;
    }
    if (result.cancelled)
        return std::nullopt;
    if (!result.answered) {
        showError(result.error);
        return std::nullopt;
    }
    if (elapsed)
        *elapsed = clock.elapsed();
    // An answer without a translation leaves the text as it was.
    return result.translation ? *result.translation : text;
}

} // namespace orvane

#include "Screenshot.h"

#include "MainWindow.h"
#include "ModWorkWindow.h"
#include "common/FileIO.h"
#include "langfile/LangWork.h"
#include "modwork/ModWork.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace orvane
{

bool ScheduleScreenshot(MainWindow &form)
{
    const QString target = qEnvironmentVariable("ORVANE_SCREENSHOT");
    if (target.isEmpty())
        return false;
    form.setPartingBoxShown(false);
    const QString classPath = qEnvironmentVariable("ORVANE_SCREENSHOT_CLASS");
    if (!classPath.isEmpty())
        form.session().OpenClassFile(classPath);
    // A pack applied to it shows the markers' colours and the replaced rows.
    const QString packPath = qEnvironmentVariable("ORVANE_SCREENSHOT_PACK");
    if (!packPath.isEmpty() && form.languagePack().ImportLanguagePackFile(packPath))
        form.languagePack().ApplyAllCommand(0);
    if (qEnvironmentVariableIntValue("ORVANE_SCREENSHOT_MAXIMISED") != 0) {
        form.showMaximized();
        // A virtual X server has no window manager to do it.
        if (const QScreen *screen = form.screen())
            form.setGeometry(screen->availableGeometry());
    }
    // The mod-wide list of a mod, with the texts of a file of "text=translation" lines translated in it
    // (each offered to the same texts), is grabbed in place of the window.
    QWidget *shown = &form;
    const QString modPath = qEnvironmentVariable("ORVANE_SCREENSHOT_MOD");
    if (!modPath.isEmpty()) {
        // The list as a translator works it: the texts a player reads.
        if (auto *displayOnly = form.findChild<QCheckBox *>(QStringLiteral("CheckBox_displayOnly")))
            displayOnly->setChecked(true);
        form.openPath(modPath);
        form.openWholeMod();
        ModWork *work = form.modWork();
        ModWorkWindow *window = form.wholeModWindow();
        if (!work || !window) {
            std::fprintf(stderr, "cannot open the mod %s\n", qPrintable(modPath));
            return false;
        }
        const Result<QByteArray, ReadFailure> read =
            readWholeFile(qEnvironmentVariable("ORVANE_SCREENSHOT_MOD_TEXTS"), 1 << 20);
        const QString texts = read ? QString::fromUtf8(read.value()) : QString();
        for (const QString &line : texts.split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(u'=');
            for (int r = 0; equals > 0 && r < work->rows().size(); ++r) {
                const ModWork::Row row = work->rows()[r];
                if (work->entryOf(row).Replaced || work->entryOf(row).Text != line.left(equals))
                    continue;
                if (work->edit(row.cls).ReplaceEntry(row.entry, line.mid(equals + 1)))
                    work->offerToSameTexts(row.cls, row.entry);
                break;
            }
        }
        window->resize(900, 520);
        window->selectRow(work->nextUntranslatedRow(-1));
        // With a file of "English=Chinese" lines, the language files' tab is grabbed instead, those
        // keys translated in it.
        const QString langTexts = qEnvironmentVariable("ORVANE_SCREENSHOT_LANG_TEXTS");
        if (LangWork *lang = form.langWork(); lang && !langTexts.isEmpty()) {
            const Result<QByteArray, ReadFailure> langRead = readWholeFile(langTexts, 1 << 20);
            const QString lines = langRead ? QString::fromUtf8(langRead.value()) : QString();
            for (const QString &line : lines.split(u'\n', Qt::SkipEmptyParts)) {
                const qsizetype equals = line.indexOf(u'=');
                for (int r = 0; equals > 0 && r < lang->rows().size(); ++r) {
                    if (!lang->chinese(r).isEmpty() || lang->english(r) != line.left(equals))
                        continue;
                    if (lang->setTranslation(r, line.mid(equals + 1)))
                        lang->offerToSameTexts(r);
                    break;
                }
            }
            window->showLanguageFiles(true);
            window->selectRow(lang->nextUntranslatedRow(-1));
        }
        shown = window;
    }
    // Give the window a moment to be shown and painted before it is grabbed.
    QTimer::singleShot(800, &form, [shown, target] {
        const bool saved = shown->grab().save(target, "PNG");
        if (!saved)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return true;
}

} // namespace orvane

#include "langpack/PackCheck.h"

#include "classfile/ClassModel.h"
#include "langpack/LanguagePack.h"
#include "langpack/PackMatching.h"
#include "text/TranslationCheck.h"

namespace orvane
{

QList<RowFinding> CheckLanguageRows(const LanguagePack &pack, const ClassModel &session)
{
    QList<RowFinding> findings;
    const QList<LanguageTextRow> &rows = pack.LanguageTextRows;
    for (int r = 0; r < rows.size(); ++r) {
        const LanguageTextRow &row = rows[r];
        const RowMatch match = pack.MatchLanguageRow(row);
        QString original = row.Original;
        QString translation = row.Translation;
        if (row.Partial) {
            // Each display string that holds the text is checked as the replacement inside it makes it.
            if (match.Entries.isEmpty())
                findings.append({r, QStringLiteral("在class中未找到")});
            for (const int entry : match.Entries) {
                const StringEntry &e = session.StringEntries[entry];
                const QString before = e.Replaced ? e.Replacement : e.Text;
                const QString after = LanguagePack::PartialReplacement(row, before);
                if (const ReplaceCheck refusal = session.checkReplacement(entry, after); !refusal.ok()) {
                    findings.append({r, refusal.message});
                    continue;
                }
                if (const ReplaceCheck refusal = session.ownConstantRefusal(entry, after); !refusal.ok()) {
                    findings.append({r, refusal.message});
                    continue;
                }
                for (const TranslationFinding &f : CheckTranslation(before, after))
                    findings.append({r, f.Problem});
            }
            continue;
        }
        if (match.OnlyNames) {
            findings.append({r, QStringLiteral("只在名称中找到")});
        } else if (match.Entries.isEmpty()) {
            findings.append({r, QStringLiteral("在class中未找到")});
        } else if (match.Entries.size() > 1) {
            findings.append({r, QStringLiteral("匹配到%1个字符串").arg(match.Entries.size())});
        } else {
            const int entry = match.Entries.first();
            original = session.StringEntries[entry].Text;
            translation = ReplacementFor(match.Rule, original, row.Translation);
            // What an earlier run left of a text whose display loads took the translation is guarded
            // too; that run is the better reason.
            if (session.displayAlreadyTranslated(entry, translation)) {
                findings.append({r, QStringLiteral("显示处已是译文，其余只用于代码，不会改动")});
                continue;
            }
            if (session.isGuarded(entry)) {
                findings.append({r, QStringLiteral("只用于反射/注解/键名/资源/代码，不会汉化")});
                continue;
            }
            ReplaceCheck refusal = session.checkReplacement(entry, translation);
            // The display loads given a constant of their own move the code: a method or a jump that
            // would grow past what the class format holds refuses the row when it is applied.
            if (refusal.ok())
                refusal = session.ownConstantRefusal(entry, translation);
            if (!refusal.ok()) {
                findings.append({r, refusal.message});
                continue;
            }
        }
        for (const TranslationFinding &f : CheckTranslation(original, translation))
            findings.append({r, f.Problem});
    }
    return findings;
}

} // namespace orvane

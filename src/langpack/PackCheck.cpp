#include "langpack/PackCheck.h"

#include "classfile/ClassSession.h"
#include "classfile/StringCodec.h"
#include "langpack/LanguagePack.h"
#include "langpack/TranslationCheck.h"

namespace orvane
{

QList<RowFinding> CheckLanguageRows(const LanguagePack &pack, const ClassSession &session)
{
    QList<RowFinding> findings;
    const QList<LanguageTextRow> &rows = pack.LanguageTextRows;
    for (int r = 0; r < rows.size(); ++r) {
        const LanguageTextRow &row = rows[r];
        const RowMatch match = pack.MatchLanguageRow(row.Original);
        QString original = row.Original;
        QString translation = row.Translation;
        if (match.OnlyNames) {
            findings.append({r, QStringLiteral("只在名称中找到")});
        } else if (match.Entries.isEmpty()) {
            findings.append({r, QStringLiteral("在class中未找到")});
        } else if (match.Entries.size() > 1) {
            findings.append({r, QStringLiteral("匹配到%1个字符串").arg(match.Entries.size())});
        } else {
            original = session.StringEntries[match.Entries.first()].Text;
            translation = LanguagePack::ReplacementFor(match.Rule, original, row.Translation);
            const qsizetype bytes = EncodeModifiedUtf8(translation).size();
            if (bytes > MaxStringBytes) {
                findings.append({r, QStringLiteral("汉化文本过长（%1 字节），class字符串最多 %2 字节")
                                        .arg(bytes)
                                        .arg(MaxStringBytes)});
                continue;
            }
        }
        for (const TranslationFinding &f : CheckTranslation(original, translation))
            findings.append({r, f.Problem});
    }
    return findings;
}

} // namespace orvane

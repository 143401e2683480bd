// Runtime patch modules read strictly into translations, turned into a class's rows, and written.

#include "langpack/PatchModule.h"

#include "classfile/ClassModel.h"
#include "classfile/ClassReader.h"
#include "classfile/StringCodec.h"
#include "classfile/StringUses.h"
#include "common/FileIO.h"
#include "common/FileWrite.h"
#include "common/StrictJson.h"
#include "common/UserPort.h"
#include "langpack/PackMatching.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numeric>
#include <string>

namespace orvane
{

namespace
{

using Kind = JsonNode::Kind;

// Reads the shape of a module from its elements as they are read; the first failure names its line.
class ModuleShape
{
  public:
    // Every failure message begins with this shown name in brackets, then the line number (see
    // fail), so a user can tell which module and where.
    explicit ModuleShape(const QString &shownName) : file_(QStringLiteral("【%1】").arg(shownName)) {}

    // One element of the module's array, in the file's order: the information, then a translation.
    Outcome take(const JsonNode &item, qsizetype index)
    {
        // Element 0 must be the information object; each of its four keys is optional, and an
        // absent key leaves that field as the default PatchModule holds, while a key whose value
        // is not text fails.
        if (index == 0) {
            if (item.kind != Kind::Object)
                return fail(item.line,
                            QStringLiteral("模块的第一项应是模块信息对象（name、desc、authors、mods）"));
            // Each pair joins a key with a pointer into module_.info, so one loop fills all four
            // fields.
            for (auto [key, field] :
                 {std::pair{u"name", &module_.info.name}, std::pair{u"desc", &module_.info.desc},
                  std::pair{u"authors", &module_.info.authors}, std::pair{u"mods", &module_.info.mods}}) {
                // text has already recorded the failure in failure_; returning it hands that
                // message back to the reader.
                if (!text(item, QString::fromUtf16(key), *field))
                    return failure_;
            }
            return {};
        }
        // Every later element is one translation; number is index + 1, so the element after the
        // information object is named as item 2 in messages.
        ModuleTranslation translation;
        if (!readTranslation(item, int(index) + 1, translation))
            return failure_;
        // Translations keep the file's order, which ModuleRowsFor later follows when it builds
        // rows.
        module_.translations.append(std::move(translation));
        return {};
    }

    // The module, once the whole array `root` was read and its `count` elements taken.
    Result<PatchModule> finish(const JsonNode &root, qsizetype count)
    {
        // The kind of the root is only known once the whole array was read, so a root that is no
        // array is refused here rather than in take.
        if (root.kind != Kind::Array)
            return fail(root.line,
                        QStringLiteral("模块应是一个JSON数组（第一项为模块信息，其后每项一条翻译），"
                                       "这里是%1")
                            .arg(JsonNode::kindWord(root.kind)));
        // With no elements, take never saw index 0, so the module would have no information
        // object.
        if (count == 0)
            return fail(root.line, QStringLiteral("模块是空数组，缺少模块信息"));
        // module_ is moved out, so finish gives a usable module only once per ModuleShape.
        return std::move(module_);
    }

  private:
    // Stores the failure and returns it, so a caller can either return fail(...) directly or
    // return false and let the caller of that one return failure_.
    Failure fail(int line, const QString &why)
    {
        failure_ = Failure{file_ + QStringLiteral("第%1行：").arg(line) + why};
        return failure_;
    }

    // The text of `key` in `object` into `out`, when there is one; false after the failure when it is
    // another kind of value.
    bool text(const JsonNode &object, const QString &key, QString &out)
    {
        // A missing key is not an error: out keeps whatever it held and the read goes on.
        const JsonNode *value = object.member(key);
        if (!value)
            return true;
        if (value->kind != Kind::String) {
            fail(value->line,
                 QStringLiteral("“%1”应是文本，这里是%2").arg(key, JsonNode::kindWord(value->kind)));
            return false;
        }
        out = value->text;
        return true;
    }

    // One key and value, of the translation object itself or of an element of its pairs.
    bool readPair(const JsonNode &object, ModulePair &pair)
    {
        const JsonNode *key = object.member(QStringLiteral("key"));
        const JsonNode *value = object.member(QStringLiteral("value"));
        // Both keys must be present; when both are missing the message names "key", the one
        // checked first.
        if (!key || !value) {
            fail(object.line, QStringLiteral("缺少“%1”").arg(key ? u"value" : u"key"));
            return false;
        }
        // Both members exist here, so text can only fail when one of them is not a string. An
        // empty value is accepted; only the key is refused when empty.
        if (!text(object, QStringLiteral("key"), pair.key) ||
            !text(object, QStringLiteral("value"), pair.value))
            return false;
        // An empty key would be found everywhere, or inside every string of a partial match.
        if (pair.key.isEmpty()) {
            fail(key->line, QStringLiteral("“key”不能为空"));
            return false;
        }
        return true;
    }

    // number is the element's 1-based position, used only in messages.
    bool readTranslation(const JsonNode &item, int number, ModuleTranslation &translation)
    {
        if (item.kind != Kind::Object) {
            fail(item.line, QStringLiteral("第%1项应是一个翻译对象，这里是%2")
                                .arg(number)
                                .arg(JsonNode::kindWord(item.kind)));
            return false;
        }
        // target_class is optional; without it className stays empty, and SelectsClass then treats
        // the translation as selecting every class.
        if (const JsonNode *target = item.member(QStringLiteral("target_class"))) {
            if (target->kind != Kind::Object) {
                fail(
                    target->line,
                    QStringLiteral("“target_class”应是对象，这里是%1").arg(JsonNode::kindWord(target->kind)));
                return false;
            }
            if (!text(*target, QStringLiteral("name"), translation.className) ||
                !text(*target, QStringLiteral("method"), translation.method))
                return false;
        }
        const JsonNode *pairs = item.member(QStringLiteral("pairs"));
        // Without "pairs" the item itself is one pair; if only one of key and value is present,
        // readPair reports the other as missing.
        if (!pairs) {
            if (!item.member(QStringLiteral("key")) && !item.member(QStringLiteral("value"))) {
                fail(item.line, QStringLiteral("第%1项既没有“key”和“value”，也没有“pairs”").arg(number));
                return false;
            }
            ModulePair pair;
            if (!readPair(item, pair))
                return false;
            translation.pairs.append(pair);
            return true;
        }
        // An item may use the pairs form or the single-pair form, never both.
        if (item.member(QStringLiteral("key")) || item.member(QStringLiteral("value"))) {
            fail(item.line, QStringLiteral("第%1项同时有“pairs”和“key”/“value”，只能用其中一种").arg(number));
            return false;
        }
        if (pairs->kind != Kind::Array) {
            fail(pairs->line,
                 QStringLiteral("“pairs”应是数组，这里是%1").arg(JsonNode::kindWord(pairs->kind)));
            return false;
        }
        // An empty pairs array is accepted and gives a translation with no pairs, which
        // ModuleSelects does not count.
        for (const JsonNode &element : pairs->items) {
            if (element.kind != Kind::Object) {
                fail(element.line, QStringLiteral("“pairs”的每一项应是有“key”和“value”的对象，这里是%1")
                                       .arg(JsonNode::kindWord(element.kind)));
                return false;
            }
            ModulePair pair;
            if (!readPair(element, pair))
                return false;
            translation.pairs.append(pair);
        }
        return true;
    }

    QString file_;
    Failure failure_;
    PatchModule module_;
};

// Whether `name` ends in `tail` at a boundary: the whole name, or after a '.' or a '$'.
bool endsAtBoundary(const QString &name, const QString &tail)
{
    // An empty tail never matches, so a selector of "#" alone selects nothing. For
    // "a.b.Outer$Inner", tail "Inner" matches after '$', tail "b.Outer$Inner" after '.', but
    // "nner" fails because 'I' precedes it.
    if (tail.isEmpty() || !name.endsWith(tail))
        return false;
    if (name.size() == tail.size())
        return true;
    const QChar before = name[name.size() - tail.size() - 1];
    return before == u'.' || before == u'$';
}

// toStdString converts to UTF-8, which nlohmann::json expects of its strings.
std::string toStd(const QString &text)
{
    return text.toStdString();
}

} // namespace

bool IsModuleFileName(const QString &path)
{
    // Only the extension decides, in any case: "Mod.JSON" counts as a module file.
    return path.endsWith(u".json", Qt::CaseInsensitive);
}

Result<PatchModule> ParsePatchModule(QByteArrayView bytes, const QString &shownName)
{
    // The elements are read into translations as the reader reaches them, so a module of thousands
    // never stands as a whole tree as well.
    ModuleShape shape(shownName);
    // count ends as index + 1 of the last element handed to the callback, which finish needs to
    // tell an empty array.
    qsizetype count = 0;
    const Result<JsonNode> root =
        ParseStrictJsonArray(bytes, shownName, [&](const JsonNode &item, qsizetype index) -> Outcome {
            count = index + 1;
            return shape.take(item, index);
        });
    // A failure from the JSON reader is returned as it is, with its own message.
    if (!root)
        return root.failure();
    return shape.finish(root.value(), count);
}

Result<PatchModule> ReadPatchModule(const QString &path)
{
    // The path is shown with the platform's separators in every message, including those of the
    // parse.
    const QString shown = QDir::toNativeSeparators(path);
    // The read is capped at kMaxModuleFileSize bytes; each kind of read failure gets its own
    // message below.
    const Result<QByteArray, ReadFailure> read = readWholeFile(path, kMaxModuleFileSize);
    if (read)
        return ParsePatchModule(read.value(), shown);
    const ReadFailure &failure = read.failure();
    const QString failed = QStringLiteral("无法读取模块【%1】：%2");
    switch (failure.kind) {
    case ReadError::Missing:
        return Failure{failed.arg(shown, QStringLiteral("文件不存在"))};
    case ReadError::Folder:
        return Failure{failed.arg(shown, QStringLiteral("这是一个文件夹，不是模块"))};
    case ReadError::NotRegularFile:
        return Failure{failed.arg(shown, QStringLiteral("这不是普通文件，不是模块"))};
    case ReadError::TooBig:
        return Failure{
            failed.arg(shown, QStringLiteral("文件过大，模块不会超过 %1 字节").arg(kMaxModuleFileSize))};
    // For an unreadable file the reader's own reason is shown after the common prefix.
    case ReadError::Unreadable:
        break;
    }
    return Failure{failed.arg(shown, failure.reason)};
}

bool SelectsClass(const QString &selector, const QString &className)
{
    // A class without a name is never selected, not even by an empty selector.
    if (className.isEmpty())
        return false;
    // An empty selector (a translation without target_class name) selects every named class.
    if (selector.isEmpty())
        return true;
    // "@com.x" selects "com.x.A" and "com.x.y.A", but neither "com.xy.A" nor a class named "com.x"
    // itself, because the prefix must be followed by '.'.
    if (selector.startsWith(u'@')) {
        const QString package = selector.mid(1);
        // "@" alone is the root of every package.
        return package.isEmpty() || className.startsWith(package + u'.');
    }
    // "#" selects by a trailing name at a '.' or '$' boundary; any other selector must equal the
    // qualified name.
    if (selector.startsWith(u'#'))
        return endsAtBoundary(className, selector.mid(1));
    return className == selector;
}

bool ModuleSelects(const PatchModule &module, const QString &className)
{
    for (const ModuleTranslation &t : module.translations) {
        // Only translations with at least one pair count, so a module of empty translations
        // selects no class.
        if (!t.pairs.isEmpty() && SelectsClass(t.className, className))
            return true;
    }
    return false;
}

QList<ModuleRow> ModuleRowsFor(const PatchModule &module, const QString &className)
{
    QList<ModuleRow> rows;
    for (const ModuleTranslation &t : module.translations) {
        if (!SelectsClass(t.className, className))
            continue;
        for (const ModulePair &pair : t.pairs) {
            // A value starting with '@' marks a partial replacement, and the '@' is dropped: value
            // "@abc" gives translation "abc" with partial set. The key is kept as it is.
            const bool partial = pair.value.startsWith(u'@');
            rows.append({pair.key, partial ? pair.value.mid(1) : pair.value, t.method, partial});
        }
    }
    return rows;
}

QString QualifiedClassName(QByteArrayView classBytes)
{
    // Reads the structure itself; callers that already hold one use the overload below to avoid a
    // second read.
    return QualifiedClassName(classBytes, ReadClassStructure(classBytes));
}

QString QualifiedClassName(QByteArrayView classBytes, const ClassStructure &structure)
{
    // A malformed class, or a this_class index outside the pool, gives an empty name, which
    // SelectsClass never selects.
    if (!structure.wellFormed || structure.thisClass >= structure.pool.size())
        return {};
    const ConstantEntry &entry = structure.pool[structure.thisClass];
    if (entry.tag != ConstantTag::Class || !structure.isUtf8(entry.first))
        return {};
    // The internal form uses slashes: "a/b/Outer$Inner" becomes "a.b.Outer$Inner", with '$' kept.
    return DecodeModifiedUtf8(structure.utf8Bytes(classBytes, entry.first)).replace(u'/', u'.');
}

QList<ModuleTranslation> ClassModuleTranslations(QByteArrayView classBytes, const QList<StringEntry> &entries,
                                                 const IniPairs &pairs, QStringList *unplaced,
                                                 QStringList *unwritable)
{
    // Without a class name nothing is placed and neither list is touched.
    const QString className = QualifiedClassName(classBytes);
    if (className.isEmpty())
        return {};
    const ClassStructure structure = ReadClassStructure(classBytes);
    const QStringList methodNames = MethodNames(classBytes, structure);
    // Every entry index is a candidate, in order, so each pair is matched against the whole class
    // as the one-click apply would do.
    QList<int> candidates(entries.size());
    std::iota(candidates.begin(), candidates.end(), 0);
    QStringList originals;
    for (const auto &pair : pairs)
        originals.append(pair.first);
    // matches[i] belongs to pairs[i]; all pairs are matched in one walk over the entries.
    const QList<TextMatch> matches = MatchLanguageTexts(originals, entries, candidates);

    struct Placed {
        int entry;
        QString method;
        ModulePair pair;
    };
    QList<Placed> placed;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const TextMatch &match = matches[i];
        // Count is zero both when nothing matched and when only names matched; either way the text
        // goes to unplaced.
        if (match.Count == 0) {
            if (unplaced)
                unplaced->append(pairs[i].first);
            continue;
        }
        // One method only when the one string found is shown from that method alone.
        QString method;
        // When several strings matched, method stays empty and the guarded-use checks below are
        // skipped for that pair.
        if (match.Count == 1) {
            QStringList shownFrom;
            // Only display and config uses with a method index inside methodNames count, each
            // method name once.
            for (const UseSite &site : entries[match.First].UseSites) {
                if ((site.uses & (UseDisplay | UseConfig)) && site.method >= 0 &&
                    site.method < methodNames.size() && !shownFrom.contains(methodNames[site.method]))
                    shownFrom.append(methodNames[site.method]);
            }
            if (shownFrom.size() == 1)
                method = shownFrom.first();
            // The patcher changes every load of the text in the class (or in that method): a load
            // the code needs as it is would change with them.
            const StringEntry &e = entries[match.First];
            // With a method chosen, only loads in that method are checked; methodNames.value gives
            // an empty name for an index out of range, which never equals a chosen method.
            const bool reachesNeeded =
                std::any_of(e.UseSites.cbegin(), e.UseSites.cend(), [&](const UseSite &site) {
                    return NeedsTextAsItIs(site.uses) && site.method >= 0 &&
                           (method.isEmpty() || methodNames.value(site.method) == method);
                });
            // Such a pair would have the module change loads the code relies on, so it is reported
            // as unwritable and left out.
            if (OnlyGuardedUses(e.Uses) || reachesNeeded) {
                if (unwritable)
                    unwritable->append(QStringLiteral("代码按原文使用该文本，模块会一并替换，未写入模块 ") +
                                       pairs[i].first);
                continue;
            }
        }
        const QString &translation = pairs[i].second;
        // A lone surrogate in either text cannot be written as JSON, so the pair is left out
        // rather than mangled.
        if (!pairs[i].first.isValidUtf16() || !translation.isValidUtf16()) {
            if (unwritable)
                unwritable->append(QStringLiteral("含有不成对的代理字符，JSON无法写出，未写入模块 ") +
                                   pairs[i].first);
            continue;
        }
        // ModuleRowsFor would read a value starting with '@' as a partial replacement. That gives
        // the language pack's result only when the text matched exactly one display string by rule
        // 1 and no other display string contains the key, so only then is the pair written.
        if (translation.startsWith(u'@')) {
            const auto display = [&](int entry) {
                return TakesLanguageTexts(entries[entry].Kind) && ClassModel::ShownAsDisplay(entries[entry]);
            };
            const bool alone = match.Count == 1 && match.Rule == 1 && display(match.First) &&
                               std::none_of(candidates.cbegin(), candidates.cend(), [&](int entry) {
                                   return entry != match.First && display(entry) &&
                                          entries[entry].Text.contains(pairs[i].first);
                               });
            if (!alone) {
                if (unwritable)
                    unwritable->append(
                        QStringLiteral("译文以@开头，模块会把它当作部分替换，结果与语言包不同，未写入模块 ") +
                        pairs[i].first);
                continue;
            }
        }
        // An '@' translation is written with one more '@' in front, so reading strips that one and
        // keeps the translation's own: "@x" is written as "@@x".
        placed.append({match.First,
                       method,
                       {pairs[i].first, translation.startsWith(u'@') ? u'@' + translation : translation}});
    }
    // Pairs are ordered by the entry they matched; stable_sort keeps the pack's order among pairs
    // of the same entry.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.entry < b.entry; });
    QList<ModuleTranslation> translations;
    // Maps each method name, the empty one included, to its translation, so pairs of one method
    // end up together.
    QHash<QString, qsizetype> ofMethod;
    for (const Placed &p : std::as_const(placed)) {
        auto it = ofMethod.constFind(p.method);
        if (it == ofMethod.constEnd()) {
            it = ofMethod.insert(p.method, translations.size());
            // Each translation is created the first time its method appears in entry order, and
            // targets the exact qualified class name.
            translations.append({className, p.method, {}});
        }
        translations[*it].pairs.append(p.pair);
    }
    return translations;
}

// Writes the information object first, then one object per translation, always in the pairs form;
// ordered_json keeps keys in the order they are set.
QByteArray PatchModuleBytes(const PatchModule &module)
{
    using Json = nlohmann::ordered_json;
    Json array = Json::array();
    Json info = Json::object();
    info["name"] = toStd(module.info.name);
    info["desc"] = toStd(module.info.desc);
    info["authors"] = toStd(module.info.authors);
    info["mods"] = toStd(module.info.mods);
    array.push_back(std::move(info));
    for (const ModuleTranslation &t : module.translations) {
        Json target = Json::object();
        target["name"] = toStd(t.className);
        // An empty method is left out rather than written as an empty string.
        if (!t.method.isEmpty())
            target["method"] = toStd(t.method);
        Json pairs = Json::array();
        for (const ModulePair &pair : t.pairs)
            pairs.push_back(Json{{"key", toStd(pair.key)}, {"value", toStd(pair.value)}});
        Json object = Json::object();
        object["target_class"] = std::move(target);
        object["pairs"] = std::move(pairs);
        array.push_back(std::move(object));
    }
    // The characters as they are: a translator reads the module too.
    const std::string dumped = array.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    return QByteArray(dumped.data(), qsizetype(dumped.size()));
}

Result<PatchModule> ModuleToSaveInto(const QString &path, const QString &mods)
{
    PatchModule module;
    // An existing file that fails to read refuses the save; a missing file starts from an empty
    // module.
    if (QFileInfo::exists(path)) {
        Result<PatchModule> read = ReadPatchModule(path);
        if (!read)
            return Failure{read.reason() + QStringLiteral("\n模块未保存")};
        module = std::move(read).value();
    }
    // A module without a name takes the file's name without its last suffix: "pack.v2.json" gives
    // "pack.v2".
    if (module.info.name.isEmpty())
        module.info.name = QFileInfo(path).completeBaseName();
    // Empty mods keeps whatever the existing module had.
    if (!mods.isEmpty())
        module.info.mods = mods;
    return module;
}

bool AskModuleInfo(ModuleInfo &info, UserPort &port)
{
    // Name, description and authors are asked in that order, each with its current value passed to
    // the prompt; mods is not asked here.
    for (auto [prompt, field] : {std::pair{QStringLiteral("模块名称："), &info.name},
                                 std::pair{QStringLiteral("模块说明："), &info.desc},
                                 std::pair{QStringLiteral("作者："), &info.authors}}) {
        const std::optional<QString> answer = port.askText(prompt, *field);
        // A missing answer stops at once and returns false; fields answered before it keep their
        // new values.
        if (!answer)
            return false;
        *field = *answer;
    }
    return true;
}

Outcome WriteModule(const QString &path, const PatchModule &module)
{
    // The target is checked before the bytes are built, and both failures share one message shape
    // with the native path.
    if (const Outcome target = CheckWriteTarget(path); !target)
        return Failure{
            QStringLiteral("无法写入模块【%1】：%2").arg(QDir::toNativeSeparators(path), target.reason())};
    if (const Outcome written = WriteFileAtomically(path, PatchModuleBytes(module)); !written)
        return Failure{
            QStringLiteral("无法写入模块【%1】：%2").arg(QDir::toNativeSeparators(path), written.reason())};
    return {};
}

} // namespace orvane

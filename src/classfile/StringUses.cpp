#include "classfile/StringUses.h"

#include "classfile/Consumers.h"
#include "classfile/Instructions.h"
#include "classfile/StringCodec.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace orvane
{

namespace
{

// How far one value is followed: the instructions a walk may pass, and how many fields or returns it
// may follow into other code of the class. A string is consumed within a few instructions of its load
// in nearly all code; the bounds keep the time linear in the size of the class.
constexpr int kMaxSteps = 160;
constexpr int kMaxDepth = 3;
// How many branch targets one walk may queue.
constexpr int kMaxPaths = 8;
// How many instructions before the source a walk may start.
constexpr int kLookBack = 24;

// Instructions after which the next one is reached only by a jump.
bool endsBlock(quint8 op)
{
    return op == OpGoto || op == OpGotoW || op == OpTableSwitch || op == OpLookupSwitch ||
           (op >= 0xac && op <= 0xb1) || op == 0xbf || op == OpJsr || op == OpJsrW || op == OpRet;
}

// A value on the modelled operand stack. Values nobody follows are 0; a value that may carry the
// string has an id of its own, which copies (dup, a local read back) share.
struct Slot {
    int id = 0;
    bool wide = false; // long and double take two words of the stack
};

// What took the value at one place.
struct Taker {
    StringUses uses = 0;
    QString consumer;
};

// The parts of a method descriptor the stack needs: each parameter's width, and the result.
struct Signature {
    std::vector<bool> parameters; // wide or not, in order
    bool returns = false;
    bool returnsWide = false;
    bool returnsReference = false;
};

Signature parseDescriptor(QByteArrayView d)
{
    Signature sig;
    qsizetype i = d.startsWith('(') ? 1 : 0;
    while (i < d.size() && d[i] != ')') {
        const char c = d[i];
        sig.parameters.push_back(c == 'J' || c == 'D');
        while (i < d.size() && d[i] == '[')
            ++i;
        if (i < d.size() && d[i] == 'L') {
            const qsizetype end = d.indexOf(';', i);
            i = end < 0 ? d.size() : end + 1;
        } else {
            ++i;
        }
    }
    if (i + 1 < d.size()) {
        const char r = d[i + 1];
        sig.returns = r != 'V';
        sig.returnsWide = r == 'J' || r == 'D';
        sig.returnsReference = r == 'L' || r == '[';
    }
    return sig;
}

bool isWideType(QByteArrayView fieldDescriptor)
{
    return fieldDescriptor == "J" || fieldDescriptor == "D";
}

// The locals a walk knows the value of: few, so a short list beats a hash.
class Locals
{
  public:
    int value(int slot, int otherwise = 0) const
    {
        for (const auto &[s, id] : slots_) {
            if (s == slot)
                return id;
        }
        return otherwise;
    }
    void insert(int slot, int id)
    {
        for (auto &[s, v] : slots_) {
            if (s == slot) {
                v = id;
                return;
            }
        }
        slots_.emplace_back(slot, id);
    }
    void remove(int slot)
    {
        slots_.erase(
            std::remove_if(slots_.begin(), slots_.end(), [slot](const auto &p) { return p.first == slot; }),
            slots_.end());
    }
    void clear() { slots_.clear(); }
    template <typename F> bool any(F &&f) const
    {
        return std::any_of(slots_.begin(), slots_.end(), [&](const auto &p) { return f(p.second); });
    }

  private:
    std::vector<std::pair<int, int>> slots_;
};

// A member another instruction names: its owner, name and descriptor.
struct MemberRef {
    QByteArrayView owner, name, descriptor;
};

class UseWalker
{
  public:
    UseWalker(QByteArrayView bytes, const ClassStructure &s, const ConsumerTable &consumers)
        : bytes_(bytes), s_(s), consumers_(consumers)
    {
    }

    std::vector<EntryUses> run();

  private:
    // Where a walk starts: instruction `at` of code `code` pushes the value followed.
    // Or, with `parameterSlot` 0 or more, from the start of the code with that local the value; or, with
    // kTopOfStack, from the instruction after `at` with the value on top of the stack.
    std::vector<Taker> walk(int code, size_t at, int depth, int parameterSlot = -1, bool lookBack = false);
    // A walk from a source, first from the source itself and, when that loses the value, again from a
    // few instructions before it (most values are taken right after their load; the look back costs).
    std::vector<Taker> walkFrom(int code, size_t at, int depth)
    {
        std::vector<Taker> takers = walk(code, at, depth);
        if (takers.size() == 1 && takers.front().uses == UseUnknown && takers.front().consumer.isEmpty())
            takers = walk(code, at, depth, -1, true);
        return takers;
    }
    void take(std::vector<Taker> &takers, StringUses uses, QString consumer)
    {
        takers.push_back({uses, std::move(consumer)});
    }
    void takeCall(std::vector<Taker> &takers, int poolIndex, int argument, bool &flows, int depth);
    // A call or field instruction's member and, for a call, its descriptor read: each once a class.
    struct Call {
        bool ready = false;
        MemberRef m;
        Signature sig;
    };
    const Call &call(int poolIndex);
    // The consumer of an argument of a call, and how a site names it; each once a class.
    struct Taking {
        const Consumer *consumer = nullptr;
        QString label;
    };
    const Taking &taking(int poolIndex, int argument);
    // What a method of this class does with its argument `argument`; empty when it has no code here.
    std::vector<Taker> parameterReaders(const MemberRef &m, int argument, int depth);
    // What takes an array whose element instruction `store` (an aastore) stored, its copy on top.
    std::vector<Taker> arrayReaders(int code, size_t store, int depth);
    static constexpr int kTopOfStack = -2;
    std::vector<Taker> fieldReaders(const MemberRef &field, int depth);
    std::vector<Taker> returnReaders(int method, int depth);

    QByteArrayView utf8(int index) const
    {
        return s_.isUtf8(index) ? s_.utf8Bytes(bytes_, index) : QByteArrayView();
    }
    MemberRef member(int poolIndex) const;
    QByteArrayView thisClass() const { return utf8(s_.pool[s_.thisClass].first); }
    QString text(QByteArrayView b) const { return DecodeModifiedUtf8(b); }
    QString callLabel(const MemberRef &m) const
    {
        return text(m.owner) + u'.' + text(m.name) + text(m.descriptor);
    }

    QByteArrayView bytes_;
    const ClassStructure &s_;
    const ConsumerTable &consumers_;
    std::vector<std::optional<DecodedCode>> decoded_; // per entry of s_.codes
    std::vector<std::vector<bool>> targets_;          // per code: instruction indexes that are jumped to
    // Memos of the fields and returns followed: what reads them, once worked out. A key being worked
    // out is present with an empty list, so a cycle ends there.
    QHash<QByteArray, std::vector<Taker>> fieldMemo_;
    QHash<int, std::vector<Taker>> returnMemo_;
    QHash<qint64, std::vector<Taker>> parameterMemo_; // by code index and argument
    QHash<qint64, size_t> fillEnds_;                  // by code index and aastore: the fill's last one
    QHash<qint64, std::vector<Taker>> arrayMemo_;     // by code index and the fill's last aastore
    bool isEnum_ = false;
    std::vector<Call> calls_;       // by pool index
    QHash<qint64, Taking> takings_; // by pool index and argument
};

const UseWalker::Call &UseWalker::call(int poolIndex)
{
    if (calls_.empty())
        calls_.resize(size_t(s_.poolCount));
    Call &c = calls_[size_t(poolIndex)];
    if (!c.ready) {
        c.m = member(poolIndex);
        c.sig = parseDescriptor(c.m.descriptor);
        c.ready = true;
    }
    return c;
}

const UseWalker::Taking &UseWalker::taking(int poolIndex, int argument)
{
    const qint64 key = qint64(poolIndex) << 9 | qint64(argument + 2);
    auto found = takings_.find(key);
    if (found == takings_.end()) {
        const MemberRef &m = call(poolIndex).m;
        Taking t;
        t.consumer = consumers_.find(m.owner, m.name, m.descriptor, argument);
        t.label = callLabel(m) + (argument == ReceiverArgument ? QStringLiteral(" 对象")
                                                               : QStringLiteral(" 参数%1").arg(argument + 1));
        found = takings_.insert(key, t);
    }
    return *found;
}

MemberRef UseWalker::member(int poolIndex) const
{
    MemberRef m;
    if (poolIndex <= 0 || poolIndex >= s_.pool.size())
        return m;
    const ConstantEntry &e = s_.pool[poolIndex];
    int nameAndType = 0;
    switch (e.tag) {
    case ConstantTag::Fieldref:
    case ConstantTag::Methodref:
    case ConstantTag::InterfaceMethodref:
        m.owner = utf8(s_.pool[e.first].first);
        nameAndType = e.second;
        break;
    case ConstantTag::InvokeDynamic:
        nameAndType = e.second;
        break;
    default:
        return m;
    }
    const ConstantEntry &nt = s_.pool[nameAndType];
    m.name = utf8(nt.first);
    m.descriptor = utf8(nt.second);
    return m;
}

void UseWalker::takeCall(std::vector<Taker> &takers, int poolIndex, int argument, bool &flows, int depth)
{
    const Taking &taken = taking(poolIndex, argument);
    const MemberRef &m = call(poolIndex).m;
    if (const Consumer *c = taken.consumer) {
        if (c->flows)
            flows = true;
        else
            take(takers, c->uses, taken.label);
        return;
    }
    // A look at the string itself (its length, whether it is empty) decides nothing about it; what
    // the code does with it next does.
    if (argument == ReceiverArgument && m.owner == "java/lang/String")
        return;
    if (m.owner == thisClass()) {
        // An enum's constants are made with their names as the first argument, which valueOf and
        // the saved data look up.
        if (isEnum_ && m.name == "<init>" && argument == 0 &&
            m.descriptor.startsWith("(Ljava/lang/String;I")) {
            take(takers, UseCode, QStringLiteral("枚举常量名"));
            return;
        }
        // A helper of the class itself: what it does with the argument decides.
        std::vector<Taker> inner = parameterReaders(m, argument, depth + 1);
        if (!inner.empty()) {
            for (Taker &t : inner) {
                if (t.consumer.isEmpty())
                    t.consumer = taken.label;
                takers.push_back(std::move(t));
            }
            return;
        }
    }
    take(takers, UseUnknown, taken.label);
}

std::vector<Taker> UseWalker::arrayReaders(int code, size_t store, int depth)
{
    const auto &ins = decoded_[size_t(code)]->instructions;
    const auto key = [code](size_t at) { return qint64(code) << 32 | qint64(at); };
    size_t end = store;
    if (const auto known = fillEnds_.constFind(key(store)); known != fillEnds_.cend()) {
        end = *known;
    } else {
        // One element is dup, an index, a value pushed by one instruction, aastore.
        const auto pushesIndex = [](quint8 op) {
            return (op >= 0x02 && op <= 0x08) || op == 0x10 || op == 0x11;
        };
        const auto pushesValue = [](quint8 op) {
            return op == 0x01 || op == OpLdc || op == OpLdcW || op == 0xb2 || op == 0x19 ||
                   (op >= 0x2a && op <= 0x2d);
        };
        std::vector<size_t> run{store};
        while (end + 4 < ins.size() && ins[end + 1].opcode == 0x59 && pushesIndex(ins[end + 2].opcode) &&
               pushesValue(ins[end + 3].opcode) && ins[end + 4].opcode == 0x53) {
            end += 4;
            run.push_back(end);
        }
        for (size_t at : run)
            fillEnds_.insert(key(at), end);
    }
    if (const auto known = arrayMemo_.constFind(key(end)); known != arrayMemo_.cend())
        return *known;
    arrayMemo_.insert(key(end), {});
    std::vector<Taker> readers = walk(code, end, depth, kTopOfStack);
    arrayMemo_.insert(key(end), readers);
    return readers;
}

std::vector<Taker> UseWalker::parameterReaders(const MemberRef &m, int argument, int depth)
{
    if (argument == ReceiverArgument || depth > kMaxDepth)
        return {};
    int code = -1;
    for (int c = 0; c < int(s_.codes.size()) && code < 0; ++c) {
        const MemberInfo &method = s_.methods[s_.codes[c].method];
        if (utf8(method.nameIndex) == m.name && utf8(method.descriptorIndex) == m.descriptor)
            code = c;
    }
    if (code < 0 || !decoded_[size_t(code)])
        return {};
    const qint64 key = qint64(code) * 256 + argument;
    if (const auto known = parameterMemo_.constFind(key); known != parameterMemo_.cend())
        return *known;
    parameterMemo_.insert(key, {}); // a helper that calls itself ends here
    const Signature sig = parseDescriptor(m.descriptor);
    constexpr quint16 kStatic = 0x0008;
    int slot = (s_.methods[s_.codes[code].method].accessFlags & kStatic) ? 0 : 1;
    for (int k = 0; k < argument && k < int(sig.parameters.size()); ++k)
        slot += sig.parameters[size_t(k)] ? 2 : 1;
    std::vector<Taker> readers = walk(code, 0, depth, slot);
    parameterMemo_.insert(key, readers);
    return readers;
}

std::vector<Taker> UseWalker::walk(int code, size_t at, int depth, int parameterSlot, bool lookBack)
{
    std::vector<Taker> takers;
    if (!decoded_[size_t(code)])
        return {{UseUnknown, {}}};
    const DecodedCode &dc = *decoded_[size_t(code)];
    const std::vector<bool> &isTarget = targets_[size_t(code)];
    const auto &ins = dc.instructions;

    std::vector<Slot> stack;
    Locals locals;        // slot → id of the value stored there
    bool touched = false; // a followed value may have left the stack or the locals
    std::vector<int> followed;
    int nextId = 1;
    const auto isFollowed = [&](int id) {
        return id != 0 && std::find(followed.begin(), followed.end(), id) != followed.end();
    };
    const auto follow = [&](int id) {
        if (id != 0 && !isFollowed(id))
            followed.push_back(id);
    };
    // The stack below where the walk started is not known; each value taken from there is one value
    // all the same, so an array filled element by element (dup, index, value, aastore) stays one array
    // however far back it was made.
    const auto pop = [&]() -> Slot {
        if (stack.empty())
            return {nextId++, false};
        const Slot top = stack.back();
        stack.pop_back();
        touched = touched || isFollowed(top.id);
        return top;
    };
    const auto push = [&](int id, bool wide = false) { stack.push_back({id, wide}); };
    // Two words off the stack: one long or double, or two other values, top first.
    const auto popWords = [&](int words) {
        std::vector<Slot> taken;
        while (words > 0) {
            const Slot v = pop();
            taken.push_back(v);
            words -= v.wide ? 2 : 1;
        }
        return taken;
    };
    const auto anyFollowedLeft = [&]() {
        for (const Slot &v : stack) {
            if (isFollowed(v.id))
                return true;
        }
        return locals.any(isFollowed);
    };
    const auto compared = [&](const Slot &a, const Slot &b) {
        if (isFollowed(a.id) || isFollowed(b.id))
            take(takers, UseCode, QStringLiteral("比较"));
    };

    // The walk starts a few instructions before the source, at the start of its block when that is
    // near, so that what lies under the value is known: the object a constructor call fills (new, dup),
    // the array an element goes into, the builder a local holds.
    size_t start = at;
    while (lookBack && start > 0 && at - start < size_t(kLookBack) && !isTarget[start] &&
           !endsBlock(ins[start - 1].opcode))
        --start;
    bool started = false;
    int parameterId = 0;
    if (parameterSlot == kTopOfStack) {
        start = at + 1;
        at = size_t(-1);
        push(nextId);
        follow(nextId++);
        started = true;
    } else if (parameterSlot >= 0) {
        // A parameter holds the value from the first instruction on, and keeps it across joins
        // until the method stores something else there.
        start = 0;
        at = size_t(-1);
        parameterId = nextId++;
        follow(parameterId);
        locals.insert(parameterSlot, parameterId);
        started = true;
    }
    // Where a conditional branch leads while a followed value is live: walked after the path being
    // walked ends, each target once, with the stack and locals as they were at the branch.
    struct Path {
        size_t at;
        std::vector<Slot> stack;
        Locals locals;
    };
    std::vector<Path> pending;
    QList<size_t> queued;
    const auto indexOf = [&](qint32 offset) {
        const auto found = std::lower_bound(ins.begin(), ins.end(), offset,
                                            [](const Instruction &x, qint32 t) { return x.offset < t; });
        return size_t(found - ins.begin());
    };
    const auto branchTo = [&](qint32 offset) {
        const size_t target = indexOf(offset);
        if (!started || pending.size() >= size_t(kMaxPaths) || queued.contains(target) || !anyFollowedLeft())
            return;
        queued.append(target);
        pending.push_back({target, stack, locals});
    };
    bool arrived = false; // at the first instruction of a path taken by a branch: its locals hold
    size_t i = start;
    for (int step = 0; step < kMaxSteps && i < ins.size(); ++step) {
        if (started && isTarget[i] && !arrived) {
            // Other paths join here: what a local holds is no longer known.
            const bool parameterKept = parameterId != 0 && locals.value(parameterSlot) == parameterId;
            locals.clear();
            if (parameterKept)
                locals.insert(parameterSlot, parameterId);
            if (!anyFollowedLeft()) {
                if (pending.empty())
                    break;
                i = pending.back().at;
                stack = std::move(pending.back().stack);
                locals = std::move(pending.back().locals);
                pending.pop_back();
                arrived = true;
                continue;
            }
        }
        arrived = false;
        const Instruction &in = ins[i];
        const quint8 op = in.opcode;
        size_t next = i + 1;
        bool ends = false;
        if (op <= 0x11) {
            // nop, constants, bipush, sipush
            if (op != 0x00)
                push(0, op == 0x09 || op == 0x0a || op == 0x0e || op == 0x0f);
        } else if (op <= 0x14) {
            push(0, op == OpLdc2W);
        } else if (op <= 0x2d) {
            // loads: xload with an index, then xload_0..3 by type
            int type = 0;
            int slot = in.index;
            if (op <= 0x19) {
                type = op - 0x15;
            } else {
                type = (op - 0x1a) / 4;
                slot = (op - 0x1a) % 4;
            }
            if (type == 4) {
                // A reference read from a local keeps an identity, so a builder or array it holds
                // is the same value wherever it is read again.
                int id = locals.value(slot, 0);
                if (id == 0) {
                    id = nextId++;
                    locals.insert(slot, id);
                }
                push(id);
            } else
                push(0, type == 1 || type == 3);
        } else if (op <= 0x35) {
            // xaload: an element of a followed array is followed
            pop();
            const Slot array = pop();
            push(op == 0x32 && isFollowed(array.id) ? array.id : 0, op == 0x2f || op == 0x31);
        } else if (op <= 0x4e) {
            int type = 0;
            int slot = in.index;
            if (op <= 0x3a) {
                type = op - 0x36;
            } else {
                type = (op - 0x3b) / 4;
                slot = (op - 0x3b) % 4;
            }
            const Slot v = pop();
            touched = touched || isFollowed(locals.value(slot));
            if (type == 4 && v.id != 0)
                locals.insert(slot, v.id);
            else
                locals.remove(slot);
        } else if (op <= 0x56) {
            // xastore: a followed value stored into an array makes the array followed
            const Slot value = pop();
            pop();
            const Slot array = pop();
            if (op == 0x53 && isFollowed(value.id) && !isFollowed(array.id)) {
                if (!stack.empty() && stack.back().id == array.id) {
                    // An array filled element by element (dup, index, value, aastore): what takes it
                    // is worked out once, from its last element on, for all of its elements.
                    for (Taker &t : arrayReaders(code, i, depth))
                        takers.push_back(std::move(t));
                    stack.back().id = 0;
                } else {
                    follow(array.id);
                }
            }
        } else if (op == 0x57) {
            pop();
        } else if (op == 0x58) {
            popWords(2);
        } else if (op >= 0x59 && op <= 0x5f) {
            const auto stackOp = [&](int below, int copied) {
                // dup family in words: copy the top `copied` words under `below` more words.
                std::vector<Slot> top = popWords(copied);
                std::vector<Slot> under = popWords(below);
                std::reverse(top.begin(), top.end());
                std::reverse(under.begin(), under.end());
                for (const Slot &v : top)
                    stack.push_back(v);
                for (const Slot &v : under)
                    stack.push_back(v);
                for (const Slot &v : top)
                    stack.push_back(v);
            };
            switch (op) {
            case 0x59: // dup
                stackOp(0, 1);
                break;
            case 0x5a: // dup_x1
                stackOp(1, 1);
                break;
            case 0x5b: // dup_x2
                stackOp(2, 1);
                break;
            case 0x5c: // dup2
                stackOp(0, 2);
                break;
            case 0x5d: // dup2_x1
                stackOp(1, 2);
                break;
            case 0x5e: // dup2_x2
                stackOp(2, 2);
                break;
            default: { // swap
                const Slot a = pop();
                const Slot b = pop();
                stack.push_back(a);
                stack.push_back(b);
                break;
            }
            }
        } else if (op <= 0x73) {
            const bool wide = (op - 0x60) % 2 == 1; // the long and double forms
            pop();
            pop();
            push(0, wide);
        } else if (op <= 0x77) {
            const Slot v = pop();
            push(0, v.wide);
        } else if (op <= 0x83) {
            // shifts take an int count; and, or, xor two of a kind
            pop();
            const Slot v = pop();
            push(0, v.wide);
        } else if (op == OpIinc) {
        } else if (op <= 0x93) {
            pop();
            const bool wide =
                op == 0x85 || op == 0x87 || op == 0x8a || op == 0x8c || op == 0x8d || op == 0x8f;
            push(0, wide);
        } else if (op <= 0x98) {
            pop();
            pop();
            push(0);
        } else if (op <= 0x9e || op == 0xc6 || op == 0xc7) {
            const Slot v = pop();
            compared(v, {});
            branchTo(in.target);
        } else if (op <= 0xa6) {
            const Slot a = pop();
            const Slot b = pop();
            compared(a, b);
            branchTo(in.target);
        } else if (op == OpGoto || op == OpGotoW) {
            // Follow the jump: a conditional text (a ? "x" : "y") is consumed after the join.
            const auto found = std::lower_bound(ins.begin(), ins.end(), in.target,
                                                [](const Instruction &x, qint32 t) { return x.offset < t; });
            next = size_t(found - ins.begin());
            locals.clear();
            touched = true;
        } else if (op == OpTableSwitch || op == OpLookupSwitch) {
            const Slot v = pop();
            compared(v, {});
            ends = true;
        } else if (op >= 0xac && op <= 0xb1) {
            const Slot v = op == 0xb1 ? Slot{} : pop();
            if (op == 0xb0 && isFollowed(v.id)) {
                for (Taker &t : returnReaders(s_.codes[code].method, depth + 1))
                    takers.push_back(std::move(t));
            }
            ends = true;
        } else if (op >= 0xb2 && op <= 0xb5) {
            const MemberRef f = member(in.index);
            const bool wide = isWideType(f.descriptor);
            if (op == 0xb2) {
                push(0, wide);
            } else if (op == 0xb4) {
                pop();
                push(0, wide);
            } else {
                const Slot v = pop();
                if (op == 0xb5)
                    pop();
                if (isFollowed(v.id)) {
                    for (Taker &t : fieldReaders(f, depth + 1))
                        takers.push_back(std::move(t));
                }
            }
        } else if (op >= 0xb6 && op <= 0xba) {
            const Call &callee = call(in.index);
            const MemberRef &m = callee.m;
            const Signature &sig = callee.sig;
            // The arguments (and the object called) are looked at where they stand, then taken off.
            const bool hasReceiver = op != 0xb8 && op != 0xba;
            const size_t taken = sig.parameters.size() + (hasReceiver ? 1 : 0);
            while (stack.size() < taken)
                stack.insert(stack.begin(), Slot{nextId++, false});
            const size_t base = stack.size() - sig.parameters.size();
            const Slot receiver = hasReceiver ? stack[base - 1] : Slot{};
            bool flows = false;
            if (op == OpInvokeDynamic) {
                // A concatenation made of the string, or a lambda that captures it.
                bool any = false;
                for (size_t k = base; k < stack.size(); ++k)
                    any = any || isFollowed(stack[k].id);
                if (any) {
                    if (m.name == "makeConcatWithConstants")
                        flows = true;
                    else
                        take(takers, UseUnknown, QStringLiteral("invokedynamic ") + text(m.name));
                }
            } else {
                for (size_t k = base; k < stack.size(); ++k) {
                    if (isFollowed(stack[k].id))
                        takeCall(takers, in.index, int(k - base), flows, depth);
                }
                if (isFollowed(receiver.id))
                    takeCall(takers, in.index, ReceiverArgument, flows, depth);
            }
            for (size_t k = 0; k < taken; ++k)
                pop();
            int result = 0;
            if (flows) {
                result = nextId++;
                follow(result);
                if (hasReceiver)
                    follow(receiver.id);
            }
            if (sig.returns)
                push(result, sig.returnsWide);
        } else if (op == 0xbb) {
            push(nextId++);
        } else if (op == 0xbc || op == 0xbd) {
            pop();
            push(nextId++);
        } else if (op == 0xbe) {
            pop();
            push(0);
        } else if (op == 0xbf) {
            ends = true;
        } else if (op == 0xc0) {
            const Slot v = pop();
            push(v.id);
        } else if (op == 0xc1) {
            pop();
            push(0);
        } else if (op == 0xc2 || op == 0xc3) {
            pop();
        } else if (op == OpMultiANewArray) {
            for (int k = 0; k < in.value; ++k)
                pop();
            push(nextId++);
        } else {
            // jsr, ret: subroutines of old compilers; the walk stops at them
            ends = true;
        }
        if (i == at) {
            // The source pushed the value followed (a load, a field read, a call's result).
            if (stack.empty())
                break;
            stack.back().id = nextId++;
            follow(stack.back().id);
            started = true;
        }
        const bool lost = touched && !anyFollowedLeft();
        touched = false;
        if (started && (ends || lost)) {
            if (pending.empty())
                break;
            next = pending.back().at;
            stack = std::move(pending.back().stack);
            locals = std::move(pending.back().locals);
            pending.pop_back();
            arrived = true;
        }
        i = next;
    }
    if (takers.empty())
        take(takers, UseUnknown, {});
    return takers;
}

std::vector<Taker> UseWalker::fieldReaders(const MemberRef &field, int depth)
{
    const QString label = QStringLiteral("字段 ") + text(field.owner) + u'.' + text(field.name);
    if (field.owner != thisClass() || depth > kMaxDepth)
        return {{UseUnknown, label}};
    const QByteArray key = field.name.toByteArray() + ':' + field.descriptor.toByteArray();
    if (const auto known = fieldMemo_.constFind(key); known != fieldMemo_.cend())
        return known->empty() ? std::vector<Taker>{{UseUnknown, label}} : *known;
    fieldMemo_.insert(key, {});
    std::vector<Taker> readers;
    for (int c = 0; c < int(s_.codes.size()); ++c) {
        if (!decoded_[size_t(c)])
            continue;
        const auto &ins = decoded_[size_t(c)]->instructions;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (ins[k].opcode != 0xb2 && ins[k].opcode != 0xb4)
                continue;
            const MemberRef read = member(ins[k].index);
            if (read.owner != field.owner || read.name != field.name || read.descriptor != field.descriptor)
                continue;
            for (Taker &t : walkFrom(c, k, depth))
                readers.push_back(std::move(t));
        }
    }
    if (readers.empty())
        readers.push_back({UseUnknown, label});
    fieldMemo_.insert(key, readers);
    return readers;
}

std::vector<Taker> UseWalker::returnReaders(int method, int depth)
{
    if (method < 0 || method >= s_.methods.size())
        return {{UseUnknown, QStringLiteral("返回值")}};
    const QString label = QStringLiteral("返回值 ") + MethodLabel(bytes_, s_, method);
    if (depth > kMaxDepth)
        return {{UseUnknown, label}};
    if (const auto known = returnMemo_.constFind(method); known != returnMemo_.cend())
        return known->empty() ? std::vector<Taker>{{UseUnknown, label}} : *known;
    returnMemo_.insert(method, {});
    const MemberInfo &m = s_.methods[method];
    const QByteArrayView name = utf8(m.nameIndex);
    const QByteArrayView descriptor = utf8(m.descriptorIndex);
    std::vector<Taker> readers;
    for (int c = 0; c < int(s_.codes.size()); ++c) {
        if (!decoded_[size_t(c)])
            continue;
        const auto &ins = decoded_[size_t(c)]->instructions;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (ins[k].opcode < 0xb6 || ins[k].opcode > 0xb9)
                continue;
            const MemberRef call = member(ins[k].index);
            if (call.owner != thisClass() || call.name != name || call.descriptor != descriptor)
                continue;
            for (Taker &t : walkFrom(c, k, depth))
                readers.push_back(std::move(t));
        }
    }
    if (readers.empty())
        readers.push_back({UseUnknown, label});
    returnMemo_.insert(method, readers);
    return readers;
}

std::vector<EntryUses> UseWalker::run()
{
    std::vector<EntryUses> uses(size_t(std::max(0, s_.poolCount)));
    if (!s_.wellFormed)
        return uses;
    constexpr quint16 kEnum = 0x4000;
    isEnum_ = (s_.accessFlags & kEnum) != 0;
    decoded_.resize(size_t(s_.codes.size()));
    targets_.resize(size_t(s_.codes.size()));
    for (qsizetype c = 0; c < s_.codes.size(); ++c) {
        const MethodCode &mc = s_.codes[c];
        Result<DecodedCode> decoded = DecodeCode(bytes_.sliced(mc.offset, mc.length));
        if (!decoded)
            continue;
        DecodedCode &dc = decoded.value();
        std::vector<bool> &targets = targets_[size_t(c)];
        targets.assign(dc.instructions.size(), false);
        const auto mark = [&](qint32 offset) {
            const auto found = std::lower_bound(dc.instructions.begin(), dc.instructions.end(), offset,
                                                [](const Instruction &x, qint32 t) { return x.offset < t; });
            if (found != dc.instructions.end() && found->offset == offset)
                targets[size_t(found - dc.instructions.begin())] = true;
        };
        for (const Instruction &in : dc.instructions) {
            if (in.target >= 0)
                mark(in.target);
        }
        for (const SwitchCase &sc : dc.cases)
            mark(sc.target);
        decoded_[size_t(c)] = std::move(dc);
    }

    const auto add = [&](int utf8Index, UseSite site) {
        if (utf8Index <= 0 || size_t(utf8Index) >= uses.size())
            return;
        EntryUses &e = uses[size_t(utf8Index)];
        e.uses |= site.uses;
        e.sites.append(std::move(site));
    };
    const auto addTakers = [&](int utf8Index, const UseSite &where, const std::vector<Taker> &takers) {
        for (const Taker &t : takers) {
            UseSite site = where;
            site.uses = t.uses;
            site.consumer = t.consumer;
            add(utf8Index, std::move(site));
        }
    };

    for (int c = 0; c < int(s_.codes.size()); ++c) {
        if (!decoded_[size_t(c)]) {
            // Code that cannot be decoded: what it loads is not known, so any string may be loaded.
            continue;
        }
        const int method = s_.codes[c].method;
        const auto &ins = decoded_[size_t(c)]->instructions;
        for (size_t k = 0; k < ins.size(); ++k) {
            const Instruction &in = ins[k];
            if (in.opcode == OpLdc || in.opcode == OpLdcW) {
                if (in.index <= 0 || in.index >= s_.pool.size() ||
                    s_.pool[in.index].tag != ConstantTag::String)
                    continue;
                addTakers(s_.pool[in.index].first, {method, in.offset, in.index, 0, {}}, walkFrom(c, k, 0));
            } else if (in.opcode == OpInvokeDynamic) {
                const ConstantEntry &e = s_.pool[in.index];
                if (e.tag != ConstantTag::InvokeDynamic || e.first >= s_.concatStrings.size())
                    continue;
                const QList<int> &strings = s_.concatStrings[e.first];
                if (strings.isEmpty())
                    continue;
                const std::vector<Taker> takers = walkFrom(c, k, 0);
                for (int string : strings)
                    addTakers(s_.pool[string].first, {method, in.offset, string, 0, {}}, takers);
            }
        }
    }

    for (qsizetype a = 0; a < s_.annotationTexts.size(); ++a) {
        const AnnotationPlace &place = s_.annotationPlaces[a];
        QByteArrayView type = utf8(place.typeIndex);
        if (type.startsWith('L') && type.endsWith(';'))
            type = type.sliced(1, type.size() - 2);
        const QByteArrayView element = utf8(place.elementIndex);
        // Annotations are read by code at run time (a framework, the Kotlin runtime, a script
        // bridge): an element no consumer line names as text is needed exactly as it is.
        UseSite site;
        site.uses = UseAnnotation;
        if (!type.isEmpty()) {
            site.consumer = u'@' + text(type) + u'.' + text(element);
            if (const Consumer *c = consumers_.findAnnotation(type, element); c && !c->flows)
                site.uses = c->uses;
        }
        add(s_.annotationTexts[a].second, std::move(site));
    }

    // A string only a field's ConstantValue or a bootstrap argument names, loaded nowhere in this
    // class: other classes read it, so its use is not known here.
    for (int index : s_.utf8Indexes) {
        EntryUses &e = uses[size_t(index)];
        if (e.uses == 0 && (s_.pool[index].uses & (UsedAsText | UsedAsRecipe)))
            e.uses = UseUnknown;
    }
    return uses;
}

} // namespace

QString StringUseLabel(StringUse use)
{
    switch (use) {
    case UseDisplay:
        return QStringLiteral("界面");
    case UseConfig:
        return QStringLiteral("配置");
    case UseLog:
        return QStringLiteral("日志");
    case UseException:
        return QStringLiteral("异常");
    case UseKey:
        return QStringLiteral("键名");
    case UseResource:
        return QStringLiteral("资源");
    case UseReflection:
        return QStringLiteral("反射");
    case UseAnnotation:
        return QStringLiteral("注解");
    case UseCode:
        return QStringLiteral("代码");
    case UseUnknown:
        return QStringLiteral("未知");
    }
    return {};
}

QString StringUseWord(StringUse use)
{
    switch (use) {
    case UseDisplay:
        return QStringLiteral("display");
    case UseConfig:
        return QStringLiteral("config");
    case UseLog:
        return QStringLiteral("log");
    case UseException:
        return QStringLiteral("exception");
    case UseKey:
        return QStringLiteral("key");
    case UseResource:
        return QStringLiteral("resource");
    case UseReflection:
        return QStringLiteral("reflection");
    case UseAnnotation:
        return QStringLiteral("annotation");
    case UseCode:
        return QStringLiteral("code");
    case UseUnknown:
        return QStringLiteral("unknown");
    }
    return {};
}

StringUse StringUseFromWord(QStringView word)
{
    for (StringUse use : AllStringUses) {
        if (word == StringUseWord(use) || word == StringUseLabel(use))
            return use;
    }
    return StringUse(0);
}

QString StringUsesLabel(StringUses uses, QStringView separator)
{
    QString label;
    for (StringUse use : AllStringUses) {
        if (!(uses & use))
            continue;
        if (!label.isEmpty())
            label += separator;
        label += StringUseLabel(use);
    }
    return label;
}

bool OnlyGuardedUses(StringUses uses)
{
    return uses != 0 && (uses & ~GuardedUses) == 0;
}

bool SomeUseNeedsText(const QList<UseSite> &sites)
{
    return std::any_of(sites.cbegin(), sites.cend(),
                       [](const UseSite &site) { return NeedsTextAsItIs(site.uses); });
}

QString MethodLabel(QByteArrayView bytes, const ClassStructure &structure, int method)
{
    if (method < 0 || method >= structure.methods.size())
        return {};
    const MemberInfo &m = structure.methods[method];
    return DecodeModifiedUtf8(structure.utf8Bytes(bytes, m.nameIndex)) +
           DecodeModifiedUtf8(structure.utf8Bytes(bytes, m.descriptorIndex));
}

QStringList MethodNames(QByteArrayView bytes, const ClassStructure &structure)
{
    QStringList names;
    names.reserve(structure.methods.size());
    for (const MemberInfo &m : structure.methods)
        names.append(DecodeModifiedUtf8(structure.utf8Bytes(bytes, m.nameIndex)));
    return names;
}

std::vector<EntryUses> UsesOfStrings(QByteArrayView bytes, const ClassStructure &structure,
                                     const ConsumerTable &consumers)
{
    return UseWalker(bytes, structure, consumers).run();
}

} // namespace orvane

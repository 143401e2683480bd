// Judges a localised jar against its original with ASM, a reader independent of Orvane's own:
//   java -cp asm.jar:asm-tree.jar:asm-analysis.jar:asm-util.jar:. LoadCheck ORIGINAL.jar LOCALISED.jar
// Prints one tab-separated line of five columns per finding, texts escaped as \\ \t \n \r and other
// control characters as a backslash, u and four hex digits:
//   class  method+desc   old  new  consumer     a String loaded by ldc (or a string concatenation's
//                                               recipe) that changed, once per instruction that
//                                               takes it ("-" when nothing does)
//   class  @Type.element old  new  ANNOTATION   an annotation's string value that changed
//   class  field:desc    old  new  CONSTANTVALUE
//   class  method+desc   -    -    VERIFY why   a changed class ASM rejects where it took the original
//   entry  -             -    -    ENTRY what   another entry that changed, is missing or was added
// A consumer is the instruction that pops the text, followed through locals, dup, swap and checkcast:
// "INVOKEVIRTUAL owner.name(desc) recv|argN", "PUTSTATIC owner.name", "ARETURN", "AASTORE", ...
// Ends with 1 when a VERIFY or ENTRY line was printed, 2 when a jar cannot be read, else 0.
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.objectweb.asm.ClassReader;
import org.objectweb.asm.Opcodes;
import org.objectweb.asm.Type;
import org.objectweb.asm.tree.AbstractInsnNode;
import org.objectweb.asm.tree.AnnotationNode;
import org.objectweb.asm.tree.ClassNode;
import org.objectweb.asm.tree.FieldInsnNode;
import org.objectweb.asm.tree.FieldNode;
import org.objectweb.asm.tree.InvokeDynamicInsnNode;
import org.objectweb.asm.tree.LdcInsnNode;
import org.objectweb.asm.tree.MethodInsnNode;
import org.objectweb.asm.tree.MethodNode;
import org.objectweb.asm.tree.analysis.Analyzer;
import org.objectweb.asm.tree.analysis.AnalyzerException;
import org.objectweb.asm.tree.analysis.BasicValue;
import org.objectweb.asm.tree.analysis.SimpleVerifier;
import org.objectweb.asm.tree.analysis.SourceInterpreter;
import org.objectweb.asm.tree.analysis.SourceValue;
import org.objectweb.asm.util.Printer;

public class LoadCheck {
    static final PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    static boolean failed;

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: LoadCheck ORIGINAL.jar LOCALISED.jar");
            System.exit(2);
        }
        Map<String, byte[]> before, after;
        try {
            before = entries(args[0]);
            after = entries(args[1]);
        } catch (Exception e) {
            System.err.println("LoadCheck: " + e);
            System.exit(2);
            return;
        }
        for (Map.Entry<String, byte[]> e : before.entrySet()) {
            String name = e.getKey();
            byte[] old = e.getValue(), now = after.get(name);
            if (now == null)
                fail(name, "ENTRY missing");
            else if (java.util.Arrays.equals(old, now))
                continue;
            else if (name.endsWith(".class"))
                compareClass(name, old, now);
            else
                fail(name, "ENTRY changed");
        }
        for (String name : after.keySet())
            if (!before.containsKey(name))
                fail(name, "ENTRY added");
        out.flush();
        System.exit(failed ? 1 : 0);
    }

    static Map<String, byte[]> entries(String path) throws Exception {
        Map<String, byte[]> map = new LinkedHashMap<>();
        try (ZipFile zip = new ZipFile(path)) {
            for (Enumeration<? extends ZipEntry> it = zip.entries(); it.hasMoreElements();) {
                ZipEntry entry = it.nextElement();
                if (!entry.isDirectory())
                    map.put(entry.getName(), zip.getInputStream(entry).readAllBytes());
            }
        }
        return map;
    }

    static void fail(String where, String what) {
        failed = true;
        out.println(escape(where) + "\t-\t-\t-\t" + escape(what));
    }

    static void line(String owner, String where, String old, String now, String what) {
        out.println(escape(owner) + "\t" + escape(where) + "\t" + escape(old) + "\t" + escape(now) + "\t" + escape(what));
    }

    static String escape(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            if (c == '\\') b.append("\\\\");
            else if (c == '\t') b.append("\\t");
            else if (c == '\n') b.append("\\n");
            else if (c == '\r') b.append("\\r");
            else if (c < 0x20) b.append(String.format("\\u%04X", (int) c));
            else b.append(c);
        }
        return b.toString();
    }

    // ASM 9.4 refuses class files newer than Java 20 by their version alone; the mods of today are
    // Java 21 with nothing a reader of Java 20 does not know, so the copy read here is labelled 20.
    static ClassNode read(byte[] bytes) {
        byte[] copy = bytes.clone();
        if (copy.length > 8 && ((copy[6] & 0xFF) << 8 | (copy[7] & 0xFF)) > Opcodes.V20) {
            copy[6] = (byte) (Opcodes.V20 >> 8);
            copy[7] = (byte) Opcodes.V20;
        }
        ClassNode node = new ClassNode();
        new ClassReader(copy).accept(node, 0);
        return node;
    }

    static void compareClass(String entry, byte[] oldBytes, byte[] newBytes) {
        ClassNode old, now;
        try {
            old = read(oldBytes);
        } catch (RuntimeException e) {
            return; // ASM cannot read the original either: nothing to judge the change by
        }
        try {
            now = read(newBytes);
        } catch (RuntimeException e) {
            fail(entry, "VERIFY unreadable: " + e);
            return;
        }
        Map<String, MethodNode> oldMethods = new HashMap<>();
        for (MethodNode m : old.methods)
            oldMethods.put(m.name + m.desc, m);
        for (MethodNode m : now.methods) {
            MethodNode o = oldMethods.remove(m.name + m.desc);
            String why = verify(now, m);
            if (why != null && (o == null || !why.equals(verify(old, o)))) {
                failed = true;
                line(now.name, m.name + m.desc, "-", "-", "VERIFY " + why);
            }
            if (o != null)
                compareLoads(now.name, o, m);
        }
        for (String missing : oldMethods.keySet()) {
            failed = true;
            line(now.name, missing, "-", "-", "VERIFY method missing");
        }
        compareAnnotations(now.name, old, now);
        Map<String, FieldNode> oldFields = new HashMap<>();
        for (FieldNode f : old.fields)
            oldFields.put(f.name + ":" + f.desc, f);
        for (FieldNode f : now.fields) {
            FieldNode o = oldFields.get(f.name + ":" + f.desc);
            if (o != null && o.value instanceof String && f.value instanceof String && !o.value.equals(f.value))
                line(now.name, f.name + ":" + f.desc, (String) o.value, (String) f.value, "CONSTANTVALUE");
        }
    }

    // Why ASM's verifier rejects the method, or null. Types outside the class are not on this JVM's
    // class path; the verifier takes them as fitting, since a text's change never changes a type.
    static String verify(ClassNode owner, MethodNode method) {
        if (method.instructions.size() == 0)
            return null;
        List<Type> interfaces = new ArrayList<>();
        for (String i : owner.interfaces)
            interfaces.add(Type.getObjectType(i));
        SimpleVerifier verifier = new SimpleVerifier(Opcodes.ASM9, Type.getObjectType(owner.name),
                owner.superName == null ? null : Type.getObjectType(owner.superName), interfaces,
                (owner.access & Opcodes.ACC_INTERFACE) != 0) {
            @Override
            protected boolean isAssignableFrom(Type t, Type u) {
                try {
                    return super.isAssignableFrom(t, u);
                } catch (RuntimeException | LinkageError e) {
                    return true;
                }
            }

            @Override
            protected boolean isSubTypeOf(BasicValue value, BasicValue expected) {
                try {
                    return super.isSubTypeOf(value, expected);
                } catch (RuntimeException | LinkageError e) {
                    return true;
                }
            }

            @Override
            protected boolean isInterface(Type t) {
                try {
                    return super.isInterface(t);
                } catch (RuntimeException | LinkageError e) {
                    return false;
                }
            }

            @Override
            protected Type getSuperClass(Type t) {
                try {
                    return super.getSuperClass(t);
                } catch (RuntimeException | LinkageError e) {
                    return null;
                }
            }
        };
        try {
            new Analyzer<>(verifier).analyze(owner.name, method);
            return null;
        } catch (AnalyzerException | RuntimeException e) {
            return e.getMessage();
        }
    }

    // The texts an instruction puts on the stack: a String ldc's constant, or the String arguments of
    // an invokedynamic's bootstrap (a string concatenation's recipe and constants).
    static List<String> texts(AbstractInsnNode insn) {
        List<String> texts = new ArrayList<>();
        if (insn instanceof LdcInsnNode && ((LdcInsnNode) insn).cst instanceof String)
            texts.add((String) ((LdcInsnNode) insn).cst);
        else if (insn instanceof InvokeDynamicInsnNode)
            for (Object arg : ((InvokeDynamicInsnNode) insn).bsmArgs)
                if (arg instanceof String)
                    texts.add((String) arg);
        return texts;
    }

    static List<Integer> textLoads(MethodNode m) {
        List<Integer> at = new ArrayList<>();
        for (int i = 0; i < m.instructions.size(); i++)
            if (!texts(m.instructions.get(i)).isEmpty())
                at.add(i);
        return at;
    }

    // The text loads of the old and new method are paired by their place, or by their order when the
    // code changed in length.
    static void compareLoads(String owner, MethodNode old, MethodNode now) {
        List<Integer> oldAt = textLoads(old), newAt = textLoads(now);
        boolean sameLength = old.instructions.size() == now.instructions.size();
        Taker taker = null;
        for (int k = 0; k < newAt.size(); k++) {
            int i = newAt.get(k);
            int j = sameLength ? i : k < oldAt.size() ? oldAt.get(k) : -1;
            if (j < 0)
                continue;
            List<String> was = texts(old.instructions.get(j)), is = texts(now.instructions.get(i));
            for (int t = 0; t < Math.min(was.size(), is.size()); t++) {
                if (was.get(t).equals(is.get(t)))
                    continue;
                if (taker == null)
                    taker = Taker.of(owner, now);
                List<String> consumers = taker.consumersOf(now.instructions.get(i));
                if (consumers.isEmpty())
                    consumers = List.of("-");
                for (String consumer : consumers)
                    line(owner, now.name + now.desc, was.get(t), is.get(t), consumer);
            }
        }
    }

    // Records, for each instruction the analysis runs, the sources of the values it pops, by position.
    static final class Taker extends SourceInterpreter {
        final Map<AbstractInsnNode, List<Set<AbstractInsnNode>>> popped = new LinkedHashMap<>();

        Taker() {
            super(Opcodes.ASM9);
        }

        static Taker of(String owner, MethodNode method) {
            Taker taker = new Taker();
            try {
                new Analyzer<>(taker).analyze(owner, method);
            } catch (AnalyzerException | RuntimeException e) {
                // The verification reports the method; what was recorded up to here still counts.
            }
            return taker;
        }

        void take(AbstractInsnNode insn, List<? extends SourceValue> values) {
            List<Set<AbstractInsnNode>> sources = popped.computeIfAbsent(insn, k -> new ArrayList<>());
            for (int i = 0; i < values.size(); i++) {
                if (sources.size() <= i)
                    sources.add(new HashSet<>());
                sources.get(i).addAll(values.get(i).insns);
            }
        }

        @Override
        public SourceValue copyOperation(AbstractInsnNode insn, SourceValue value) {
            take(insn, List.of(value));
            return super.copyOperation(insn, value);
        }

        @Override
        public SourceValue unaryOperation(AbstractInsnNode insn, SourceValue value) {
            take(insn, List.of(value));
            return super.unaryOperation(insn, value);
        }

        @Override
        public SourceValue binaryOperation(AbstractInsnNode insn, SourceValue a, SourceValue b) {
            take(insn, List.of(a, b));
            return super.binaryOperation(insn, a, b);
        }

        @Override
        public SourceValue ternaryOperation(AbstractInsnNode insn, SourceValue a, SourceValue b, SourceValue c) {
            take(insn, List.of(a, b, c));
            return super.ternaryOperation(insn, a, b, c);
        }

        @Override
        public SourceValue naryOperation(AbstractInsnNode insn, List<? extends SourceValue> values) {
            take(insn, values);
            return super.naryOperation(insn, values);
        }

        @Override
        public void returnOperation(AbstractInsnNode insn, SourceValue value, SourceValue expected) {
            take(insn, List.of(value));
        }

        // Locals, dup, swap and checkcast pass the text on unchanged; what takes it from them takes it.
        static boolean passesOn(AbstractInsnNode insn) {
            int op = insn.getOpcode();
            return op == Opcodes.ALOAD || op == Opcodes.ASTORE || op == Opcodes.CHECKCAST || op == Opcodes.SWAP
                    || (op >= Opcodes.DUP && op <= Opcodes.DUP2_X2);
        }

        List<String> consumersOf(AbstractInsnNode load) {
            Set<AbstractInsnNode> holders = new HashSet<>(Collections.singleton(load));
            Set<String> found = new java.util.TreeSet<>();
            for (boolean grew = true; grew;) {
                grew = false;
                for (Map.Entry<AbstractInsnNode, List<Set<AbstractInsnNode>>> e : popped.entrySet()) {
                    for (int pos = 0; pos < e.getValue().size(); pos++) {
                        if (Collections.disjoint(e.getValue().get(pos), holders))
                            continue;
                        if (passesOn(e.getKey()))
                            grew |= holders.add(e.getKey());
                        else
                            found.add(describe(e.getKey(), pos));
                    }
                }
            }
            return new ArrayList<>(found);
        }

        static String describe(AbstractInsnNode insn, int pos) {
            String op = Printer.OPCODES[insn.getOpcode()];
            if (insn instanceof MethodInsnNode) {
                MethodInsnNode m = (MethodInsnNode) insn;
                boolean hasReceiver = insn.getOpcode() != Opcodes.INVOKESTATIC;
                String arg = hasReceiver ? (pos == 0 ? "recv" : "arg" + (pos - 1)) : "arg" + pos;
                return op + " " + m.owner + "." + m.name + m.desc + " " + arg;
            }
            if (insn instanceof InvokeDynamicInsnNode) {
                InvokeDynamicInsnNode d = (InvokeDynamicInsnNode) insn;
                return op + " " + d.name + d.desc + " " + d.bsm.getOwner() + "." + d.bsm.getName() + " arg" + pos;
            }
            if (insn instanceof FieldInsnNode) {
                FieldInsnNode f = (FieldInsnNode) insn;
                return op + " " + f.owner + "." + f.name + (insn.getOpcode() == Opcodes.PUTFIELD && pos == 0 ? " recv" : "");
            }
            if (insn.getOpcode() == Opcodes.AASTORE && pos != 2)
                return op + (pos == 0 ? " array" : " index");
            return op;
        }
    }

    // Annotations of the class, its fields, methods and parameters, and the defaults of an annotation
    // type's elements, paired by place.
    static void compareAnnotations(String owner, ClassNode old, ClassNode now) {
        compareLists(owner, old.visibleAnnotations, now.visibleAnnotations);
        compareLists(owner, old.invisibleAnnotations, now.invisibleAnnotations);
        compareLists(owner, old.visibleTypeAnnotations, now.visibleTypeAnnotations);
        compareLists(owner, old.invisibleTypeAnnotations, now.invisibleTypeAnnotations);
        Map<String, FieldNode> fields = new HashMap<>();
        for (FieldNode f : old.fields)
            fields.put(f.name + f.desc, f);
        for (FieldNode f : now.fields) {
            FieldNode o = fields.get(f.name + f.desc);
            if (o == null)
                continue;
            compareLists(owner, o.visibleAnnotations, f.visibleAnnotations);
            compareLists(owner, o.invisibleAnnotations, f.invisibleAnnotations);
            compareLists(owner, o.visibleTypeAnnotations, f.visibleTypeAnnotations);
            compareLists(owner, o.invisibleTypeAnnotations, f.invisibleTypeAnnotations);
        }
        Map<String, MethodNode> methods = new HashMap<>();
        for (MethodNode m : old.methods)
            methods.put(m.name + m.desc, m);
        for (MethodNode m : now.methods) {
            MethodNode o = methods.get(m.name + m.desc);
            if (o == null)
                continue;
            compareLists(owner, o.visibleAnnotations, m.visibleAnnotations);
            compareLists(owner, o.invisibleAnnotations, m.invisibleAnnotations);
            compareLists(owner, o.visibleTypeAnnotations, m.visibleTypeAnnotations);
            compareLists(owner, o.invisibleTypeAnnotations, m.invisibleTypeAnnotations);
            compareParameters(owner, o.visibleParameterAnnotations, m.visibleParameterAnnotations);
            compareParameters(owner, o.invisibleParameterAnnotations, m.invisibleParameterAnnotations);
            compareValue(owner, "@" + owner + "." + m.name, o.annotationDefault, m.annotationDefault);
        }
    }

    static void compareParameters(String owner, List<AnnotationNode>[] old, List<AnnotationNode>[] now) {
        if (old == null || now == null)
            return;
        for (int i = 0; i < Math.min(old.length, now.length); i++)
            compareLists(owner, old[i], now[i]);
    }

    static void compareLists(String owner, List<? extends AnnotationNode> old, List<? extends AnnotationNode> now) {
        if (old == null || now == null)
            return;
        for (int i = 0; i < Math.min(old.size(), now.size()); i++)
            compareAnnotation(owner, "", old.get(i), now.get(i));
    }

    static void compareAnnotation(String owner, String path, AnnotationNode old, AnnotationNode now) {
        if (old.values == null || now.values == null)
            return;
        String type = "@" + Type.getType(now.desc).getInternalName();
        for (int i = 0; i + 1 < Math.min(old.values.size(), now.values.size()); i += 2)
            compareValue(owner, path + type + "." + now.values.get(i), old.values.get(i + 1), now.values.get(i + 1));
    }

    static void compareValue(String owner, String path, Object old, Object now) {
        if (old instanceof String && now instanceof String) {
            if (!old.equals(now))
                line(owner, path, (String) old, (String) now, "ANNOTATION");
        } else if (old instanceof String[] && now instanceof String[]) {
            String[] o = (String[]) old, n = (String[]) now; // an enum constant: its type and its name
            if (o.length == 2 && n.length == 2 && !o[1].equals(n[1]))
                line(owner, path, o[1], n[1], "ANNOTATION");
        } else if (old instanceof List && now instanceof List) {
            List<?> o = (List<?>) old, n = (List<?>) now;
            for (int i = 0; i < Math.min(o.size(), n.size()); i++)
                compareValue(owner, path + "[" + i + "]", o.get(i), n.get(i));
        } else if (old instanceof AnnotationNode && now instanceof AnnotationNode) {
            compareAnnotation(owner, path + "/", (AnnotationNode) old, (AnnotationNode) now);
        }
    }
}

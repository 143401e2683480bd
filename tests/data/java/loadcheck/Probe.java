// What the test of LoadCheck itself changes: each text is taken by another kind of instruction, one
// through locals, and one is an annotation's value.
@Probe.Note("probe-note")
public class Probe {
    @interface Note {
        String value();
    }

    static String field;

    static boolean compare(String s) {
        return s.equals("probe-compare");
    }

    static String give() {
        return "probe-return";
    }

    static void keep() {
        field = "probe-field";
    }

    static Object[] list() {
        return new Object[] {"probe-array"};
    }

    static boolean throughLocals() {
        String s = "probe-local";
        String t = s;
        return t.startsWith("x");
    }
}

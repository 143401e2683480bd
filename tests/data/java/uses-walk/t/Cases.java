package t;

import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;

// Each text below is taken in one way; tst_string_uses knows which use each must get.
class Show {
    static void text(String s) {}
    static void texts(String[] s) {}
}

class Log {
    static void line(String format, Object... args) {}
}

class Keys {
    static String key(String k) { return k; }
}

class Elsewhere {
    static void take(String s) {}
}

@Retention(RetentionPolicy.RUNTIME)
@interface Marker {
    String value();
}

enum Mode {
    ALPHA, BETA
}

public class Cases {
    static String field = "field value";

    public void run() {}
    public void Both() {}

    static String label() { return "returned"; }

    static void say(String s) {
        if (s.isEmpty())
            return;
        Show.text(s);
    }

    @Marker("annotated")
    void cases(boolean flag, int n, String[] args) throws Exception {
        Show.text("direct");
        String s = "stored";
        Show.text(s);
        Show.text(flag ? "when yes" : "when no");
        Show.text(new StringBuilder("built ").append("and more").append(n).toString());
        Show.text("joined " + n + " by the compiler");
        Show.text(String.format("formatted %s", "format argument"));
        Log.line("logged {}", n);
        Show.text(Keys.key("key.looked.up"));
        getClass().getMethod("run");
        switch (args[0]) {
        case "first case":
            break;
        case "second case":
            break;
        default:
            break;
        }
        if (n < 0)
            throw new IllegalStateException("broken state");
        Show.text(field);
        Show.text(label());
        say("through a helper");
        Show.texts(new String[] {"element one", "element two"});
        Show.text("Both");
        getClass().getMethod("Both");
        Elsewhere.take("taken elsewhere");
        "discarded".length();
        Show.texts(new String[] {"far 0", "far 1", "far 2", "far 3", "far 4", "far 5", "far 6", "far 7",
                                 "far 8", "far 9", "far 10", "far 11", "far 12", "far 13", "far 14", "far 15",
                                 "far 16", "far 17", "far 18", "far 19", "far 20", "far 21", "far 22", "far 23",
                                 "far 24", "far 25", "far 26", "far 27", "far 28", "far 29", "far 30", "far 31",
                                 "far 32", "far 33", "far 34", "far 35", "far 36", "far 37", "far 38", "far 39",
                                 "far 40", "far 41", "far 42", "far 43", "far 44", "far 45", "far 46", "far last"});
    }
}

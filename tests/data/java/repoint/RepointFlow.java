// The same texts shown to the player (show, println, a Label) and named for the code (a method found by
// reflection, a string switch, an exception message) inside branches, loops, both kinds of switch,
// exception handlers and an object built from a choice, so the code around each load has to move.
public class RepointFlow {
    static final class Label {
        final String text;

        Label(String text) {
            this.text = text;
        }
    }

    static void show(String text) {
        System.out.println(text);
    }

    public static void Start() {}

    public static void Stop() {}

    static String byTable(int kind) throws Exception {
        switch (kind) {
        case 0:
            show("Start");
            return "table shown";
        case 1:
            return RepointFlow.class.getMethod("Start").getName();
        case 2:
            show("Stop");
            return "table shown";
        case 3:
            return RepointFlow.class.getMethod("Stop").getName();
        default:
            return "table none";
        }
    }

    static String byLookup(int kind) throws Exception {
        switch (kind) {
        case -1000:
            show("Start");
            return "lookup shown";
        case 7:
            return RepointFlow.class.getMethod("Start").getName();
        case 100000:
            show("Stop");
            return "lookup shown";
        default:
            return RepointFlow.class.getMethod("Stop").getName();
        }
    }

    static int loop(int count) throws Exception {
        int found = 0;
        for (int i = 0; i < count; i++) {
            if (i % 2 == 0)
                show("Start");
            else if (RepointFlow.class.getMethod("Start") != null)
                found++;
        }
        return found;
    }

    static void guarded(boolean fail) {
        try {
            show("Start");
            if (fail)
                throw new IllegalStateException("Stop");
        } catch (IllegalStateException e) {
            show("Stop");
            System.out.println(e.getMessage());
        } finally {
            show("Start");
        }
    }

    static void chosen(boolean start) {
        Label label = new Label(start ? "Start" : "Stop");
        System.out.println(label.text);
        switch (start ? "Start" : "Stop") {
        case "Start":
            System.out.println("switch on start");
            break;
        case "Stop":
            System.out.println("switch on stop");
            break;
        default:
            System.out.println("switch on neither");
        }
    }

    public static void main(String[] args) throws Exception {
        for (int kind = 0; kind < 5; kind++)
            System.out.println(byTable(kind));
        for (int kind : new int[] {-1000, 7, 100000, 8})
            System.out.println(byLookup(kind));
        System.out.println(loop(4));
        guarded(false);
        guarded(true);
        chosen(true);
        chosen(false);
    }
}

package mod.example;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Function;

// A machine block as a mod writes one: texts for its screen and tooltips, a mode enum with display
// names, a method named like a text it shows, string switches, concatenations, lambdas, an anonymous
// class, and a static table of texts built when the class is initialised.
@Config(comment = "Energy machines", category = "machines")
public class EnergyBlock implements Describable {
    public enum Mode {
        IDLE("Idle"),
        WORKING("Working"),
        BLOCKED("Blocked: output full");

        private final String label;

        Mode(String label) {
            this.label = label;
        }

        public String label() {
            return label;
        }
    }

    public static final String TITLE = "Energy Cell";
    static final String LORE = "Deep below the mountains the old dwarves kept their forges burning "
        + "with a fire that never went out. This cell is said to hold a spark of it, and whoever "
        + "carries it will never be cold again, though the spark grows restless when it is left alone "
        + "for too long in the dark.";
    static final Map<String, String> TOOLTIPS = new LinkedHashMap<>();

    static {
        TOOLTIPS.put("input", "Accepts power from any side");
        TOOLTIPS.put("output", "Sends power to the block in front");
        TOOLTIPS.put("Charge", "Right-click to charge a tool");
    }

    @Config(comment = "How much energy the cell holds", min = 1000, aliases = {"capacity", "size"})
    public static int capacity = 100000;

    private int stored;
    private Mode mode = Mode.IDLE;
    private final List<Runnable> listeners = new ArrayList<>();

    public String Charge() {
        return "Charge";
    }

    @Override
    public String describe() {
        return TITLE + ": " + stored + " / " + capacity + " FE (" + mode.label() + ")";
    }

    public String status(String key) {
        switch (key) {
        case "empty":
            return "The cell is empty";
        case "full":
            return "The cell is full";
        default:
            return "Stored " + stored + " FE";
        }
    }

    public void insert(int amount) {
        if (amount < 0) {
            throw new IllegalArgumentException("Cannot insert a negative amount: " + amount);
        }
        stored = Math.min(capacity, stored + amount);
        mode = stored == capacity ? Mode.BLOCKED : Mode.WORKING;
        listeners.forEach(Runnable::run);
    }

    public void onChange(Runnable listener) {
        listeners.add(listener);
    }

    public Function<Integer, String> formatter() {
        return value -> String.format("%d FE of %d", value, capacity);
    }

    public Describable tooltip(final String key) {
        return new Describable() {
            @Override
            public String describe() {
                String text = TOOLTIPS.get(key);
                return text != null ? text : "No tooltip for " + key;
            }
        };
    }
}

package mod.example;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// A registry of things by name, as mods keep items and blocks: generic, with varargs, a nested static
// class, exceptions with messages, and names that are also shown to the player.
public final class Registry<T extends Describable> {
    public static final class Entry<T> {
        final String name;
        final T value;

        Entry(String name, T value) {
            this.name = name;
            this.value = value;
        }

        @Override
        public String toString() {
            return "Entry " + name;
        }
    }

    private static final Registry<EnergyBlock> BLOCKS = new Registry<>("blocks");
    private final String kind;
    private final Map<String, Entry<T>> entries = new HashMap<>();

    static {
        BLOCKS.register("energy_cell", new EnergyBlock());
    }

    Registry(String kind) {
        this.kind = kind;
    }

    @SafeVarargs
    public final List<String> names(T... values) {
        List<String> out = new ArrayList<>();
        for (T value : values) {
            out.add(value.describe());
        }
        return Collections.unmodifiableList(out);
    }

    public synchronized void register(String name, T value) {
        if (entries.containsKey(name)) {
            throw new IllegalStateException("Duplicate " + kind + " entry: " + name);
        }
        entries.put(name, new Entry<>(name, value));
    }

    public T get(String name) {
        Entry<T> entry = entries.get(name);
        if (entry == null) {
            throw new IllegalArgumentException("Unknown " + kind + ": " + name);
        }
        return entry.value;
    }

    public static Registry<EnergyBlock> blocks() {
        try {
            return BLOCKS;
        } finally {
            System.getProperty("mod.example.debug", "off");
        }
    }
}

package dev.latvian.mods.kubejs.script;

public interface BindingRegistry {
    void add(String name, Object value);
}

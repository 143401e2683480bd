package net.minecraft.network.chat;

public interface Component {
    static MutableComponent literal(String text) {
        return new MutableComponent(text);
    }

    static MutableComponent translatable(String key) {
        return new MutableComponent(key);
    }

    static MutableComponent translatable(String key, Object... arguments) {
        return new MutableComponent(key);
    }

    static Component nullToEmpty(String text) {
        return new MutableComponent(text);
    }

    String getString();
}

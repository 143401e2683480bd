package net.minecraft.network.chat;

// Component as Forge 1.19–1.20.4 runs it: literal, translatable, translatable with arguments,
// translatableWithFallback, nullToEmpty.
public interface Component {
    static MutableComponent m_237113_(String text) {
        return new MutableComponent();
    }

    static MutableComponent m_237115_(String key) {
        return new MutableComponent();
    }

    static MutableComponent m_237110_(String key, Object... arguments) {
        return new MutableComponent();
    }

    static MutableComponent m_264568_(String key, String fallback) {
        return new MutableComponent();
    }

    static Component m_130674_(String text) {
        return new MutableComponent();
    }
}

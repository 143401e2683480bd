package net.minecraft.client.resources.language;

public final class I18n {
    // get(String, Object...)
    public static String m_118938_(String key, Object... arguments) {
        return key;
    }
}

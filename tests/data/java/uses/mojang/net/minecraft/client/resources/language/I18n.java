package net.minecraft.client.resources.language;

public final class I18n {
    public static String get(String key, Object... arguments) {
        return key;
    }
}

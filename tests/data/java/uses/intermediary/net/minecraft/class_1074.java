package net.minecraft;

// I18n
public final class class_1074 {
    // translate(String, Object...)
    public static String method_4662(String key, Object... arguments) {
        return key;
    }
}

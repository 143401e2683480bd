package net.minecraft.client.resources;

public class I18n {
    // format(String, Object...)
    public static String func_135052_a(String key, Object... arguments) {
        return key;
    }
}

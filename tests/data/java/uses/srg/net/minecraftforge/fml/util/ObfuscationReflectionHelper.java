package net.minecraftforge.fml.util;

import java.lang.reflect.Field;
import java.lang.reflect.Method;

public final class ObfuscationReflectionHelper {
    public static Field findField(Class<?> owner, String name) {
        return null;
    }

    public static Method findMethod(Class<?> owner, String name, Class<?>... parameters) {
        return null;
    }
}

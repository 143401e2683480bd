package com.google.common.base;

public final class Preconditions {
    public static void checkArgument(boolean expression, Object errorMessage) {}

    public static void checkState(boolean expression, String template, Object... arguments) {}
}

package net.minecraft;

// Identifier
public final class class_2960 {
    private class_2960() {}

    // of(String, String)
    public static class_2960 method_60655(String namespace, String path) {
        return new class_2960();
    }

    // tryParse(String)
    public static class_2960 method_12829(String id) {
        return null;
    }
}

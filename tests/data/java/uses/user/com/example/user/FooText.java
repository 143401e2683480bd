package com.example.user;

// A helper of the mod's own that makes a chat text; no shipped consumer knows it.
public final class FooText {
    private final String text;

    private FooText(String text) {
        this.text = text;
    }

    public static FooText literal(String text) {
        return new FooText(text);
    }
}

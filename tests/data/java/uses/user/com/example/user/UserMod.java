package com.example.user;

// Hands its greeting to the mod's own text helper.
public class UserMod {
    static FooText greeting() {
        return FooText.literal("Welcome aboard");
    }
}

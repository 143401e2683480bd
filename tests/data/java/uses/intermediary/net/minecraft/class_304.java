package net.minecraft;

// KeyBinding
public class class_304 {
    public class_304(String translationKey, int code, String category) {}
}

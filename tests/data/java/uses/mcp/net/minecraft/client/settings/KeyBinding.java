package net.minecraft.client.settings;

public class KeyBinding {
    public KeyBinding(String description, int keyCode, String category) {}
}

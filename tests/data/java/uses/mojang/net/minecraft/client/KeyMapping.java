package net.minecraft.client;

public class KeyMapping {
    public KeyMapping(String name, int key, String category) {}
}

package net.minecraft;

// NbtCompound
public class class_2487 {
    // getString
    public String method_10558(String key) {
        return "";
    }

    // putInt
    public void method_10569(String key, int value) {}

    // contains
    public boolean method_10545(String key) {
        return false;
    }
}

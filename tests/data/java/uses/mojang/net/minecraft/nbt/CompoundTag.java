package net.minecraft.nbt;

public class CompoundTag {
    public String getString(String key) {
        return "";
    }

    public void putString(String key, String value) {}

    public int getInt(String key) {
        return 0;
    }

    public void putInt(String key, int value) {}

    public boolean contains(String key) {
        return false;
    }
}

package net.minecraft.nbt;

public class CompoundTag {
    // getString
    public String m_128461_(String key) {
        return "";
    }

    // putString
    public void m_128359_(String key, String value) {}

    // contains
    public boolean m_128441_(String key) {
        return false;
    }
}
